// host/masked_copy.h: the masked copy between two host images, and the
// overlay of two layers of 16 x 16 cells, done by the plugin on the images'
// pixel memory.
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

// The 16 x 16 texels of a tile at `to` (rows `line` apart) from two layers
// of 16 x 16 cells, row r of the one underneath at under + r * underStride,
// of the one over it at over + r * overStride: the over layer's texel where
// it is not index 0, else the under layer's.
void overlayTile(uint8_t* to, int64_t line, const uint8_t* under, int64_t underStride, const uint8_t* over,
                 int64_t overStride);

}  // namespace quillory
