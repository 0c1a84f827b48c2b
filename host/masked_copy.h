// host/masked_copy.h: the masked copy between two host images, done by the
// plugin on the images' pixel memory.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace quillory {

// True when the rectangle (x, y, w, h) lies wholly inside the image.
bool rectInside(const HostImage& image, int64_t x, int64_t y, int64_t w, int64_t h);

// Sets every pixel of the image to `index` (nothing without pixels).
void fillImage(HostImage& image, uint8_t index);
// Sets the rectangle (x, y, w, h) to `index`; nothing, and false, when it is
// not wholly inside the image.
bool fillRect(HostImage& image, int64_t x, int64_t y, int32_t w, int32_t h, uint8_t index);
// Copies source rectangle (sx, sy, w, h) to (dx, dy) of dst, every pixel; a
// copy whose rectangles are not wholly inside both images copies nothing and
// returns false.
bool plainCopy(HostImage& dst, int32_t dx, int32_t dy, const HostImage& src, int32_t sx, int32_t sy, int32_t w,
               int32_t h);

// Copies source rectangle (sx, sy, w, h) to (dx, dy) of dst, leaving out
// source pixels equal to `transparent`. A copy whose rectangles are not
// wholly inside both images copies nothing and returns false.
bool maskedCopy(HostImage& dst, int32_t dx, int32_t dy, const HostImage& src, int32_t sx, int32_t sy,
                int32_t w, int32_t h, uint8_t transparent);

}  // namespace quillory
