// drawFloor: the rows above the horizon (panorama, black, or left alone) and
// the perspective floor below it, written straight into the screen.
//
// Row r >= horizonRow shows the floor at distance D = zValue * textureScaleY /
// (r + horizonOffset); one column spans k = D / textureScaleX map pixels.
// Column x shows (X0 + x dX, Y0 + x dY), stepped along the row:
//   dX = -sine k, dY = k cosine
//   X0 = cosine (D - rotationalOffset) + cameraX - 160 dX
//   Y0 = sine (D - rotationalOffset) + cameraY - 160 dY - 6
// Without wrapping, dX and dY are rounded to 32-bit floats and the running
// position is rounded to a 32-bit float before each step is added; a point
// outside [0, w) x [0, h) shows the boundary tile at (floor(X) & 15,
// floor(Y) & 15). With wrapping everything stays in double and the texel is
// (floor(X) mod w, floor(Y) mod h).
//
// Each row is drawn by a plain loop over locals. When the row's positions are
// all finite and well inside the 32-bit range, the loop uses integer floors;
// otherwise an equivalent loop guards every conversion.
//
// The vector paths draw several such rows at once, one row per lane: SSE2
// four rows, AVX2 and AVX-512 (chosen at run time when the CPU has them)
// eight. Every lane does the same IEEE operations in the same order as the
// row loop, so the pixels are the same whichever path draws them; only the
// texel reads and the pixel writes are done one lane at a time.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/numeric.h"
#include "core/state.h"
#include "view/view.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define QUILLORY_FLOOR_SSE2 1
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
#define QUILLORY_FLOOR_AVX2 1
#define QUILLORY_AVX2_TARGET __attribute__((target("avx2")))
#define QUILLORY_FLOOR_AVX512 1
#define QUILLORY_AVX512_TARGET __attribute__((target("avx2,avx512f,avx512vl")))
#endif
#endif

// The roundings to 32-bit floats are part of the result: a target that keeps
// float or double expressions in wider registers (x87) would change it.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in its own type (SSE2 math)");

namespace quillory {

namespace {

constexpr double kFastLimit = 536870912.0;  // 2^29: positions whose floors fit in int32 with room

struct Texture {
    const uint8_t* pixels;
    const uint16_t* colours;
    int32_t width;
    int32_t height;
};

using Row = FloorRow;

uint16_t* rowAddress(const ScreenCanvas& canvas, int32_t r) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(canvas.row0) + int64_t(r) * canvas.lineSize);
}

bool rowIsFast(const Row& q) {
    if (!std::isfinite(q.x0) || !std::isfinite(q.y0) || !std::isfinite(q.dX) || !std::isfinite(q.dY)) return false;
    return std::fabs(q.x0) + 321.0 * std::fabs(q.dX) < kFastLimit &&
           std::fabs(q.y0) + 321.0 * std::fabs(q.dY) < kFastLimit;
}

int32_t fastFloor(double v) {
    const int32_t t = int32_t(v);
    return v < double(t) ? t - 1 : t;
}

// floor(v) mod m in [0, m), for any double; non-finite values give 0.
int32_t floorMod(double v, int32_t m) {
    if (!std::isfinite(v)) return 0;
    double r = std::fmod(std::floor(v), double(m));
    if (r < 0) r += double(m);
    return int32_t(r);
}

// Without wrapping. The running position is rounded to a 32-bit float before
// each step is added: with f = round32(X), the next X is f + dX and the next
// f is round32(f + dX), which is the float sum f + dX (the double sum of two
// floats rounds to the same float). The fast loop therefore carries only the
// float sum from pixel to pixel and forms each X beside it.
template <bool Fast>
void floorRowClamped(uint16_t* out, const Row& q, const Texture& map, const Texture* boundary) {
    double X = q.x0, Y = q.y0;
    const double w = map.width, h = map.height;
    float fx = Fast ? float(X) : 0.0f, fy = Fast ? float(Y) : 0.0f;
    const float stepX = float(q.dX), stepY = float(q.dY);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        uint16_t colour = 0;
        if (X >= 0 && X < w && Y >= 0 && Y < h) {
            colour = map.colours[map.pixels[int64_t(int32_t(Y)) * map.width + int32_t(X)]];
        } else if (boundary != nullptr) {
            const int32_t u = Fast ? (fastFloor(X) & 15) : floorMod(X, 16);
            const int32_t v = Fast ? (fastFloor(Y) & 15) : floorMod(Y, 16);
            colour = boundary->colours[boundary->pixels[v * 16 + u]];
        }
        out[x] = colour;
        if constexpr (Fast) {
            X = double(fx) + q.dX;
            Y = double(fy) + q.dY;
            fx = fx + stepX;
            fy = fy + stepY;
        } else {
            X = double(toFloat32(X)) + q.dX;
            Y = double(toFloat32(Y)) + q.dY;
        }
    }
}

// floor(v) mod m kept by a running multiple of m, for steps of at most m.
struct Wrap {
    int32_t base;
    int32_t period;

    Wrap(double start, int32_t m) : period(m) {
        const int32_t i = fastFloor(start);
        const int32_t r = ((i % m) + m) % m;
        base = i - r;
    }
    int32_t operator()(double v) {
        int32_t u = fastFloor(v) - base;
        if (u >= period) {
            base += period;
            u -= period;
        } else if (u < 0) {
            base -= period;
            u += period;
        }
        return u;
    }
};

// A wrapping row whose steps are shorter than the texture, so that one
// running multiple of the size keeps each column and row in range.
bool wrapStepsShort(const Row& q, const Texture& map) {
    return std::fabs(q.dX) < map.width - 1 && std::fabs(q.dY) < map.height - 1;
}

template <bool Fast>
void floorRowWrapped(uint16_t* out, const Row& q, const Texture& map) {
    double X = q.x0, Y = q.y0;
    const int32_t w = map.width, h = map.height;
    if constexpr (Fast) {
        if (wrapStepsShort(q, map)) {
            Wrap column(X, w), row(Y, h);
            for (int32_t x = 0; x < kScreenWidth; ++x) {
                const int32_t u = column(X), v = row(Y);
                out[x] = map.colours[map.pixels[int64_t(v) * w + u]];
                X += q.dX;
                Y += q.dY;
            }
            return;
        }
    }
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        int32_t u, v;
        if constexpr (Fast) {
            u = fastFloor(X) % w;
            if (u < 0) u += w;
            v = fastFloor(Y) % h;
            if (v < 0) v += h;
        } else {
            u = floorMod(X, w);
            v = floorMod(Y, h);
        }
        out[x] = map.colours[map.pixels[int64_t(v) * w + u]];
        X += q.dX;
        Y += q.dY;
    }
}

// ---- several rows at once, one per lane ----

constexpr int kMaxLanes = 8;

// The rows of one vector pass and what every lane starts from. Lanes past
// `count` repeat the last row; they are computed and never written.
struct RowGroup {
    int count = 0;
    uint16_t* out[kMaxLanes];
    double x0[kMaxLanes], y0[kMaxLanes], dX[kMaxLanes], dY[kMaxLanes];
    float fx[kMaxLanes], fy[kMaxLanes], stepX[kMaxLanes], stepY[kMaxLanes];
    int32_t baseX[kMaxLanes] = {}, baseY[kMaxLanes] = {};  // wrapping: the running multiples of w and h

    void add(uint16_t* row, const Row& q, const Texture& map, bool wrapping) {
        const int k = count++;
        out[k] = row;
        x0[k] = q.x0;
        y0[k] = q.y0;
        dX[k] = q.dX;
        dY[k] = q.dY;
        fx[k] = float(q.x0);
        fy[k] = float(q.y0);
        stepX[k] = float(q.dX);
        stepY[k] = float(q.dY);
        if (wrapping) {
            baseX[k] = Wrap(q.x0, map.width).base;
            baseY[k] = Wrap(q.y0, map.height).base;
        }
    }
    void pad(int lanes) {
        for (int k = count; k < lanes; ++k) {
            out[k] = out[k - 1];
            x0[k] = x0[k - 1];
            y0[k] = y0[k - 1];
            dX[k] = dX[k - 1];
            dY[k] = dY[k - 1];
            fx[k] = fx[k - 1];
            fy[k] = fy[k - 1];
            stepX[k] = stepX[k - 1];
            stepY[k] = stepY[k - 1];
            baseX[k] = baseX[k - 1];
            baseY[k] = baseY[k - 1];
        }
    }
};

// What the vector part of a pass leaves for the texel reads: for column x and
// lane k, index[x * lanes + k] is the offset of the map texel when bit k of
// inside[x] is set, of the boundary texel (0 to 255) when it is clear.
//
// The pixels of column x - kLag are read in the pass over column x, from the
// texels stored kLag columns earlier, so that the texel reads of one column
// overlap the arithmetic of the next without waiting for the stores just
// made; they go to rows, one buffer row per lane (a fixed offset, no row
// address loaded per pixel), copied to the screen after the pass.
// `Lanes`: the rows of the group, `lanes` for a full one, 0 for g.count.
// The column buffer of a group (FloorColumns, in frameScratch): the pixels
// in `rows` are copied to the screen after the pass.
using ColumnTexels = FloorColumns;
static_assert(kMaxFloorLanes == kMaxLanes);

constexpr int32_t kLag = 8;

template <int lanes, int Lanes>
inline void writeMapColumn(const RowGroup& g, int32_t x, ColumnTexels& t, const Texture& map) {
    const int n = Lanes != 0 ? Lanes : g.count;
    const int32_t* index = t.index + lanes * x;
#pragma GCC unroll 8
    for (int k = 0; k < n; ++k) t.rows[k][x] = map.colours[map.pixels[index[k]]];
}

template <int lanes, int Lanes>
inline void writeClampedColumn(const RowGroup& g, int32_t x, ColumnTexels& t, const Texture& map,
                               const uint16_t* boundaryColours) {
    const int n = Lanes != 0 ? Lanes : g.count;
    const unsigned rows = (1u << n) - 1, inside = t.inside[x] & rows;
    const int32_t* index = t.index + lanes * x;
    if (inside == rows) {
        writeMapColumn<lanes, Lanes>(g, x, t, map);
    } else if (inside == 0) {
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) t.rows[k][x] = boundaryColours[index[k]];
    } else {
        for (int k = 0; k < n; ++k)
            t.rows[k][x] = (inside >> k) & 1 ? map.colours[map.pixels[index[k]]] : boundaryColours[index[k]];
    }
}

#if QUILLORY_FLOOR_SSE2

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

#endif  // QUILLORY_FLOOR_SSE2

#if QUILLORY_FLOOR_AVX2

QUILLORY_AVX2_TARGET inline __m256i floor8(__m256d lo, __m256d hi) {
    const __m128i a = _mm256_cvttpd_epi32(_mm256_floor_pd(lo)), b = _mm256_cvttpd_epi32(_mm256_floor_pd(hi));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1);
}

QUILLORY_AVX2_TARGET inline __m256d widenLow(__m256 f) { return _mm256_cvtps_pd(_mm256_castps256_ps128(f)); }
QUILLORY_AVX2_TARGET inline __m256d widenHigh(__m256 f) { return _mm256_cvtps_pd(_mm256_extractf128_ps(f, 1)); }

template <int Lanes>
QUILLORY_AVX2_TARGET void clampedRowsAvx2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
                                            ColumnTexels& t) {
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

QUILLORY_AVX2_TARGET inline __m256i wrapStep8(__m256i floorV, __m256i& base, __m256i m, __m256i mMinus1) {
    const __m256i u = _mm256_sub_epi32(floorV, base);
    const __m256i up = _mm256_and_si256(_mm256_cmpgt_epi32(u, mMinus1), m);
    const __m256i down = _mm256_and_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), u), m);
    const __m256i shift = _mm256_sub_epi32(up, down);
    base = _mm256_add_epi32(base, shift);
    return _mm256_sub_epi32(u, shift);
}

template <int Lanes>
QUILLORY_AVX2_TARGET void wrappedRowsAvx2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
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
QUILLORY_AVX2_TARGET void insideRowsAvx2(const RowGroup& g, const Texture& map, ColumnTexels& t) {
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
QUILLORY_AVX2_TARGET void rowsAvx2(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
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

#endif  // QUILLORY_FLOOR_AVX2

#if QUILLORY_FLOOR_AVX512

// Eight rows as with AVX2, but each coordinate of the eight lanes in one
// register of doubles, floors by conversions rounding toward minus infinity
// (exact for values in the int32 range) and the tests in masks.

QUILLORY_AVX512_TARGET inline __m256i floorOf(__m512d v) {
    return _mm512_cvt_roundpd_epi32(v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
}

template <int Lanes>
QUILLORY_AVX512_TARGET void clampedRowsAvx512(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
                                              ColumnTexels& t) {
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
        const __m256i texel = _mm256_add_epi32(_mm256_mullo_epi32(v, w), u);
        const __m256i tile =
            _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(v, fifteen), 4), _mm256_and_si256(u, fifteen));
        _mm256_store_si256(reinterpret_cast<__m256i*>(t.index + 8 * x), _mm256_mask_blend_epi32(inside, tile, texel));
        t.inside[x] = uint8_t(inside);
        if (x >= kLag) writeClampedColumn<8, Lanes>(g, x - kLag, t, map, boundaryColours);
        X = _mm512_add_pd(_mm512_cvtps_pd(fx), dX);
        Y = _mm512_add_pd(_mm512_cvtps_pd(fy), dY);
        fx = _mm256_add_ps(fx, stepX);
        fy = _mm256_add_ps(fy, stepY);
    }
    for (int32_t x = kScreenWidth - kLag; x < kScreenWidth; ++x) writeClampedColumn<8, Lanes>(g, x, t, map, boundaryColours);
}

template <int Lanes>
QUILLORY_AVX512_TARGET void wrappedRowsAvx512(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    const __m512d dX = _mm512_loadu_pd(g.dX), dY = _mm512_loadu_pd(g.dY);
    __m512d X = _mm512_loadu_pd(g.x0), Y = _mm512_loadu_pd(g.y0);
    __m256i baseX = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseX));
    __m256i baseY = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(g.baseY));
    const __m256i w = _mm256_set1_epi32(map.width), h = _mm256_set1_epi32(map.height);
    const __m256i zero = _mm256_setzero_si256();
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        // floor(X) mod w from the running multiple baseX of w, which follows X; Y likewise.
        __m256i u = _mm256_sub_epi32(floorOf(X), baseX);
        const __mmask8 upX = _mm256_cmpge_epi32_mask(u, w), downX = _mm256_cmplt_epi32_mask(u, zero);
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

template <bool Rounded, int Lanes>
QUILLORY_AVX512_TARGET void insideRowsAvx512(const RowGroup& g, const Texture& map, ColumnTexels& t) {
    __m256 fx = _mm256_loadu_ps(g.fx), fy = _mm256_loadu_ps(g.fy);
    const __m256 stepX = _mm256_loadu_ps(g.stepX), stepY = _mm256_loadu_ps(g.stepY);
    const __m512d dX = _mm512_loadu_pd(g.dX), dY = _mm512_loadu_pd(g.dY);
    __m512d X = _mm512_loadu_pd(g.x0), Y = _mm512_loadu_pd(g.y0);
    const __m256i w = _mm256_set1_epi32(map.width);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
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
QUILLORY_AVX512_TARGET void rowsAvx512(const RowGroup& g, const Texture& map, const uint16_t* boundaryColours,
                                       bool wrapping, bool inside, ColumnTexels& t) {
    if (inside)
        wrapping ? insideRowsAvx512<false, Lanes>(g, map, t) : insideRowsAvx512<true, Lanes>(g, map, t);
    else
        wrapping ? wrappedRowsAvx512<Lanes>(g, map, t) : clampedRowsAvx512<Lanes>(g, map, boundaryColours, t);
    for (int k = 0; k < g.count; ++k)
        for (int32_t x = 0; x < kScreenWidth; x += 32)
            _mm512_storeu_si512(g.out[k] + x, _mm512_loadu_si512(t.rows[k] + x));
}

#endif  // QUILLORY_FLOOR_AVX512

int lanesOf(FloorPath path) {
    switch (path) {
        case FloorPath::Sse2: return 4;
        case FloorPath::Avx2:
        case FloorPath::Avx512: return 8;
        default: return 1;
    }
}

// True when every position of the row lies inside [0, w) x [0, h), with a
// margin wider than the float rounding of the running position can drift
// over a row. Only for rows whose positions are all finite.
bool rowInsideMap(const Row& q, const Texture& map) {
    const double xEnd = q.x0 + double(kScreenWidth) * q.dX, yEnd = q.y0 + double(kScreenWidth) * q.dY;
    const double marginX = (std::fmax(std::fabs(q.x0), std::fabs(xEnd)) + 1.0) * (321.0 * 0x1p-23);
    const double marginY = (std::fmax(std::fabs(q.y0), std::fabs(yEnd)) + 1.0) * (321.0 * 0x1p-23);
    return std::fmin(q.x0, xEnd) - marginX >= 0 && std::fmax(q.x0, xEnd) + marginX < map.width &&
           std::fmin(q.y0, yEnd) - marginY >= 0 && std::fmax(q.y0, yEnd) + marginY < map.height;
}

void drawRowGroup(FloorPath path, RowGroup& g, const Texture& map, const uint16_t* boundaryColours, bool wrapping,
                  bool inside, ColumnTexels& t) {
    if (g.count == 0) return;
    const int lanes = lanesOf(path);
    g.pad(lanes);
#if QUILLORY_FLOOR_AVX512
    if (path == FloorPath::Avx512)
        g.count == 8 ? rowsAvx512<8>(g, map, boundaryColours, wrapping, inside, t)
                     : rowsAvx512<0>(g, map, boundaryColours, wrapping, inside, t);
#endif
#if QUILLORY_FLOOR_AVX2
    if (path == FloorPath::Avx2)
        g.count == 8 ? rowsAvx2<8>(g, map, boundaryColours, wrapping, inside, t)
                     : rowsAvx2<0>(g, map, boundaryColours, wrapping, inside, t);
#endif
#if QUILLORY_FLOOR_SSE2
    if (path == FloorPath::Sse2)
        g.count == 4 ? rowsSse2<4>(g, map, boundaryColours, wrapping, inside, t)
                     : rowsSse2<0>(g, map, boundaryColours, wrapping, inside, t);
#endif
    g.count = 0;
}

// ---- path choice ----

bool cpuHasAvx2() {
#if QUILLORY_FLOOR_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool cpuHasAvx512() {
#if QUILLORY_FLOOR_AVX512
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
#else
    return false;
#endif
}

FloorPath widestPath() {
    if (cpuHasAvx512()) return FloorPath::Avx512;
    if (cpuHasAvx2()) return FloorPath::Avx2;
#if QUILLORY_FLOOR_SSE2
    return FloorPath::Sse2;
#else
    return FloorPath::Scalar;
#endif
}

// QUILLORY_FLOOR_PATH=scalar|sse2|avx2|avx512 names the path to use when it
// is available (for running the tests on each path).
FloorPath automaticPath() {
    if (const char* name = std::getenv("QUILLORY_FLOOR_PATH")) {
        for (FloorPath p : {FloorPath::Scalar, FloorPath::Sse2, FloorPath::Avx2, FloorPath::Avx512})
            if (std::strcmp(name, floorPathName(p)) == 0 && floorPathAvailable(p)) return p;
    }
    return widestPath();
}

void drawSky(const ScreenCanvas& canvas, int32_t rows) {
    const ViewSettings& v = viewSettings;
    const HostImage* bg = host::image(backgroundImage);
    const bool usable = bg != nullptr && bg->pixels != nullptr && bg->width > 0 && bg->width == panorama.width;
    if (usable) host::matchScreenBrightness(backgroundImage);  // a fade may have changed it since the last frame
    const int64_t off = usable ? toInt64(double(panorama.pixelsPerDegree) * double(v.angle)) : 0;
    // Column x shows panorama column (off + x) mod width: from the first
    // column a run to the panorama's right edge, then runs from its left edge,
    // each a plain lookup without a test per pixel (two runs for a panorama
    // at least as wide as the screen).
    int64_t first = usable ? off % bg->width : 0;
    if (first < 0) first += bg->width;
    const uint16_t* colours = usable ? bg->colours : nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        uint16_t* out = rowAddress(canvas, r);
        if (!usable || r >= bg->height) {
            std::memset(out, 0, sizeof(uint16_t) * kScreenWidth);
            continue;
        }
        const uint8_t* src = bg->pixels + int64_t(r) * bg->width;
        int32_t x = 0;
        int64_t u = first;
        while (x < kScreenWidth) {
            const int32_t run = int32_t(std::min<int64_t>(kScreenWidth - x, bg->width - u));
            const uint8_t* from = src + u;
            uint16_t* to = out + x;
            for (int32_t i = 0; i < run; ++i) to[i] = colours[from[i]];
            x += run;
            u = 0;
        }
    }
}

}  // namespace

const char* floorPathName(FloorPath path) {
    switch (path) {
        case FloorPath::Automatic: return "automatic";
        case FloorPath::Scalar: return "scalar";
        case FloorPath::Sse2: return "sse2";
        case FloorPath::Avx2: return "avx2";
        case FloorPath::Avx512: return "avx512";
    }
    return "?";
}

bool floorPathAvailable(FloorPath path) {
    switch (path) {
        case FloorPath::Automatic:
        case FloorPath::Scalar: return true;
        case FloorPath::Sse2:
#if QUILLORY_FLOOR_SSE2
            return true;
#else
            return false;
#endif
        case FloorPath::Avx2: return cpuHasAvx2();
        case FloorPath::Avx512: return cpuHasAvx512();
    }
    return false;
}

void setFloorPath(FloorPath path) {
    chosenFloorPath = path == FloorPath::Automatic || !floorPathAvailable(path) ? automaticPath() : path;
}

FloorPath floorPath() {
    if (chosenFloorPath == FloorPath::Automatic) chosenFloorPath = automaticPath();
    return chosenFloorPath;
}

FloorRow floorRowQuantities(int32_t r, const FrameView& frame, bool wrapping) {
    const ViewSettings& v = viewSettings;
    const float sine = frame.sine, cosine = frame.cosine;
    const double L = double(int64_t(r) + v.horizonOffset);
    const double D = (double(v.zValue) * double(v.textureScaleY)) / L;
    const double k = D / double(v.textureScaleX);
    FloorRow q;
    if (wrapping) {
        q.dX = (-double(sine)) * k;
        q.dY = k * double(cosine);
    } else {
        q.dX = double(toFloat32((-double(sine)) * k));
        q.dY = double(toFloat32(k * double(cosine)));
    }
    const double ahead = D - double(v.rotationalOffset);
    q.x0 = ((double(cosine) * ahead) + double(frame.cameraX)) + (q.dX * -160.0);
    q.y0 = (((double(sine) * ahead) + double(frame.cameraY)) + (-160.0 * q.dY)) - 6.0;
    return q;
}

void drawFloor(const FrameView& frame) {
    const ViewSettings& v = viewSettings;
    const ScreenCanvas* canvas = host::screenCanvas();
    const HostImage* tex = host::image(mapTexture.texture);
    const int32_t w = mapTexture.widthPixels, h = mapTexture.heightPixels;
    if (canvas == nullptr || canvas->row0 == nullptr) return;
    if (tex == nullptr || tex->pixels == nullptr || w <= 0 || h <= 0 || tex->width != w || tex->height != h) return;
    const Texture map{tex->pixels, tex->colours, w, h};

    const HostImage* bt = v.wrapping ? nullptr : host::image(boundaryTexture);
    const Texture boundaryTile = bt != nullptr ? Texture{bt->pixels, bt->colours, bt->width, bt->height} : Texture{};
    const bool boundaryUsable = bt != nullptr && bt->pixels != nullptr && bt->width == 16 && bt->height == 16;
    const Texture* boundary = boundaryUsable ? &boundaryTile : nullptr;

    const int32_t horizon = v.horizonRow;
    if (v.usingBackground && horizon > 0) drawSky(*canvas, horizon < kScreenHeight ? horizon : kScreenHeight);
    if (horizon > kScreenHeight - 1) return;
    // The rows below write colours from these tables straight into the
    // screen: they must be those of the screen's brightness now, which fades
    // and flashes change. Each is rebuilt (by the host) only after a change.
    host::matchScreenBrightness(mapTexture.texture);
    if (boundary != nullptr) host::matchScreenBrightness(boundaryTexture);

    // The vector paths interleave rows, which needs rows that do not overlap.
    const bool rowsApart = canvas->lineSize >= 2 * kScreenWidth || canvas->lineSize <= -2 * kScreenWidth;
    const FloorPath path = rowsApart ? floorPath() : FloorPath::Scalar;
    const int lanes = lanesOf(path);
    uint16_t boundaryColours[256] = {};  // the boundary tile's colour per texel; black without one
    if (lanes > 1 && boundary != nullptr)
        for (int i = 0; i < 256; ++i) boundaryColours[i] = boundary->colours[boundary->pixels[i]];
    RowGroup group, insideGroup;  // rows that leave the map, rows that stay inside it
    ColumnTexels& texels = frameScratch.floorColumns;

    for (int32_t r = horizon < 0 ? 0 : horizon; r < kScreenHeight; ++r) {
        const Row q = floorRowQuantities(r, frame, v.wrapping);
        uint16_t* out = rowAddress(*canvas, r);
        const bool fast = rowIsFast(q);
        if (lanes > 1 && fast && (!v.wrapping || wrapStepsShort(q, map))) {
            const bool inside = rowInsideMap(q, map);
            RowGroup& g = inside ? insideGroup : group;
            g.add(out, q, map, v.wrapping);
            if (g.count == lanes) drawRowGroup(path, g, map, boundaryColours, v.wrapping, inside, texels);
        } else if (v.wrapping) {
            fast ? floorRowWrapped<true>(out, q, map) : floorRowWrapped<false>(out, q, map);
        } else {
            fast ? floorRowClamped<true>(out, q, map, boundary) : floorRowClamped<false>(out, q, map, boundary);
        }
    }
    drawRowGroup(path, group, map, boundaryColours, v.wrapping, false, texels);
    drawRowGroup(path, insideGroup, map, boundaryColours, v.wrapping, true, texels);
}

}  // namespace quillory
