// The masked copy, the cell overlay, the block stack and the fill on host images' pixel memory.
#include "host/masked_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillory {

namespace {

#if defined(__SSE2__)
// Each destination byte replaced by the source byte unless that is `clear`.
inline __m128i blend(__m128i s, __m128i d, __m128i clear) {
    const __m128i keep = _mm_cmpeq_epi8(s, clear);
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
}
inline void copy16(uint8_t* to, const uint8_t* from, __m128i clear) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), blend(s, d, clear));
}
inline void copy8(uint8_t* to, const uint8_t* from, __m128i clear) {
    const __m128i s = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(to));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), blend(s, d, clear));
}
#endif

// One row: 16 and then 8 bytes at a time, the rest byte by byte. Reads and
// writes stay within the row's w bytes.
void copyRow(uint8_t* to, const uint8_t* from, int32_t w, uint8_t transparent) {
    int32_t j = 0;
#if defined(__SSE2__)
    const __m128i clear = _mm_set1_epi8(char(transparent));
    for (; j + 16 <= w; j += 16) copy16(to + j, from + j, clear);
    if (j + 8 <= w) {
        copy8(to + j, from + j, clear);
        j += 8;
    }
#endif
    for (; j < w; ++j) {
        if (from[j] != transparent) to[j] = from[j];
    }
}

}  // namespace

bool rectInside(const HostImage& image, int64_t x, int64_t y, int64_t w, int64_t h) {
    return image.pixels != nullptr && w >= 0 && h >= 0 && x >= 0 && y >= 0 && x + w <= image.width &&
           y + h <= image.height;
}

void fillImage(HostImage& image, uint8_t index) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0) return;
    std::memset(image.pixels, index, size_t(image.width) * size_t(image.height));
}

bool fillRect(HostImage& image, int64_t x, int64_t y, int32_t w, int32_t h, uint8_t index) {
    if (!rectInside(image, x, y, w, h)) return false;
    uint8_t* to = image.pixels + y * image.width + x;
    for (int32_t i = 0; i < h; ++i, to += image.width) std::memset(to, index, size_t(w));
    return true;
}

bool plainCopy(HostImage& dst, int32_t dx, int32_t dy, const HostImage& src, int32_t sx, int32_t sy, int32_t w,
               int32_t h) {
    if (!rectInside(dst, dx, dy, w, h) || !rectInside(src, sx, sy, w, h)) return false;
    const uint8_t* from = src.pixels + static_cast<int64_t>(sy) * src.width + sx;
    uint8_t* to = dst.pixels + static_cast<int64_t>(dy) * dst.width + dx;
    // A tile's width, a row in one step rather than a call.
    if (w == 16) {
        for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) std::memcpy(to, from, 16);
        return true;
    }
    for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) std::memcpy(to, from, size_t(w));
    return true;
}

bool maskedCopy(HostImage& dst, int32_t dx, int32_t dy, const HostImage& src, int32_t sx, int32_t sy,
                int32_t w, int32_t h, uint8_t transparent) {
    if (!rectInside(dst, dx, dy, w, h) || !rectInside(src, sx, sy, w, h)) return false;
    const uint8_t* from = src.pixels + static_cast<int64_t>(sy) * src.width + sx;
    uint8_t* to = dst.pixels + static_cast<int64_t>(dy) * dst.width + dx;
#if defined(__SSE2__)
    // The widths of tiles and of their pieces, a row in one step.
    const __m128i clear = _mm_set1_epi8(char(transparent));
    if (w == 16) {
        for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) copy16(to, from, clear);
        return true;
    }
    if (w == 8) {
        for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) copy8(to, from, clear);
        return true;
    }
#endif
    for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) copyRow(to, from, w, transparent);
    return true;
}

void overlayCellRow(uint8_t* to, const CellRows* cells, int32_t count, int32_t r, uint8_t transparent) {
#if defined(__SSE2__)
    const __m128i clear = _mm_set1_epi8(char(transparent));
    for (int32_t x = 0; x < count; ++x, to += 16) {
        const CellRows& c = cells[x];
        const __m128i under = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.under + int64_t(r) * c.underStride));
        const __m128i over = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c.over + int64_t(r) * c.overStride));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), blend(over, under, clear));
    }
#else
    for (int32_t x = 0; x < count; ++x, to += 16) {
        const CellRows& c = cells[x];
        const uint8_t* under = c.under + int64_t(r) * c.underStride;
        const uint8_t* over = c.over + int64_t(r) * c.overStride;
        for (int i = 0; i < 16; ++i) to[i] = over[i] != transparent ? over[i] : under[i];
    }
#endif
}

#if defined(__SSE2__)
namespace {
template <int count>
inline void stackRows8(uint8_t* to, int64_t toStride, const uint8_t* const* from, int64_t fromStride, __m128i clear) {
    const uint8_t* source[count];
    for (int k = 0; k < count; ++k) source[k] = from[k];
    for (int i = 0; i < 8; ++i, to += toStride) {
        __m128i row = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(source[0]));
        source[0] += fromStride;
        for (int k = 1; k < count; ++k, source[k - 1] += fromStride)
            row = blend(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(source[k])), row, clear);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), row);
    }
}
}  // namespace
#endif

void stackBlock8(uint8_t* to, int64_t toStride, const uint8_t* const* from, int32_t count, int64_t fromStride,
                 uint8_t transparent) {
#if defined(__SSE2__)
    const __m128i clear = _mm_set1_epi8(char(transparent));
    switch (count) {
        case 1: stackRows8<1>(to, toStride, from, fromStride, clear); return;
        case 2: stackRows8<2>(to, toStride, from, fromStride, clear); return;
        case 3: stackRows8<3>(to, toStride, from, fromStride, clear); return;
        default: stackRows8<4>(to, toStride, from, fromStride, clear); return;
    }
#else
    for (int64_t i = 0; i < 8; ++i) {
        const int64_t at = i * fromStride;
        uint8_t* row = to + i * toStride;
        std::memcpy(row, from[0] + at, 8);
        for (int32_t k = 1; k < count; ++k)
            for (int j = 0; j < 8; ++j)
                if (from[k][at + j] != transparent) row[j] = from[k][at + j];
    }
#endif
}

}  // namespace quillory
