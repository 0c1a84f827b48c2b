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
    // The comparison gives 0xFF in each byte where the source equals `clear` and 0 elsewhere, so
    // the mask picks whole bytes. With clear 0 and destination 7, a source byte 0 keeps the 7, and
    // a source byte 5 replaces it.
    const __m128i keep = _mm_cmpeq_epi8(s, clear);
    return _mm_or_si128(_mm_and_si128(keep, d), _mm_andnot_si128(keep, s));
}
inline void copy16(uint8_t* to, const uint8_t* from, __m128i clear) {
    // Unaligned loads, since a row can start at any x.
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), blend(s, d, clear));
}
// The load and the store touch only the low 8 bytes, so nothing past the eighth pixel is read or
// written.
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
    // Fewer than 16 pixels are left here, so one step of 8 is enough: a width of 29 goes as 16, 8
    // and then 5 single bytes.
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

// The sums are formed in 64 bits, so 32-bit positions and sizes cannot overflow them. An empty
// rectangle passes, even right at the far edge, as long as the image has pixels.
bool rectInside(const HostImage& image, int64_t x, int64_t y, int64_t w, int64_t h) {
    return image.pixels != nullptr && w >= 0 && h >= 0 && x >= 0 && y >= 0 && x + w <= image.width &&
           y + h <= image.height;
}

void fillImage(HostImage& image, uint8_t index) {
    // A negative side would turn into a huge size_t in the memset below.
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
    // Both rectangles are checked before the first write, so a false return leaves `dst` as it
    // was. Nothing is clipped. The rows go through memcpy, so source and destination rows must not
    // overlap.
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
    // Other widths, and without SSE2 every width, go through the row loop.
    for (int32_t i = 0; i < h; ++i, from += src.width, to += dst.width) copyRow(to, from, w, transparent);
    return true;
}

// Lays one 16 x 16 cell over another into `to`. Index 0 of `over` is the transparent one here, not
// a parameter as in maskedCopy. The caller vouches for 16 bytes in each of 16 rows at all three
// pointers; the strides are in bytes and independent.
void overlayTile(uint8_t* to, int64_t line, const uint8_t* under, int64_t underStride, const uint8_t* over,
                 int64_t overStride) {
    for (int r = 0; r < 16; ++r, to += line, under += underStride, over += overStride) {
#if defined(__SSE2__)
        const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(over));
        const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(under));
        // `under` is masked to the bytes where `over` is 0, so the OR never mixes two indices:
        // over 5 and under 9 give 5, not 13, and over 0 gives 9.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to),
                         _mm_or_si128(o, _mm_and_si128(_mm_cmpeq_epi8(o, _mm_setzero_si128()), u)));
#else
        for (int i = 0; i < 16; ++i) to[i] = over[i] != 0 ? over[i] : under[i];
#endif
    }
}

}  // namespace quillory
