// host/masked_copy.h: the masked copy between two host images, and the
// overlay of two layers of 16-pixel cells, done by the plugin on the images'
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

// Where the 16 rows of one 16 x 16 cell of each of two layers are read:
// row r of the layer underneath at under + r * underStride, of the layer
// over it at over + r * overStride. Each row holds at least 16 bytes.
struct CellRows {
    const uint8_t* under;
    const uint8_t* over;
    int32_t underStride;
    int32_t overStride;
};

// Row r (0 to 15) of `count` cells side by side, 16 bytes each, into `to`:
// the over layer's byte where it is not `transparent`, else the under layer's.
void overlayCellRow(uint8_t* to, const CellRows* cells, int32_t count, int32_t r, uint8_t transparent);

// The 8 rows of 8 bytes of a block stacked from `count` (1 to 4) sources:
// row i of from[0] as it is, then row i of each later source over it with
// its `transparent` bytes left out. Row i is read at from[k] + i * fromStride
// and written at to + i * toStride.
void stackBlock8(uint8_t* to, int64_t toStride, const uint8_t* const* from, int32_t count, int64_t fromStride,
                 uint8_t transparent);

}  // namespace quillory
