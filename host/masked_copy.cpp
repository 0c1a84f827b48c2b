#include "host/masked_copy.h"

namespace quillory {

bool rectInside(const HostImage& image, int64_t x, int64_t y, int64_t w, int64_t h) {
    return image.pixels != nullptr && w >= 0 && h >= 0 && x >= 0 && y >= 0 && x + w <= image.width &&
           y + h <= image.height;
}

bool maskedCopy(HostImage& dst, int32_t dx, int32_t dy, const HostImage& src, int32_t sx, int32_t sy,
                int32_t w, int32_t h, uint8_t transparent) {
    if (!rectInside(dst, dx, dy, w, h) || !rectInside(src, sx, sy, w, h)) return false;
    for (int32_t i = 0; i < h; ++i) {
        const uint8_t* from = src.pixels + (static_cast<int64_t>(sy) + i) * src.width + sx;
        uint8_t* to = dst.pixels + (static_cast<int64_t>(dy) + i) * dst.width + dx;
        for (int32_t j = 0; j < w; ++j) {
            if (from[j] != transparent) to[j] = from[j];
        }
    }
    return true;
}

}  // namespace quillory
