// The frame entry and the camera shared by the floor and the sprites.
//
// Map pixel coordinates: x east, y south. The view looks along
// (cosine, sine) of `angle`; screen column 160 is its centre line. The camera
// focus (cameraX, cameraY) is the hero's position; the eye stands
// rotationalOffset pixels behind it.
#include <cmath>

#include "core/numeric.h"
#include "core/state.h"
#include "sprites/sprites.h"
#include "view/view.h"

namespace quillory {

namespace {
// Degrees to radians, as this decimal constant (not pi / 180 to full precision).
constexpr double kRadiansPerDegree = 0.0174532925;
}  // namespace

SineCosine frameSineCosine(float angle) {
    const double rad = double(angle) * kRadiansPerDegree;
    return {toFloat32(std::sin(rad)), toFloat32(std::cos(rad))};
}

int32_t scrollPixels(int32_t sixteenths) { return sixteenths / 16; }

void updateCamera() {
    const CharacterHandle hero = host::hero();
    const HostMap* map = host::currentMap();
    // Asked in this order: hero screen x, scroll x, hero screen y, scroll y.
    const int32_t hx = host::screenX(hero);
    const int32_t sx = map != nullptr ? scrollPixels(map->scrollX) : 0;
    const int32_t hy = host::screenY(hero);
    const int32_t sy = map != nullptr ? scrollPixels(map->scrollY) : 0;
    // Summed as 32-bit signed integers (wrapping, never overflowing).
    viewSettings.cameraX = float(int32_t(uint32_t(hx) + uint32_t(sx)));
    viewSettings.cameraY = float(int32_t(uint32_t(hy) + uint32_t(sy)));
}

bool drawFrame(const HostPicture& picture) {
    if (picture.id != viewSettings.mode7PictureId || !viewSettings.mode7Enabled) return true;
    // The runtime draws pictures in battles and menus too; the view belongs to
    // the map and waits, unchanged, until the runtime is back on it.
    if (host::currentScene() != kMapScene) return true;
    const SineCosine sc = frameSineCosine(viewSettings.angle);
    drawFloor(sc.sine, sc.cosine);
    drawSprites(sc.sine, sc.cosine);
    return true;
}

}  // namespace quillory
