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

inline __m256i floor8(__m256d lo, __m256d hi) {
    const __m128i a = _mm256_cvttpd_epi32(_mm256_floor_pd(lo)), b = _mm256_cvttpd_epi32(_mm256_floor_pd(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

inline __m256d widenLow(__m256 f) { return _mm256_cvtps_pd(_mm256_castps256_ps128(f)); }
inline __m256d widenHigh(__m256 f) { return _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)); }

template <int Lanes>
void clampedRowsAvx2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, ColumnTexels& t) {
    __m256 fx = _mm256_loadu_ps(g.fx), fy = _mm256_loadu_ps(g.fy);
    const __m256 stepX = _mm256_loadu_ps(g.stepX), stepY = _mm256_loadu_ps(g.stepY);
    const __m256d dXlo = _mm256_loadu_pd(g.dX), dXhi = _mm256_loadu_pd(g.dX + 4);
    const __m256d dYlo = _mm256_loadu_pd(g.dY), dYhi = _mm256_loadu_pd(g.dY + 4);
    __m256d Xlo = _mm256_loadu_pd(g.x0), Xhi = _mm256_loadu_pd(g.x0 + 4);
    __m256d Ylo = _mm256_loadu_pd(g.y0), Yhi = _mm256_loadu_pd(g.y0 + 4);
    const __m256i minus1 = _mm256_set1_epi32(-1), fifteen = _mm256_set1_epi32(15);
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m256i u = floor8(Xlo, Xhi), v = floor8(Ylo, Yhi);
        const __m256i inside =
            _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(u, minus1), _mm256_cmpgt_epi32(w, u)),
                             _mm256_and_si256(_mm256_cmpgt_epi32(v, minus1), _mm256_cmpgt_epi32(h, v)));
        const __m256i texel = _mm256_add_epi32(_mm256_mullo_epi32(v, w), u);
        const __m256i tile =
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, fifteen), 4), _mm256_and_si256(u, fifteen));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_blendv_epi8(tile, texel, inside));
        t.inside[x] = uint8_t(_mm256_movemask_ps(_mm256_castsi256_ps(inside)));
        if (x >= kLag) writeClampedColumn<8, Lanes>(g, x - kLag, t, map, boundaryColours);
        Xlo = _mm256_add_pd(widenLow(fx), dXlo);
        Xhi = _mm256_add_pd(widenHigh(fx), dXhi);
        Ylo = _mm256_add_pd(widenLow(fy), dYlo);
        Yhi = _mm256_add_pd(widenHigh(fy), dYhi);
        fx = _mm256_add_ps(fx, stepX);
        fy = _mm256_add_ps(fy, stepY);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeClampedColumn<8, Lanes>(g, x, t, map, boundaryColours);
}

inline __m256i wrapStep8(__m256i floorV, __m256i& base, __m256i m, __m256i mMinus1) {
    const __m256i u = _mm256_sub_epi32(floorV, base);
    const __m256i up = _mm256_and_si256(_mm256_cmpgt_epi32(u, mMinus1), m);
    const __m256i down = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), u), m);
    const __m256i shift = _mm256_sub_epi32(up, down);
    base = _mm256_add_epi32(base, shift);
    return _mm256_sub_epi32(u, shift);
}

template <int Lanes>
void wrappedRowsAvx2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const __m256d dXlo = _mm256_loadu_pd(g.dX), dXhi = _mm256_loadu_pd(g.dX + 4);
    const __m256d dYlo = _mm256_loadu_pd(g.dY), dYhi = _mm256_loadu_pd(g.dY + 4);
    __m256d Xlo = _mm256_loadu_pd(g.x0), Xhi = _mm256_loadu_pd(g.x0 + 4);
    __m256d Ylo = _mm256_loadu_pd(g.y0), Yhi = _mm256_loadu_pd(g.y0 + 4);
    __m256i baseX = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseX));
    __m256i baseY = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseY));
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    const __m256i w1 = _mm256_set1_epi32(map.width - 1), h1 = _mm256_set1_epi32(map.height - 1);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m256i u = wrapStep8(floor8(Xlo, Xhi), baseX, w, w1);
        const __m256i v = wrapStep8(floor8(Ylo, Yhi), baseY, h, h1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_add_epi32(_mm256_mullo_epi32(v, w), u));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map);
        Xlo = _mm256_add_pd(Xlo, dXlo);
        Xhi = _mm256_add_pd(Xhi, dXhi);
        Ylo = _mm256_add_pd(Ylo, dYlo);
        Yhi = _mm256_add_pd(Yhi, dYhi);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map);
}

template <bool Rounded, int Lanes>
void insideRowsAvx2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    __m256 fx = _mm256_loadu_ps(g.fx), fy = _mm256_loadu_ps(g.fy);
    const __m256 stepX = _mm256_loadu_ps(g.stepX), stepY = _mm256_loadu_ps(g.stepY);
    const __m256d dXlo = _mm256_loadu_pd(g.dX), dXhi = _mm256_loadu_pd(g.dX + 4);
    const __m256d dYlo = _mm256_loadu_pd(g.dY), dYhi = _mm256_loadu_pd(g.dY + 4);
    __m256d Xlo = _mm256_loadu_pd(g.x0), Xhi = _mm256_loadu_pd(g.x0 + 4);
    __m256d Ylo = _mm256_loadu_pd(g.y0), Yhi = _mm256_loadu_pd(g.y0 + 4);
    const __m256i w = _mm256_set1_epi32(map.width);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const __m256i u = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(Xlo)),
                                                  _mm256_cvttpd_epi32(Xhi), 1);
        const __m256i v = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epi32(Ylo)),
                                                  _mm256_cvttpd_epi32(Yhi), 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_add_epi32(_mm256_mullo_epi32(v, w), u));
        if (x >= kLag) writeMapColumn<8, Lanes>(g, x - kLag, t, map);
        if constexpr (Rounded) {
            Xlo = _mm256_add_pd(widenLow(fx), dXlo);
            Xhi = _mm256_add_pd(widenHigh(fx), dXhi);
            Ylo = _mm256_add_pd(widenLow(fy), dYlo);
            Yhi = _mm256_add_pd(widenHigh(fy), dYhi);
            fx = _mm256_add_ps(fx, stepX);
            fy = _mm256_add_ps(fy, stepY);
        } else {
            Xlo = _mm256_add_pd(Xlo, dXlo);
            Xhi = _mm256_add_pd(Xhi, dXhi);
            Ylo = _mm256_add_pd(Ylo, dYlo);
            Yhi = _mm256_add_pd(Yhi, dYhi);
        }
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeMapColumn<8, Lanes>(g, x, t, map);
}

template <int Lanes>
void rowsAvx2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
              bool wrapping, bool inside, ColumnTexels& t) {
    if (inside)
        wrapping ? insideRowsAvx2<false, Lanes>(g, map, t) : insideRowsAvx2<true, Lanes>(g, map, t);
    else
        wrapping ? wrappedRowsAvx2<Lanes>(g, map, t) : clampedRowsAvx2<Lanes>(g, map, boundaryColours, t);
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 16)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(g.out[k] + x),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.rows[k] + x)));
}

}  // namespace

void drawRowsAvx2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping, bool inside,
                  ColumnTexels& t) {
    g.count == 8 ? rowsAvx2<8>(g, map, boundaryColours, wrapping, inside, t)
                : rowsAvx2<0>(g, map, boundaryColours, wrapping, inside, t);
}

}  // namespace quillory::floorpass

#endif  // QUILLORY_FLOOR_VECTOR
