// plugin/compose.h: how the plugin puts the feature passes together: one
// frame of the view, and the map load that the load_map_to_texture command
// runs.
#pragma once

#include "core/frame_view.h"
#include "host/host.h"

namespace quillory {

// The body of onPictureDrawn. When the configured picture is drawn on the
// map while the view is on: the running glides stepped, then the frame's view (the angle's sine and cosine,
// the camera focus on the hero, the map scroll) worked out once, then the
// floor with the sky, then the sprites over it, in that order. Always true.
bool drawFrame(const HostPicture& picture);

// The view a frame drawn now has: the view angle's sine and cosine, and the
// camera focus, the hero's screen position plus the map scroll.
FrameView currentFrameView();

// Reads the current map's layers, paints the map texture from them, then
// lists the hero and the map's events as sprites.
void loadMapToTexture();

}  // namespace quillory
