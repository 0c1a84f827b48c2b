// The frame's shared view: the angle's sine and cosine and the camera focus.
#include "core/frame_view.h"

#include <cmath>

#include "core/numeric.h"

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

FrameView makeFrameView(float angle, int32_t heroX, int32_t heroY, int32_t scrollX, int32_t scrollY) {
    const SineCosine sc = frameSineCosine(angle);
    FrameView f;
    f.sine = sc.sine;
    f.cosine = sc.cosine;
    f.cameraX = float(int32_t(uint32_t(heroX) + uint32_t(scrollX)));
    f.cameraY = float(int32_t(uint32_t(heroY) + uint32_t(scrollY)));
    f.scrollX = scrollX;
    f.scrollY = scrollY;
    return f;
}

}  // namespace quillory
