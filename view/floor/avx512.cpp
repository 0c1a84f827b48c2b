// The floor's AVX-512 path: eight rows at once as with AVX2, but each
// coordinate of the eight lanes in one register of doubles, floors by
// conversions rounding toward minus infinity (exact for values in the int32
// range) and the tests in masks. Built with -mavx2 -mavx512f -mavx512vl; run
// only when the CPU check finds AVX-512 F and VL.
#include "view/floor/floor.h"

#if QUILLORY_FLOOR_VECTOR

#if !defined(__AVX2__) || !defined(__AVX512F__) || !defined(__AVX512VL__)
#error "view/floor/avx512.cpp is built with -mavx2 -mavx512f -mavx512vl (CMakeLists.txt)"
#endif

#if defined(__GNUC__)
// GCC 12's AVX-512 headers start some results from a self-initialised
// "undefined" register, which -Wuninitialized reports where they are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace quillory::floorpass {

namespace {

inline __m256i floorOf(__m512d v) {
    return _mm512_cvt_roundpd_epi32(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

// Column 0 takes its positions from x0 and y0. Each later column is formed afresh as the previous
// column's float position, widened, plus the double step, so the rounding of the float steps
// carries along the row.
template <int Lanes>
void clampedRowsAvx512(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, ColumnTexels& t) {
    __m256 fx = _mm256_loadu_ps(g.fx), fy = _mm256_loadu_ps(g.fy);
    const __m256 stepX = _mm256_loadu_ps(g.stepX), stepY = _mm256_loadu_ps(g.stepY);
    const __m512d dX = _mm512_loadu_pd(g.dX), dY = _mm512_loadu_pd(g.dY);
    __m512d X = _mm512_loadu_pd(g.x0), Y = _mm512_loadu_pd(g.y0);
    const __m256i fifteen = _mm256_set1_epi32(15);
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m256i u = floorOf(X), v = floorOf(Y);
        // 0 <= u < w and 0 <= v < h, as unsigned comparisons.
        const __mmask8 inside = _mm256_mask_cmplt_epu32_mask(_mm256_cmplt_epu32_mask(u, w), v, h);
        // Outside the map this product may wrap or point nowhere; the blend below drops it for
        // those lanes.
        const __m256i texel = _mm256_add_epi32(_mm256_mullo_epi32(v, w), u);
        // The low four bits of v and u give an index from 0 to 255, for negative positions too: u
        // = -1, v = 3 gives 3 * 16 + 15 = 63.
        const __m256i tile =
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, fifteen), 4), _mm256_and_si256(u, fifteen));
        // The same number can be a texel or a tile index, so the mask byte stored next must go
        // with it. The store needs a 32-byte aligned address.
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_mask_blend_epi32(inside, tile, texel));
        t.inside[x] = uint8_t(inside);
        if (x >= kLag) writeClampedColumn<8, Lanes>(g, x - kLag, t, map, boundaryColours);
        // X and Y must be formed before fx and fy move on: column 1 is the float position of
        // column 0 plus dX.
        X = _mm512_add_pd(_mm512_cvtps_pd(fx), dX);
        Y = _mm512_add_pd(_mm512_cvtps_pd(fy), dY);
        fx = _mm256_add_ps(fx, stepX);
        fy = _mm256_add_ps(fy, stepY);
    }
    // The loop above stops kLag columns short in its writing; these are the remaining ones.
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeClampedColumn<8, Lanes>(g, x, t, map, boundaryColours);
}

// Positions here add up in double, with no return to float. The bases carry over from column to
// column, so the columns must be taken in order.
template <int Lanes>
void wrappedRowsAvx512(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const __m512d dX = _mm512_loadu_pd(g.dX), dY = _mm512_loadu_pd(g.dY);
    __m512d X = _mm512_loadu_pd(g.x0), Y = _mm512_loadu_pd(g.y0);
    __m256i baseX = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseX));
    __m256i baseY = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseY));
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        // floor(X) mod w from the running multiple baseX of w, which follows X; Y likewise.
        __m256i u = _mm256_sub_epi32(floorOf(X), baseX);
        // Both masks come from u before it is corrected, and at most one is set per lane. One
        // correction suffices only while u lies in -w to 2w - 1, so a step must not exceed the
        // map's size.
        const __mmask8 upX = _mm256_cmpge_epi32_mask(u, w), downX = _mm256_cmplt_epi32_mask(u, zero);
        // Base and u move by opposite amounts, so their sum stays floor(X). With w = 64 and base
        // 128, a floor of 195 gives u = 67, then base 192 and u = 3; a floor of 125 gives u = -3,
        // then base 64 and u = 61.
        baseX = _mm256_mask_sub_epi32(_mm256_mask_add_epi32(baseX, upX, baseX, w), downX, baseX, w);
        u = _mm256_mask_add_epi32(_mm256_mask_sub_epi32(u, upX, u, w), downX, u, w);
        __m256i v = _mm256_sub_epi32(floorOf(Y), baseY);
        const __mmask8 upY = _mm256_cmpge_epi32_mask(v, h), downY = _mm256_cmplt_epi32_mask(v, zero);
        baseY = _mm256_mask_sub_epi32(_mm256_mask_add_epi32(baseY, upY, baseY, h), downY, baseY, h);
        v = _mm256_mask_add_epi32(_mm256_mask_sub_epi32(v, upY, v, h), downY, v, h);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_add_epi32(_mm256_mullo_epi32(v, w), u));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map);
        X = _mm512_add_pd(X, dX);
        Y = _mm512_add_pd(Y, dY);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map);
}

// Needs every lane inside the map at every column, as nothing is tested or wrapped. Rounded
// selects how positions advance: as in clampedRowsAvx512 when true, as in wrappedRowsAvx512 when
// false.
template <bool Rounded, int Lanes>
void insideRowsAvx512(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    __m256 fx = _mm256_loadu_ps(g.fx), fy = _mm256_loadu_ps(g.fy);
    const __m256 stepX = _mm256_loadu_ps(g.stepX), stepY = _mm256_loadu_ps(g.stepY);
    const __m512d dX = _mm512_loadu_pd(g.dX), dY = _mm512_loadu_pd(g.dY);
    __m512d X = _mm512_loadu_pd(g.x0), Y = _mm512_loadu_pd(g.y0);
    const __m256i w = _mm256_set1_epi32(map.width);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        // Truncation equals the floor only because no position here is negative.
        const __m256i u = _mm512_cvttpd_epi32(X), v = _mm512_cvttpd_epi32(Y);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_add_epi32(_mm256_mullo_epi32(v, w), u));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map);
        if constexpr (Rounded) {
            X = _mm512_add_pd(_mm512_cvtps_pd(fx), dX);
            Y = _mm512_add_pd(_mm512_cvtps_pd(fy), dY);
            fx = _mm256_add_ps(fx, stepX);
            fy = _mm256_add_ps(fy, stepY);
        } else {
            X = _mm512_add_pd(X, dX);
            Y = _mm512_add_pd(Y, dY);
        }
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map);
}

template <int Lanes>
void rowsAvx512(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
                bool wrapping, bool inside, ColumnTexels& t) {
    // Inside is asked first, so a wrapping group that never leaves the map skips the base
    // corrections.
    if (inside)
        wrapping ? insideRowsAvx512<false, Lanes>(g, map, t) : insideRowsAvx512<true, Lanes>(g, map, t);
    else
        wrapping ? wrappedRowsAvx512<Lanes>(g, map, t) : clampedRowsAvx512<Lanes>(g, map, boundaryColours, t);
    // Only g.count rows are copied out, though eight lanes are always computed. Each step moves 32
    // pixels of 16 bits, and the width of 320 is ten such steps, so no copy runs past a row's end.
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 32)
            _mm512_storeu_si512(g.out[k] + x, _mm512_loadu_si512(t.rows[k] + x));
}

}  // namespace

// A full group gets its lane count as a compile-time 8; any other count passes 0.
void drawRowsAvx512(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping, bool inside,
                    ColumnTexels& t) {
    g.count == 8 ? rowsAvx512<8>(g, map, boundaryColours, wrapping, inside, t)
                : rowsAvx512<0>(g, map, boundaryColours, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
