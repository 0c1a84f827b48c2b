// plugin/reset.h: the reset of the view that a new game, a loaded game and a
// transfer to another map run.
#pragma once

namespace quillory {

// The reset after resetMapTexture: sprites, caches, the two extra textures
// mode7Enabled, the running glides (their switches turned off) and the fog
// probe image. Settings stay.
void resetViewState();

}  // namespace quillory
