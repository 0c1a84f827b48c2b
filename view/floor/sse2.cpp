// The floor's SSE2 path: four rows at once, one per lane, each coordinate
// of the four lanes in two registers of two doubles (floor.h says which rows).
//
// Eight XMM registers in 32-bit code: the loops carry as little as they can
// from column to column. Without wrapping that is the two float positions
// alone (each column's double position is formed from them, as the row loop
// does); the steps and constants are read where they are needed.
#include "view/floor/floor.h"

#if QUILLORY_FLOOR_VECTOR

#include <emmintrin.h>

namespace quillory::floorpass {

namespace {

// The loops' steps are lambdas, each called from more than one place; each
// must still be inlined into its loop.
#define QUILLORY_INLINE __attribute__((always_inline))

// The truncations of the four doubles of lo and hi (each in the int32 range).
inline __m128i truncate4(__m128d lo, __m128d hi) {
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(lo), _mm_cvttpd_epi32(hi));
}

// The floors of the four doubles of lo and hi (each in the int32 range): the
// truncation, less one where it came out above (a negative fraction). The
// comparisons' 64-bit masks pack with signed saturation to 32-bit ones.
inline __m128i floor4(__m128d lo, __m128d hi) {
    const __m128i tlo = _mm_cvttpd_epi32(lo), thi = _mm_cvttpd_epi32(hi);
    const __m128d belowLo = _mm_cmplt_pd(lo, _mm_cvtepi32_pd(tlo)), belowHi = _mm_cmplt_pd(hi, _mm_cvtepi32_pd(thi));
    return _mm_add_epi32(_mm_unpacklo_epi64(tlo, thi),
                         _mm_packs_epi32(_mm_castpd_si128(belowLo), _mm_castpd_si128(belowHi)));
}

// v * width + u for 0 <= v, width <= 32767 (drawFloor's rule for the vector
// paths): one multiply-add of the low 16 bits of each lane.
inline __m128i texelOffset(__m128i u, __m128i v, __m128i width) { return _mm_add_epi32(_mm_madd_epi16(v, width), u); }

// The double positions of a column.
struct Positions {
    __m128d xlo, xhi, ylo, yhi;
};

inline Positions startOf(const RowGroup& g) {
    return {_mm_loadu_pd(g.x0), _mm_loadu_pd(g.x0 + 2), _mm_loadu_pd(g.y0), _mm_loadu_pd(g.y0 + 2)};
}

// The steps of the lanes: in double, and (without wrapping) in float.
struct Steps {
    __m128d xlo, xhi, ylo, yhi;
    __m128 fx, fy;

    explicit Steps(const RowGroup& g)
        : xlo(_mm_loadu_pd(g.dX)), xhi(_mm_loadu_pd(g.dX + 2)), ylo(_mm_loadu_pd(g.dY)), yhi(_mm_loadu_pd(g.dY + 2)),
          fx(_mm_loadu_ps(g.stepX)), fy(_mm_loadu_ps(g.stepY)) {}
};

// The columns of a group without wrapping, one at a time: column x of the
// buffer from its positions, and the pixels of column x - kLag.
template <typename Column, typename Write>
inline void roundedColumns(const RowGroup& g, Column column, Write write) {
    const Steps d(g);
    __m128 fx = _mm_loadu_ps(g.fx), fy = _mm_loadu_ps(g.fy);
    column(0, startOf(g));
    for (int32_t x = 1; x < kScreenWidth; ++x) {
        // The position of column x from the float position of column x - 1.
        const Positions p{_mm_add_pd(_mm_cvtps_pd(fx), d.xlo), _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fx, fx)), d.xhi),
                          _mm_add_pd(_mm_cvtps_pd(fy), d.ylo), _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fy, fy)), d.yhi)};
        fx = _mm_add_ps(fx, d.fx);
        fy = _mm_add_ps(fy, d.fy);
        column(x, p);
        if (x >= kLag) write(x - kLag);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) write(x);
}

template <int Lanes>
void clampedRowsSse2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, ColumnTexels& t) {
    const __m128i sign = _mm_set1_epi32(INT32_MIN), fifteen = _mm_set1_epi32(15);
    const __m128i w = _mm_set1_epi32(map.width ^ INT32_MIN), h = _mm_set1_epi32(map.height ^ INT32_MIN);
    const __m128i width = _mm_set1_epi32(map.width);
    roundedColumns(
        g,
        [&](int32_t x, const Positions& p) QUILLORY_INLINE {
            const __m128i u = floor4(p.xlo, p.xhi), v = floor4(p.ylo, p.yhi);
            // 0 <= u < w and 0 <= v < h, as unsigned comparisons.
            const __m128i inside = _mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(u, sign), w),
                                                 _mm_cmplt_epi32(_mm_xor_si128(v, sign), h));
            const __m128i texel = texelOffset(u, v, width);
            const __m128i tile =
                _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, fifteen), 4), _mm_and_si128(u, fifteen));
            _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x),
                            _mm_or_si128(_mm_and_si128(inside, texel), _mm_andnot_si128(inside, tile)));
            t.inside[x] = uint8_t(_mm_movemask_ps(_mm_castsi128_ps(inside)));
        },
        [&](int32_t x) QUILLORY_INLINE { writeClampedColumn<4, Lanes>(g, x, t, map, boundaryColours); });
}

// floor(v) mod m from the running multiple `base` of m, which follows v.
inline __m128i wrapStep(__m128i floorV, __m128i& base, __m128i m, __m128i mMinus1) {
    const __m128i u = _mm_sub_epi32(floorV, base);
    const __m128i up = _mm_and_si128(_mm_cmpgt_epi32(u, mMinus1), m);
    const __m128i down = _mm_and_si128(_mm_srai_epi32(u, 31), m);
    const __m128i shift = _mm_sub_epi32(up, down);
    base = _mm_add_epi32(base, shift);
    return _mm_sub_epi32(u, shift);
}

template <int Lanes>
void wrappedRowsSse2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const Steps d(g);
    Positions p = startOf(g);
    __m128i baseX = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseX));
    __m128i baseY = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseY));
    const __m128i w = _mm_set1_epi32(map.width), h = _mm_set1_epi32(map.height);
    const __m128i w1 = _mm_set1_epi32(map.width - 1), h1 = _mm_set1_epi32(map.height - 1);
    const auto column = [&](int32_t x) QUILLORY_INLINE {
        const __m128i u = wrapStep(floor4(p.xlo, p.xhi), baseX, w, w1);
        const __m128i v = wrapStep(floor4(p.ylo, p.yhi), baseY, h, h1);
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), texelOffset(u, v, w));
        p.xlo = _mm_add_pd(p.xlo, d.xlo);
        p.xhi = _mm_add_pd(p.xhi, d.xhi);
        p.ylo = _mm_add_pd(p.ylo, d.ylo);
        p.yhi = _mm_add_pd(p.yhi, d.yhi);
    };
    for (int32_t x = 0; x < kLag; ++x) column(x);
    for (int32_t x = kLag; x < kScreenWidth; ++x) {
        column(x);
        writeMapColumn<4, Lanes>(g, x - kLag, t, map);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<4, Lanes>(g, x, t, map);
}

// Rows that stay inside the map (inside one period when wrapping) from the
// first column to the last: the floor of each position is its truncation
// and the texel needs no test. `Rounded`: the running position of the rows
// without wrapping, rounded to a 32-bit float after each pixel.
template <bool Rounded, int Lanes>
void insideRowsSse2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const __m128i width = _mm_set1_epi32(map.width);
    const auto column = [&](int32_t x, const Positions& p) QUILLORY_INLINE {
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x),
                        texelOffset(truncate4(p.xlo, p.xhi), truncate4(p.ylo, p.yhi), width));
    };
    const auto write = [&](int32_t x) QUILLORY_INLINE { writeMapColumn<4, Lanes>(g, x, t, map); };
    if constexpr (Rounded) {
        roundedColumns(g, column, write);
    } else {
        const Steps d(g);
        Positions p = startOf(g);
        column(0, p);
        for (int32_t x = 1; x < kScreenWidth; ++x) {
            p.xlo = _mm_add_pd(p.xlo, d.xlo);
            p.xhi = _mm_add_pd(p.xhi, d.xhi);
            p.ylo = _mm_add_pd(p.ylo, d.ylo);
            p.yhi = _mm_add_pd(p.yhi, d.yhi);
            column(x, p);
            if (x >= kLag) write(x - kLag);
        }
        for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) write(x);
    }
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

#undef QUILLORY_INLINE

}  // namespace

void drawRowsSse2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping, bool inside,
                  ColumnTexels& t) {
    g.count == 4 ? rowsSse2<4>(g, map, boundaryColours, wrapping, inside, t)
                : rowsSse2<0>(g, map, boundaryColours, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
