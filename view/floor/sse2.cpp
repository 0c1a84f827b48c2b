// The floor's SSE2 path: four rows at once, one per lane, each coordinate
// of the four lanes in two registers of two doubles (floor.h says which rows).
//
// Eight XMM registers in 32-bit code: the loops carry as little as they can
// from column to column. Without wrapping that is the two float positions
// alone (each column's floors are taken from them, or its double position is
// formed from them as the row loop does); the steps and constants are read
// where they are needed.
#include "view/floor/floor.h"

#if QUILLORY_FLOOR_VECTOR

#include <emmintrin.h>

#include <type_traits>

namespace quillory::floorpass {

namespace {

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

// The floors of a column's positions.
struct Floors {
    __m128i u, v;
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

// Column x of the buffer for rows that may leave the map: the texel offset
// where a row is inside, the boundary tile's texel where it is not.
struct ClampedColumns {
    __m128i sign, fifteen, w, h, width;  // w and h with the sign bit flipped

    explicit ClampedColumns(const Texture& map)
        : sign(_mm_set1_epi32(INT32_MIN)), fifteen(_mm_set1_epi32(15)), w(_mm_set1_epi32(map.width ^ INT32_MIN)),
          h(_mm_set1_epi32(map.height ^ INT32_MIN)), width(_mm_set1_epi32(map.width)) {}

    void operator()(int32_t x, Positions p, ColumnTexels& t) const {
        (*this)(x, Floors{floor4(p.xlo, p.xhi), floor4(p.ylo, p.yhi)}, t);
    }

    void operator()(int32_t x, Floors f, ColumnTexels& t) const {
        const __m128i u = f.u, v = f.v;
        // 0 <= u < w and 0 <= v < h, as unsigned comparisons.
        const __m128i inside = _mm_and_si128(_mm_cmplt_epi32(_mm_xor_si128(u, sign), w),
                                             _mm_cmplt_epi32(_mm_xor_si128(v, sign), h));
        const __m128i texel = texelOffset(u, v, width);
        const __m128i tile = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(v, fifteen), 4), _mm_and_si128(u, fifteen));
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x),
                        _mm_or_si128(_mm_and_si128(inside, texel), _mm_andnot_si128(inside, tile)));
        t.inside[x] = uint8_t(_mm_movemask_ps(_mm_castsi128_ps(inside)));
    }

    // A column every lane of which lies inside the map: from its positions, the floors are truncations.
    void inside(int32_t x, Positions p, ColumnTexels& t) const {
        inside(x, Floors{truncate4(p.xlo, p.xhi), truncate4(p.ylo, p.yhi)}, t);
    }
    void inside(int32_t x, Floors f, ColumnTexels& t) const {
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), texelOffset(f.u, f.v, width));
        t.inside[x] = 0xF;
    }
};

// Column x of the buffer for rows inside the map: the floors are truncations.
struct InsideColumns {
    __m128i width;

    explicit InsideColumns(const Texture& map) : width(_mm_set1_epi32(map.width)) {}

    void operator()(int32_t x, Positions p, ColumnTexels& t) const {
        (*this)(x, Floors{truncate4(p.xlo, p.xhi), truncate4(p.ylo, p.yhi)}, t);
    }
    void operator()(int32_t x, Floors f, ColumnTexels& t) const {
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), texelOffset(f.u, f.v, width));
    }
};

// The floor of the four floats of s (each in the int32 range): the
// truncation, less one where it came out above; `whole` where s is a whole
// number.
inline __m128i floorFloats(__m128 s, __m128& whole) {
    const __m128i t = _mm_cvttps_epi32(s);
    const __m128 back = _mm_cvtepi32_ps(t);
    whole = _mm_cmpeq_ps(s, back);
    return _mm_add_epi32(t, _mm_castps_si128(_mm_cmplt_ps(s, back)));
}

// The rows of a group without wrapping, one column at a time: column x of
// the buffer from its floors, taken from the floats where they serve
// (floor.h, kWholeColumns), and the pixels of column x - kLag.
template <bool Clamped, int Lanes, class Tables>
void roundedRowsSse2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    using Columns = std::conditional_t<Clamped, ClampedColumns, InsideColumns>;
    const Columns column(map);
    const Steps d(g);
    __m128 fx = _mm_loadu_ps(g.fx), fy = _mm_loadu_ps(g.fy);
    // Column x of the buffer from its floors or positions, and the pixels of column x - kLag.
    const auto draw = [&](int32_t x, auto floors) __attribute__((always_inline)) {
        if constexpr (Clamped) {
            if (x >= g.insideFrom && x < g.insideTo)
                column.inside(x, floors, t);
            else
                column(x, floors, t);
        } else {
            column(x, floors, t);
        }
        if (x >= kLag) {
            if constexpr (Clamped)
                writeClampedColumn<4, Lanes>(g, x - kLag, t, map, c);
            else
                writeMapColumn<4, Lanes>(g, x - kLag, t, map, c);
        }
    };
    // The position of column x from the float position of column x - 1.
    const auto positions = [&]() __attribute__((always_inline)) {
        return Positions{_mm_add_pd(_mm_cvtps_pd(fx), d.xlo), _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fx, fx)), d.xhi),
                         _mm_add_pd(_mm_cvtps_pd(fy), d.ylo), _mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(fy, fy)), d.yhi)};
    };
    column(0, startOf(g), t);
    int32_t x = 1;
    for (int wholeColumns = 0; x < kScreenWidth; ++x) {
        const __m128 sx = _mm_add_ps(fx, d.fx), sy = _mm_add_ps(fy, d.fy);
        __m128 wholeX, wholeY;
        Floors f{floorFloats(sx, wholeX), floorFloats(sy, wholeY)};
        if (__builtin_expect(_mm_movemask_ps(_mm_or_ps(wholeX, wholeY)) != 0, 0)) {
            if (++wholeColumns == kWholeColumns) break;
            const Positions p = positions();
            f = {floor4(p.xlo, p.xhi), floor4(p.ylo, p.yhi)};
        }
        fx = sx;
        fy = sy;
        draw(x, f);
    }
    for (; x < kScreenWidth; ++x) {
        const Positions p = positions();
        fx = _mm_add_ps(fx, d.fx);
        fy = _mm_add_ps(fy, d.fy);
        draw(x, p);
    }
    for (x = kScreenWidth - kLag; x < kScreenWidth; ++x) {
        if constexpr (Clamped)
            writeClampedColumn<4, Lanes>(g, x, t, map, c);
        else
            writeMapColumn<4, Lanes>(g, x, t, map, c);
    }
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

// The columns of wrapping rows, one after the other: the texel offset of
// column x, then the positions moved on to the next column.
struct WrappedColumns {
    const Steps d;
    Positions p;
    __m128i baseX, baseY, w, h, w1, h1;

    WrappedColumns(const RowGroup& g, const Texture& map)
        : d(g), p(startOf(g)), baseX(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseX))),
          baseY(_mm_loadu_si128(reinterpret_cast<const __m128i*>(g.baseY))), w(_mm_set1_epi32(map.width)),
          h(_mm_set1_epi32(map.height)), w1(_mm_set1_epi32(map.width - 1)), h1(_mm_set1_epi32(map.height - 1)) {}

    void next(int32_t x, ColumnTexels& t) {
        const __m128i u = wrapStep(floor4(p.xlo, p.xhi), baseX, w, w1);
        const __m128i v = wrapStep(floor4(p.ylo, p.yhi), baseY, h, h1);
        _mm_store_si128(reinterpret_cast<__m128i*>(t.index + 4 * x), texelOffset(u, v, w));
        p.xlo = _mm_add_pd(p.xlo, d.xlo);
        p.xhi = _mm_add_pd(p.xhi, d.xhi);
        p.ylo = _mm_add_pd(p.ylo, d.ylo);
        p.yhi = _mm_add_pd(p.yhi, d.yhi);
    }
};

template <int Lanes, class Tables>
void wrappedRowsSse2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    WrappedColumns columns(g, map);
    for (int32_t x = 0; x < kLag; ++x) columns.next(x, t);
    for (int32_t x = kLag; x < kScreenWidth; ++x) {
        columns.next(x, t);
        writeMapColumn<4, Lanes>(g, x - kLag, t, map, c);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<4, Lanes>(g, x, t, map, c);
}

// Wrapping rows that stay inside one period of the map from the first column
// to the last: the floor of each position is its truncation and the texel
// needs no test.
template <int Lanes, class Tables>
void insideWrappedRowsSse2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    const InsideColumns column(map);
    const Steps d(g);
    Positions p = startOf(g);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        column(x, p, t);
        p.xlo = _mm_add_pd(p.xlo, d.xlo);
        p.xhi = _mm_add_pd(p.xhi, d.xhi);
        p.ylo = _mm_add_pd(p.ylo, d.ylo);
        p.yhi = _mm_add_pd(p.yhi, d.yhi);
        if (x >= kLag) writeMapColumn<4, Lanes>(g, x - kLag, t, map, c);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<4, Lanes>(g, x, t, map, c);
}

template <int Lanes, class Tables>
void rowsSse2(const RowGroup& g, const Texture& map, bool wrapping, bool inside, ColumnTexels& t) {
    const Tables c(g);
    if (wrapping)
        inside ? insideWrappedRowsSse2<Lanes>(g, map, c, t) : wrappedRowsSse2<Lanes>(g, map, c, t);
    else
        inside ? roundedRowsSse2<false, Lanes>(g, map, c, t) : roundedRowsSse2<true, Lanes>(g, map, c, t);
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(g.out[k] + x),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(t.rows[k] + x)));
}

}  // namespace

void drawRowsSse2(const RowGroup& g, const Texture& texture, bool wrapping, bool inside, ColumnTexels& t) {
    // A copy of its own: the stores of the column buffer cannot change it, so
    // the texel reads keep the map's addresses in registers.
    const Texture map = texture;
    const bool shared = tablesShared(g, 4);
    if (g.count == 4)
        shared ? rowsSse2<4, SharedTables>(g, map, wrapping, inside, t) : rowsSse2<4, LaneTables>(g, map, wrapping, inside, t);
    else
        shared ? rowsSse2<0, SharedTables>(g, map, wrapping, inside, t) : rowsSse2<0, LaneTables>(g, map, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
