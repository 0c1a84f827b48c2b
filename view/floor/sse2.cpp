// The floor's SSE2 path: four rows at once, one per lane, each coordinate
// of the four lanes in two registers of two doubles (floor.h says which rows).
#include "view/floor/floor.h"

#if QUILLORY_FLOOR_VECTOR

#include <emmintrin.h>

namespace quillory::floorpass {

namespace {

// floor of two doubles each in the int32 range, as int32 in the low half.
inline __m128i floor2(__m128d v) {
    const __m128i t = _mm_cvttpd_epi32(v);
    const __m128d below = _mm_cmplt_pd(v, _mm_cvtepi32_pd(t));  // truncated upward: a negative fraction
    return _mm_add_epi32(t, _mm_shuffle_epi32(_mm_castpd_si128(below), _MM_SHUFFLE(3, 3, 2, 0)));
}

inline __m128i floor4(__m128d lo, __m128d hi) { return _mm_unpacklo_epi64(floor2(lo), floor2(hi)); }

// a * b for int32 lanes, low 32 bits (both non-negative where the result is used).
inline __m128i mul32(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

template <int Lanes>
void clampedRowsSse2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, ColumnTexels& t) {
    __m128 fx = _mm_loadu_ps(g.fx), fy = _mm_loadu_ps(g.fy);
    const __m128 stepX = _mm_loadu_ps(g.stepX), stepY = _mm_loadu_ps(g.stepY);
    const __m128d dXlo = _mm_loadu_pd(g.dX), dXhi = _mm_loadu_pd(g.dX + 2);
    const __m128d dYlo = _mm_loadu_pd(g.dY), dYhi = _mm_loadu_pd(g.dY + 2);
    __m128d Xlo = _mm_loadu_pd(g.x0), Xhi = _mm_loadu_pd(g.x0 + 2);
    __m128d Ylo = _mm_loadu_pd(g.y0), Yhi = _mm_loadu_pd(g.y0 + 2);
    const __m128i sign = _mm_set1_epi32(INT32_MIN), fifteen = _mm_set1_epi32(15);
    const __m128i w = _mm_set1_epi32(map.width ^ INT32_MIN), h = _mm_set1_epi32(map.height ^ INT32_MIN);
    const __m128i width = _mm_set1_epi32(map.width);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m128i u = floor4(Xlo, Xhi), v = floor4(Ylo, Yhi);
        // 0 <= u < w and 0 <= v < h, as unsigned comparisons.
        const __m128i inside = _mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(u, sign), w),
                                             _mm_cmplt_epi32(_mm_xor_si128(v, sign), h));
        const __m128i texel = _mm_add_epi32(mul32(v, width), u);
        const __m128i tile = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, fifteen), 4), _mm_and_si128(u, fifteen));
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x),
                        _mm_or_si128(_mm_and_si128(inside, texel), _mm_andnot_si128(inside, tile)));
        t.inside[x] = uint8_t(_mm_movemask_ps(_mm_castsi128_ps(inside)));
        if (x >= kLag) writeClampedColumn<4, Lanes>(g, x - kLag, t, map, boundaryColours);
        Xlo = _mm_add_pd(_mm_cvtps_pd(fx), dXlo);
        Xhi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fx, fx)), dXhi);
        Ylo = _mm_add_pd(_mm_cvtps_pd(fy), dYlo);
        Yhi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fy, fy)), dYhi);
        fx = _mm_add_ps(fx, stepX);
        fy = _mm_add_ps(fy, stepY);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeClampedColumn<4, Lanes>(g, x, t, map, boundaryColours);
}

// floor(v) mod m from the running multiple `base` of m, which follows v.
inline __m128i wrapStep(__m128i floorV, __m128i& base, __m128i m, __m128i mMinus1) {
    const __m128i u = _mm_sub_epi32(floorV, base);
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi32(u, mMinus1), m);
    const __m128i down = _mm_and_si128(_mm_cmplt_epi32(u, _mm_setzero_si128()), m);
    const __m128i shift = _mm_sub_epi32(up, down);
    base = _mm_add_epi32(base, shift);
    return _mm_sub_epi32(u, shift);
}

template <int Lanes>
void wrappedRowsSse2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const __m128d dXlo = _mm_loadu_pd(g.dX), dXhi = _mm_loadu_pd(g.dX + 2);
    const __m128d dYlo = _mm_loadu_pd(g.dY), dYhi = _mm_loadu_pd(g.dY + 2);
    __m128d Xlo = _mm_loadu_pd(g.x0), Xhi = _mm_loadu_pd(g.x0 + 2);
    __m128d Ylo = _mm_loadu_pd(g.y0), Yhi = _mm_loadu_pd(g.y0 + 2);
    __m128i baseX = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseX));
    __m128i baseY = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseY));
    const __m128i w = _mm_set1_epi32(map.width), h = _mm_set1_epi32(map.height);
    const __m128i w1 = _mm_set1_epi32(map.width - 1), h1 = _mm_set1_epi32(map.height - 1);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m128i u = wrapStep(floor4(Xlo, Xhi), baseX, w, w1);
        const __m128i v = wrapStep(floor4(Ylo, Yhi), baseY, h, h1);
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), _mm_add_epi32(mul32(v, w), u));
        if (x >= kLag) writeMapColumn<4, Lanes>(g, x - kLag, t, map);
        Xlo = _mm_add_pd(Xlo, dXlo);
        Xhi = _mm_add_pd(Xhi, dXhi);
        Ylo = _mm_add_pd(Ylo, dYlo);
        Yhi = _mm_add_pd(Yhi, dYhi);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<4, Lanes>(g, x, t, map);
}

// Rows that stay inside the map (inside one period when wrapping) from the
// first column to the last: the floor of each position is its truncation
// and the texel needs no test. `Rounded`: the running position of the rows
// without wrapping, rounded to a 32-bit float after each pixel.
template <bool Rounded, int Lanes>
void insideRowsSse2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    __m128 fx = _mm_loadu_ps(g.fx), fy = _mm_loadu_ps(g.fy);
    const __m128 stepX = _mm_loadu_ps(g.stepX), stepY = _mm_loadu_ps(g.stepY);
    const __m128d dXlo = _mm_loadu_pd(g.dX), dXhi = _mm_loadu_pd(g.dX + 2);
    const __m128d dYlo = _mm_loadu_pd(g.dY), dYhi = _mm_loadu_pd(g.dY + 2);
    __m128d Xlo = _mm_loadu_pd(g.x0), Xhi = _mm_loadu_pd(g.x0 + 2);
    __m128d Ylo = _mm_loadu_pd(g.y0), Yhi = _mm_loadu_pd(g.y0 + 2);
    const __m128i width = _mm_set1_epi32(map.width);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m128i u = _mm_unpacklo_epi64(_mm_cvttpd_epi32(Xlo), _mm_cvttpd_epi32(Xhi));
        const __m128i v = _mm_unpacklo_epi64(_mm_cvttpd_epi32(Ylo), _mm_cvttpd_epi32(Yhi));
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), _mm_add_epi32(mul32(v, width), u));
        if (x >= kLag) writeMapColumn<4, Lanes>(g, x - kLag, t, map);
        if constexpr (Rounded) {
            Xlo = _mm_add_pd(_mm_cvtps_pd(fx), dXlo);
            Xhi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fx, fx)), dXhi);
            Ylo = _mm_add_pd(_mm_cvtps_pd(fy), dYlo);
            Yhi = _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fy, fy)), dYhi);
            fx = _mm_add_ps(fx, stepX);
            fy = _mm_add_ps(fy, stepY);
        } else {
            Xlo = _mm_add_pd(Xlo, dXlo);
            Xhi = _mm_add_pd(Xhi, dXhi);
            Ylo = _mm_add_pd(Ylo, dYlo);
            Yhi = _mm_add_pd(Yhi, dYhi);
        }
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<4, Lanes>(g, x, t, map);
}

template <int Lanes>
void rowsSse2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping, bool inside,
              ColumnTexels& t) {
    if (inside)
        wrapping ? insideRowsSse2<false, Lanes>(g, map, t) : insideRowsSse2<true, Lanes>(g, map, t);
    else
        wrapping ? wrappedRowsSse2<Lanes>(g, map, t) : clampedRowsSse2<Lanes>(g, map, boundaryColours, t);
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g.out[k] + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.rows[k] + x)));
}

}  // namespace

void drawRowsSse2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping, bool inside,
                  ColumnTexels& t) {
    g.count == 4 ? rowsSse2<4>(g, map, boundaryColours, wrapping, inside, t)
                : rowsSse2<0>(g, map, boundaryColours, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
