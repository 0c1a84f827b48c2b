// The literal floor: every pixel worked out on its own, in doubles, as the
// floor's rules read, with nothing shared with the fast code.
#include "reference/floor_reference.h"

#include <cmath>

namespace reference {

namespace {

double round32(double v) {
    // Values beyond the float range become infinities, as IEEE rounding gives them.
    if (std::isfinite(v) && std::fabs(v) >= 340282356779733661637539395458142568448.0)
        return v > 0 ? INFINITY : -INFINITY;
    return double(float(v));
}

// floor(v) modulo m, in [0, m); positions that are not finite numbers give 0.
int32_t wrapped(double v, int32_t m) {
    if (!std::isfinite(v)) return 0;
    double r = std::fmod(std::floor(v), double(m));
    if (r < 0) r += m;
    return int32_t(r);
}

uint16_t skyPixel(const FloorScene& s, int32_t r, int32_t x) {
    const quillory::ViewSettings& v = s.settings;
    const HostImage* bg = s.background;
    if (bg == nullptr || bg->pixels == nullptr || bg->width <= 0 || bg->width != s.panorama.width) return 0;
    // set_sky_horizon: screen row r shows panorama row r - horizonRow + ROW.
    const int64_t row = v.skyHorizonSet ? int64_t(r) - int64_t(v.horizonRow) + int64_t(v.skyHorizonRow) : r;
    if (row < 0 || row >= bg->height) return 0;
    const double p = double(s.panorama.pixelsPerDegree);
    const double product = p * double(s.settings.angle);
    int64_t column = 0;
    // set_sky_turn: the horizon row's speed s, in screen pixels a degree.
    const double speed = double(v.textureScaleX) * (3.14159265358979323846 / 180.0) *
                         (1.0 - double(v.rotationalOffset) * (double(v.horizonRow) + double(v.horizonOffset)) /
                                    (double(v.zValue) * double(v.textureScaleY)));
    const double step = p / speed;
    if (v.skyTurnsWithFloor && std::isfinite(step) && step != 0.0) {
        column = wrapped(std::fmod(product, double(bg->width)) + 160.0 + double(x - 160) * step, bg->width);
    } else {
        const int64_t off = int64_t(std::trunc(product));
        column = ((x + off) % bg->width + bg->width) % bg->width;
    }
    return bg->colours[bg->pixels[row * bg->width + column]];
}

}  // namespace

uint16_t colourAtBrightness(uint32_t rgb, int32_t brightness) {
    const double b = brightness < 0 ? 0 : brightness > 200 ? 200 : brightness;
    auto channel = [b, rgb](uint32_t shift) {
        const double c = double((rgb >> shift) & 0xFF);
        const double v = b <= 100 ? std::floor(c * b / 100.0) : c + std::floor((255.0 - c) * (b - 100.0) / 100.0);
        return uint32_t(v);
    };
    return uint16_t((channel(16) >> 3) << 11 | (channel(8) >> 2) << 5 | channel(0) >> 3);
}

int32_t fogWeight(double d, double begin, double full) {
    if (std::isnan(d) || d >= full) return 256;
    if (d <= begin || std::isnan(begin)) return 0;
    const double scaled = 256.0 * ((d - begin) / (full - begin));
    if (std::isnan(scaled)) return 0;
    return int32_t(std::fmin(255.0, std::trunc(scaled)));
}

uint16_t fogged(uint16_t colour, uint16_t fog, int32_t weight) {
    // Each channel: its bits widened to 8 by repeating the top ones, blended,
    // rounded back to nearest.
    struct Channel {
        int shift, bits;
    };
    uint32_t out = 0;
    for (const Channel c : {Channel{11, 5}, Channel{5, 6}, Channel{0, 5}}) {
        const uint32_t top = (1u << c.bits) - 1;
        const uint32_t a = (colour >> c.shift) & top, b = (fog >> c.shift) & top;
        const uint32_t a8 = (a << (8 - c.bits)) | (a >> (2 * c.bits - 8));
        const uint32_t b8 = (b << (8 - c.bits)) | (b >> (2 * c.bits - 8));
        const double mixed = std::floor((double(a8) * (256 - weight) + double(b8) * weight + 128.0) / 256.0);
        const double narrow = std::floor((mixed * top + 127.0) / 255.0);
        out |= uint32_t(narrow) << c.shift;
    }
    return uint16_t(out);
}

namespace {

// One row of the floor at perspective divisor `line` (the row plus
// horizonOffset), its columns `shift` columns along (0: the points the plain
// floor shows).
void floorRow(const FloorScene& s, double line, double shift, uint16_t* row) {
    const quillory::ViewSettings& v = s.settings;
    // Step 5, in this order.
    const double D = (double(v.zValue) * double(v.textureScaleY)) / line;
    const double k = D / double(v.textureScaleX);
    double dX = (-double(s.sine)) * k;
    double dY = k * double(s.cosine);
    if (!v.wrapping) {
        dX = round32(dX);
        dY = round32(dY);
    }
    double X0 = ((double(s.cosine) * (D - double(v.rotationalOffset))) + double(s.cameraX)) + (dX * -160.0);
    double Y0 = (((double(s.sine) * (D - double(v.rotationalOffset))) + double(s.cameraY)) + (-160.0 * dY)) - 6.0;
    if (shift != 0) {
        X0 = X0 + shift * dX;
        Y0 = Y0 + shift * dY;
    }

    // Outside the map: the boundary tile's texel (floor(X) & 15, floor(Y) & 15), black without one.
    const auto outsideColour = [&](double X, double Y) -> uint16_t {
        if (s.boundary == nullptr) return 0;
        const int32_t u = wrapped(X, 16), t = wrapped(Y, 16);
        return s.boundary->colours[s.boundary->pixels[t * 16 + u]];
    };
    double X = X0, Y = Y0;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        if (!v.wrapping) {
            const bool outside = !(X >= 0) || !(X < s.w) || !(Y >= 0) || !(Y < s.h);
            if (!outside) {
                const int32_t u = int32_t(std::floor(X)), t = int32_t(std::floor(Y));
                row[x] = s.map->colours[s.map->pixels[int64_t(t) * s.map->width + u]];
            } else {
                row[x] = outsideColour(X, Y);
            }
            X = round32(X) + dX;
            Y = round32(Y) + dY;
        } else if (v.wrapAxes != quillory::WrapAxes::Both) {
            // One axis repeats: worked out as with wrapping; outside the
            // map along the other axis, the boundary tile.
            const bool columns = v.wrapAxes == quillory::WrapAxes::Horizontal;
            const bool outside = columns ? (!(Y >= 0) || !(Y < s.h)) : (!(X >= 0) || !(X < s.w));
            if (!outside) {
                const int32_t u = columns ? wrapped(X, s.w) : int32_t(std::floor(X));
                const int32_t t = columns ? int32_t(std::floor(Y)) : wrapped(Y, s.h);
                row[x] = s.map->colours[s.map->pixels[int64_t(t) * s.map->width + u]];
            } else {
                row[x] = outsideColour(X, Y);
            }
            X = X + dX;
            Y = Y + dY;
        } else {
            const int32_t u = wrapped(X, s.w), t = wrapped(Y, s.h);
            row[x] = s.map->colours[s.map->pixels[int64_t(t) * s.map->width + u]];
            X = X + dX;
            Y = Y + dY;
        }
    }
    // Fog: every colour of the row (the boundary tile's and the black outside
    // the map too) blended by the weight of the row's distance.
    if (s.fog) {
        const int32_t weight = fogWeight(D, s.fogBegin, s.fogFull);
        for (int32_t x = 0; x < kScreenWidth; ++x) row[x] = fogged(row[x], s.fogColour, weight);
    }
}

}  // namespace

void drawFloor(const FloorScene& s, std::vector<uint16_t>& screen) {
    const quillory::ViewSettings& v = s.settings;
    if (s.map == nullptr || s.w <= 0 || s.h <= 0) return;
    // set_floor_samples: n x n samples a pixel for 2 and 4, the plain floor otherwise.
    const int32_t n = v.floorSamples == 2 || v.floorSamples == 4 ? v.floorSamples : 1;

    for (int32_t r = 0; r < kScreenHeight; ++r) {
        uint16_t* row = &screen[size_t(r) * kScreenWidth];
        if (r < v.horizonRow) {
            if (!v.usingBackground) continue;
            for (int32_t x = 0; x < kScreenWidth; ++x) row[x] = skyPixel(s, r, x);
            continue;
        }
        const int64_t L = int64_t(r) + int64_t(v.horizonOffset);
        if (n == 1) {
            floorRow(s, double(L), 0, row);
            continue;
        }
        // Sample (i, j) at column x + o(i), row r + o(j), o(i) = (2i + 1 - n) / 2n.
        uint16_t samples[4][4][kScreenWidth];
        for (int32_t j = 0; j < n; ++j)
            for (int32_t i = 0; i < n; ++i)
                floorRow(s, double(L) + double(2 * j + 1 - n) / double(2 * n), double(2 * i + 1 - n) / double(2 * n),
                         samples[j][i]);
        // Each channel's mean: (sum + n^2 / 2) / n^2, whole-number division.
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            uint32_t red = 0, green = 0, blue = 0;
            for (int32_t j = 0; j < n; ++j)
                for (int32_t i = 0; i < n; ++i) {
                    const uint16_t c = samples[j][i][x];
                    red += uint32_t(c >> 11) & 31;
                    green += uint32_t(c >> 5) & 63;
                    blue += uint32_t(c) & 31;
                }
            const uint32_t count = uint32_t(n * n);
            red = (red + count / 2) / count;
            green = (green + count / 2) / count;
            blue = (blue + count / 2) / count;
            row[x] = uint16_t(red << 11 | green << 5 | blue);
        }
    }
}

}  // namespace reference
