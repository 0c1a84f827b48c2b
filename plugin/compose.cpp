// The frame composer and the map load: the order of the passes, stated once.
#include "plugin/compose.h"

#include "core/frame_view.h"
#include "core/state.h"
#include "maptexture/maptexture.h"
#include "plugin/glide.h"
#include "sprites/sprites.h"
#include "view/view.h"

namespace quillory {

// The host is asked in this order: hero screen x, scroll x, hero screen y,
// scroll y.
FrameView currentFrameView() {
    const CharacterHandle hero = host::hero();
    const HostMap* map = host::currentMap();
    const int32_t hx = host::screenX(hero);
    const int32_t sx = map != nullptr ? scrollPixels(map->scrollX) : 0;
    const int32_t hy = host::screenY(hero);
    const int32_t sy = map != nullptr ? scrollPixels(map->scrollY) : 0;
    FrameView frame = makeFrameView(viewSettings.angle, hx, hy, sx, sy);
    frame.fog = frameFog(viewSettings);
    return frame;
}

bool drawFrame(const HostPicture& picture) {
    if (picture.id != viewSettings.mode7PictureId || !viewSettings.mode7Enabled) return true;
    // The runtime draws pictures in battles and menus too; the view belongs to
    // the map and waits, unchanged, until the runtime is back on it.
    if (host::currentScene() != kMapScene) return true;
    stepGlides();
    if (viewSettings.tileAnimation) stepTileAnimation();
    const FrameView frame = currentFrameView();
    drawFloor(frame);
    drawSprites(frame);
    return true;
}

void loadMapToTexture() {
    mapTexture.animation = TileAnimation{};
    readMapLayers();
    chooseStandingTiles();
    buildMapTexture();
    if (viewSettings.tileAnimation) listAnimatedTiles();
    buildSpriteList();
}

}  // namespace quillory
