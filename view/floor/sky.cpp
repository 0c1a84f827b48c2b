// The rows above the horizon: the panorama turned with the view, black below
// its last row or without one. Screen column x shows panorama column
// (off + x) mod width, or with set_sky_turn the column that skyColumns
// works out; screen row r shows panorama row r, or with set_sky_horizon row
// r - horizonRow + skyHorizonRow. The rows are written four pixels a store.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "core/numeric.h"
#include "view/floor/floor.h"

namespace quillory::floorpass {

namespace {

// How many screen pixels the floor's horizon row moves a degree of turn at
// its middle column: tsX * pi / 180 * (1 - rotationalOffset * (horizonRow +
// horizonOffset) / (zValue * textureScaleY)). The row shows the floor at
// distance D = zValue * textureScaleY / (horizonRow + horizonOffset) ahead of
// the eye, and the eye stands rotationalOffset behind the point the view
// turns about, so a turn of a radians moves the row's points sideways by
// (D - rotationalOffset) a, which is tsX (D - rotationalOffset) a / D columns.
double horizonPixelsPerDegree(const ViewSettings& v) {
    const double L = double(int64_t(v.horizonRow) + v.horizonOffset);
    const double near = double(v.rotationalOffset) * L / (double(v.zValue) * double(v.textureScaleY));
    return double(v.textureScaleX) * (3.14159265358979323846 / 180.0) * (1.0 - near);
}

// With set_sky_turn: the panorama column of each screen column, so that the
// panorama moves as far as the floor's horizon row when the view turns.
// Column x shows floor(ppd * angle + 160 + (x - 160) * ppd / s) mod width,
// s from horizonPixelsPerDegree (the middle column shows what it shows
// without the option). False, and nothing written, when ppd / s is not a
// finite number or is 0: the panorama then turns as without the option.
bool skyColumns(const ViewSettings& v, int32_t width, int32_t* columns) {
    const double ppd = double(panorama.pixelsPerDegree);
    const double step = ppd / horizonPixelsPerDegree(v);
    if (!std::isfinite(step) || step == 0.0) return false;
    const double m = double(width);
    const double base = std::fmod(ppd * double(v.angle), m) + 160.0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        // fmod is exact; its result lies in (-m, m), so the floor converts in range.
        const int64_t u = toInt64(std::floor(std::fmod(base + double(x - 160) * step, m)));
        int64_t c = u % width;
        if (c < 0) c += width;
        columns[x] = int32_t(c);
    }
    return true;
}

// Four pixels in screen order, for one 64-bit store: a store a pixel, not
// the reads, is what holds a row through a colour table back.
inline void storeFour(uint16_t* out, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
    const uint64_t four = std::endian::native == std::endian::little ? a | b << 16 | c << 32 | d << 48
                                                                     : d | c << 16 | b << 32 | a << 48;
    std::memcpy(out, &four, sizeof four);
}

// out[i] = colours[src[i]] for i in [0, n).
void lookUpRun(uint16_t* out, int32_t n, const uint8_t* src, const uint16_t* colours) {
    int32_t i = 0;
    for (; i + 4 <= n; i += 4)
        storeFour(out + i, colours[src[i]], colours[src[i + 1]], colours[src[i + 2]], colours[src[i + 3]]);
    for (; i < n; ++i) out[i] = colours[src[i]];
}

// N (1 to 4) rows of the turning sky, out[k][x] = colours[src[k][columns[x]]],
// so that each column's panorama column is read once for all of them.
template <int N>
void turningRows(uint16_t* const* out, const uint8_t* const* src, const uint16_t* colours, const int32_t* columns) {
    static_assert(kScreenWidth % 4 == 0);
    for (int32_t x = 0; x < kScreenWidth; x += 4) {
        const int32_t c0 = columns[x], c1 = columns[x + 1], c2 = columns[x + 2], c3 = columns[x + 3];
#pragma GCC unroll 4
        for (int k = 0; k < N; ++k) {
            const uint8_t* s = src[k];
            storeFour(out[k] + x, colours[s[c0]], colours[s[c1]], colours[s[c2]], colours[s[c3]]);
        }
    }
}

}  // namespace

void drawSky(const ScreenCanvas& canvas, int32_t rows) {
    const ViewSettings& v = viewSettings;
    const HostImage* bg = host::image(backgroundImage);
    const bool usable = bg != nullptr && bg->pixels != nullptr && bg->width > 0 && bg->width == panorama.width;
    if (usable) host::matchScreenBrightness(backgroundImage);  // a fade may have changed it since the last frame
    const int64_t off = usable ? toInt64(double(panorama.pixelsPerDegree) * double(v.angle)) : 0;
    // Screen row r shows panorama row r + rowShift.
    const int64_t rowShift = v.skyHorizonSet ? int64_t(v.skyHorizonRow) - v.horizonRow : 0;
    int32_t columns[kScreenWidth];
    const bool turning = usable && v.skyTurnsWithFloor && skyColumns(v, bg->width, columns);
    // From the first column a run to the panorama's right edge, then runs
    // from its left edge, each a plain lookup without a test per pixel (two
    // runs for a panorama at least as wide as the screen).
    int64_t first = usable ? off % bg->width : 0;
    if (first < 0) first += bg->width;
    const uint16_t* colours = usable ? bg->colours : nullptr;
    for (int32_t r = 0; r < rows; ++r) {
        uint16_t* out = rowAddress(canvas, r);
        const int64_t p = int64_t(r) + rowShift;
        if (!usable || p < 0 || p >= bg->height) {
            std::memset(out, 0, sizeof(uint16_t) * kScreenWidth);
            continue;
        }
        const uint8_t* src = bg->pixels + p * bg->width;
        if (turning) {
            // This row and up to three after it that show panorama rows too.
            uint16_t* o[4] = {out};
            const uint8_t* from[4] = {src};
            int32_t n = 1;
            for (; n < 4 && r + 1 < rows && p + n < bg->height; ++n) {
                ++r;
                o[n] = rowAddress(canvas, r);
                from[n] = from[n - 1] + bg->width;
            }
            switch (n) {
            case 4: turningRows<4>(o, from, colours, columns); break;
            case 3: turningRows<3>(o, from, colours, columns); break;
            case 2: turningRows<2>(o, from, colours, columns); break;
            default: turningRows<1>(o, from, colours, columns); break;
            }
            continue;
        }
        int32_t x = 0;
        int64_t u = first;
        while (x < kScreenWidth) {
            const int32_t run = int32_t(std::min<int64_t>(kScreenWidth - x, bg->width - u));
            lookUpRun(out + x, run, src + u, colours);
            x += run;
            u = 0;
        }
    }
}

}  // namespace quillory::floorpass
