// The floor's AVX2 path: eight rows at once, one per lane, each coordinate
// of the eight lanes in two registers of four doubles (floor.h says which
// rows). Built with -mavx2; run only when the CPU check finds AVX2.
#include "view/floor/floor.h"

#if QUILLORY_FLOOR_VECTOR

#if !defined(__AVX2__)
#error "view/floor/avx2.cpp is built with -mavx2 (CMakeLists.txt)"
#endif

#include <immintrin.h>

namespace quillory::floorpass {

namespace {

// The lanes of a group in the double registers: rows 0, 1, 4, 5 in `lo` and
// 2, 3, 6, 7 in `hi`, so that one shuffle within the 128-bit halves brings
// the low words of lo and hi together in row order (packLow).
inline __m256d loadLo(const double* p) { return _mm256_set_m128d(_mm_loadu_pd(p + 4), _mm_loadu_pd(p)); }
inline __m256d loadHi(const double* p) { return _mm256_set_m128d(_mm_loadu_pd(p + 6), _mm_loadu_pd(p + 2)); }
inline __m256i packLow(__m256d lo, __m256d hi) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castpd_ps(lo), _mm256_castpd_ps(hi), _MM_SHUFFLE(2, 0, 2, 0)));
}

// Whole numbers of magnitude below 2^51 plus 1.5 * 2^52 are exact, and the
// sum's low 32 bits are the number's own, as int32.
inline __m256i wholeToInt8(__m256d lo, __m256d hi) {
    const __m256d magic = _mm256_set1_pd(0x1.8p52);
    return packLow(_mm256_add_pd(lo, magic), _mm256_add_pd(hi, magic));
}

inline __m256i floor8(__m256d lo, __m256d hi) { return wholeToInt8(_mm256_floor_pd(lo), _mm256_floor_pd(hi)); }

inline __m256i truncate8(__m256d lo, __m256d hi) {
    constexpr int toZero = _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC;
    return wholeToInt8(_mm256_round_pd(lo, toZero), _mm256_round_pd(hi, toZero));
}

// v * width + u for 0 <= v, width <= 32767 (drawFloor's rule for the vector
// paths): one multiply-add of the low 16 bits of each lane.
inline __m256i texelOffset(__m256i u, __m256i v, __m256i width) {
    return _mm256_add_epi32(_mm256_madd_epi16(v, width), u);
}

inline __m256d widenLow(__m256 f) { return _mm256_cvtps_pd(_mm256_castps256_ps128(f)); }
inline __m256d widenHigh(__m256 f) { return _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)); }

// The lanes' float positions in row order, moved on a column at a time.
struct FloatPositions {
    __m256 fx, fy;
    const __m256 stepX, stepY;

    explicit FloatPositions(const RowGroup& g)
        : fx(_mm256_loadu_ps(g.fx)), fy(_mm256_loadu_ps(g.fy)), stepX(_mm256_loadu_ps(g.stepX)),
          stepY(_mm256_loadu_ps(g.stepY)) {}

    // The floors u and v of the next column's positions, moved on to it; false
    // (nothing moved) when one of its float positions is whole.
    __attribute__((always_inline)) bool next(__m256i& u, __m256i& v) {
        const __m256 sx = _mm256_add_ps(fx, stepX), sy = _mm256_add_ps(fy, stepY);
        const __m256 floorX = _mm256_floor_ps(sx), floorY = _mm256_floor_ps(sy);
        const __m256 whole = _mm256_or_ps(_mm256_cmp_ps(floorX, sx, _CMP_EQ_OQ), _mm256_cmp_ps(floorY, sy, _CMP_EQ_OQ));
        if (__builtin_expect(!_mm256_testz_ps(whole, whole), 0)) return false;
        u = _mm256_cvttps_epi32(floorX);
        v = _mm256_cvttps_epi32(floorY);
        fx = sx;
        fy = sy;
        return true;
    }
};

// The lanes' positions in double as the row loop forms them, from the float
// positions: X of column x is the float position of column x - 1 plus the
// step. The floats are held in the order of lo and hi, so that their halves
// widen to them.
struct DoublePositions {
    __m256 fx, fy;
    const __m256 stepX, stepY;
    const __m256d dXlo, dXhi, dYlo, dYhi;

    static __m256 inHalves(__m256 f) { return _mm256_permutevar8x32_ps(f, _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7)); }

    DoublePositions(const RowGroup& g, const FloatPositions& p)
        : fx(inHalves(p.fx)), fy(inHalves(p.fy)), stepX(inHalves(p.stepX)), stepY(inHalves(p.stepY)),
          dXlo(loadLo(g.dX)), dXhi(loadHi(g.dX)), dYlo(loadLo(g.dY)), dYhi(loadHi(g.dY)) {}

    // The floors u and v of the next column's positions; the floats move on to it.
    __attribute__((always_inline)) void next(__m256i& u, __m256i& v) {
        u = floor8(_mm256_add_pd(widenLow(fx), dXlo), _mm256_add_pd(widenHigh(fx), dXhi));
        v = floor8(_mm256_add_pd(widenLow(fy), dYlo), _mm256_add_pd(widenHigh(fy), dYhi));
        fx = _mm256_add_ps(fx, stepX);
        fy = _mm256_add_ps(fy, stepY);
    }
};

// Columns 1 to 319 of a group without wrapping: draw(x, u, v) for each, with
// the floors of its positions, from the floats where they serve (floor.h,
// kWholeColumns).
template <class Draw>
__attribute__((always_inline)) inline void roundedColumns(const RowGroup& g, Draw draw) {
    FloatPositions p(g);
    int32_t x = 1;
    for (int wholeColumns = 0; x < kScreenWidth; ++x) {
        __m256i u, v;
        if (__builtin_expect(!p.next(u, v), 0)) {
            if (++wholeColumns == kWholeColumns) break;
            DoublePositions one(g, p);
            one.next(u, v);
            p.fx = _mm256_add_ps(p.fx, p.stepX);
            p.fy = _mm256_add_ps(p.fy, p.stepY);
        }
        draw(x, u, v);
    }
    DoublePositions rest(g, p);
    for (; x < kScreenWidth; ++x) {
        __m256i u, v;
        rest.next(u, v);
        draw(x, u, v);
    }
}

template <int Lanes, class Tables>
void clampedRowsAvx2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    const __m256i sign = _mm256_set1_epi32(INT32_MIN), fifteen = _mm256_set1_epi32(15);
    const __m256i w = _mm256_set1_epi32(map.width ^ INT32_MIN), h = _mm256_set1_epi32(map.height ^ INT32_MIN);
    const __m256i width = _mm256_set1_epi32(map.width);
    const auto column = [&](int32_t x, __m256i u, __m256i v) __attribute__((always_inline)) {
        // 0 <= u < w and 0 <= v < h, as unsigned comparisons.
        const __m256i inside = _mm256_and_si256(_mm256_cmpgt_epi32(w, _mm256_xor_si256(u, sign)),
                                                _mm256_cmpgt_epi32(h, _mm256_xor_si256(v, sign)));
        const __m256i texel = texelOffset(u, v, width);
        const __m256i tile =
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, fifteen), 4), _mm256_and_si256(u, fifteen));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_blendv_epi8(tile, texel, inside));
        t.inside[x] = uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(inside)));
    };
    const int32_t from = g.insideFrom, to = g.insideTo;
    column(0, floor8(loadLo(g.x0), loadHi(g.x0)), floor8(loadLo(g.y0), loadHi(g.y0)));
    roundedColumns(g, [&](int32_t x, __m256i u, __m256i v) __attribute__((always_inline)) {
        if (x >= from && x < to) {
            // Every lane lies inside the map: no test.
            _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), texelOffset(u, v, width));
            t.inside[x] = 0xFF;
        } else {
            column(x, u, v);
        }
        if (x >= kLag) writeClampedColumn<8, Lanes>(g, x - kLag, t, map, c);
    });
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeClampedColumn<8, Lanes>(g, x, t, map, c);
}

inline __m256i wrapStep8(__m256i floorV, __m256i& base, __m256i m, __m256i mMinus1) {
    const __m256i u = _mm256_sub_epi32(floorV, base);
    const __m256i up = _mm256_and_si256(_mm256_cmpgt_epi32(u, mMinus1), m);
    const __m256i down = _mm256_and_si256(_mm256_srai_epi32(u, 31), m);
    const __m256i shift = _mm256_sub_epi32(up, down);
    base = _mm256_add_epi32(base, shift);
    return _mm256_sub_epi32(u, shift);
}

template <int Lanes, class Tables>
void wrappedRowsAvx2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    const __m256d dXlo = loadLo(g.dX), dXhi = loadHi(g.dX);
    const __m256d dYlo = loadLo(g.dY), dYhi = loadHi(g.dY);
    __m256d Xlo = loadLo(g.x0), Xhi = loadHi(g.x0);
    __m256d Ylo = loadLo(g.y0), Yhi = loadHi(g.y0);
    __m256i baseX = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseX));
    __m256i baseY = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseY));
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    const __m256i w1 = _mm256_set1_epi32(map.width - 1), h1 = _mm256_set1_epi32(map.height - 1);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m256i u = wrapStep8(floor8(Xlo, Xhi), baseX, w, w1);
        const __m256i v = wrapStep8(floor8(Ylo, Yhi), baseY, h, h1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), texelOffset(u, v, w));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map, c);
        Xlo = _mm256_add_pd(Xlo, dXlo);
        Xhi = _mm256_add_pd(Xhi, dXhi);
        Ylo = _mm256_add_pd(Ylo, dYlo);
        Yhi = _mm256_add_pd(Yhi, dYhi);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map, c);
}

// Rows inside the map, where the floors are truncations. Without wrapping
// they come from roundedColumns, whose floors are the same there.
template <bool Rounded, int Lanes, class Tables>
void insideRowsAvx2(const RowGroup& g, const Texture& map, const Tables& c, ColumnTexels& t) {
    const __m256i w = _mm256_set1_epi32(map.width);
    const auto store = [&](int32_t x, __m256i u, __m256i v) __attribute__((always_inline)) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), texelOffset(u, v, w));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map, c);
    };
    if constexpr (Rounded) {
        store(0, truncate8(loadLo(g.x0), loadHi(g.x0)), truncate8(loadLo(g.y0), loadHi(g.y0)));
        roundedColumns(g, store);
    } else {
        const __m256d dXlo = loadLo(g.dX), dXhi = loadHi(g.dX);
        const __m256d dYlo = loadLo(g.dY), dYhi = loadHi(g.dY);
        __m256d Xlo = loadLo(g.x0), Xhi = loadHi(g.x0);
        __m256d Ylo = loadLo(g.y0), Yhi = loadHi(g.y0);
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            store(x, truncate8(Xlo, Xhi), truncate8(Ylo, Yhi));
            Xlo = _mm256_add_pd(Xlo, dXlo);
            Xhi = _mm256_add_pd(Xhi, dXhi);
            Ylo = _mm256_add_pd(Ylo, dYlo);
            Yhi = _mm256_add_pd(Yhi, dYhi);
        }
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map, c);
}

template <int Lanes, class Tables>
void rowsAvx2(const RowGroup& g, const Texture& map, bool wrapping, bool inside, ColumnTexels& t) {
    const Tables c(g);
    if (inside)
        wrapping ? insideRowsAvx2<false, Lanes>(g, map, c, t) : insideRowsAvx2<true, Lanes>(g, map, c, t);
    else
        wrapping ? wrappedRowsAvx2<Lanes>(g, map, c, t) : clampedRowsAvx2<Lanes>(g, map, c, t);
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 16)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.out[k] + x),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.rows[k] + x)));
}

}  // namespace

void drawRowsAvx2(const RowGroup& g, const Texture& texture, bool wrapping, bool inside, ColumnTexels& t) {
    // A copy of its own: the stores of the column buffer cannot change it, so
    // the texel reads keep the map's addresses in registers.
    const Texture map = texture;
    const bool shared = tablesShared(g, 8);
    if (g.count == 8)
        shared ? rowsAvx2<8, SharedTables>(g, map, wrapping, inside, t) : rowsAvx2<8, LaneTables>(g, map, wrapping, inside, t);
    else
        shared ? rowsAvx2<0, SharedTables>(g, map, wrapping, inside, t) : rowsAvx2<0, LaneTables>(g, map, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
