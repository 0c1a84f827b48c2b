// The floor's row loops: one row of 320 pixels at a time, with and without
// wrapping and with wrapping along one axis; the fast loops with integer floors, the guarded ones checking
// every conversion (floor.h says which rows take which).
#include <cmath>

#include "core/numeric.h"
#include "view/floor/floor.h"

namespace quillory::floorpass {

namespace {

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
void floorRowClamped(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary) {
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

    Wrap(double start, int32_t m) : base(wrapBase(start, m)), period(m) {}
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

template <bool Fast>
void floorRowWrapped(uint16_t* out, const FloorRow& q, const Texture& map) {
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

// Wrapping along one axis only. The row is worked out as a wrapped row is
// (steps and running position in double, never rounded); along the axis that
// repeats the texel is floor(P) mod size, as in a wrapped row; along the
// other a position outside [0, size) shows the boundary tile at
// (floor(X) & 15, floor(Y) & 15), as in a clamped row, from the unwrapped
// position on both axes (the map's sizes are whole tiles, so on the repeating
// axis that is also the wrapped position's). `Columns`: the columns repeat.
template <bool Fast, bool Columns>
void floorRowOneAxis(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary) {
    double X = q.x0, Y = q.y0;
    const int32_t w = map.width, h = map.height;
    const int32_t period = Columns ? w : h;
    const double step = Columns ? q.dX : q.dY;
    // The repeating coordinate of a fast row: by a running multiple of the
    // period while the steps are shorter than it, else by a remainder each pixel.
    const bool running = Fast && std::fabs(step) < period - 1;
    Wrap wrap(Fast && running ? (Columns ? X : Y) : 0.0, period);
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const double along = Columns ? X : Y;  // the repeating coordinate
        const double across = Columns ? Y : X;  // the other
        int32_t repeated;
        if constexpr (Fast) {
            if (running) {
                repeated = wrap(along);
            } else {
                repeated = fastFloor(along) % period;
                if (repeated < 0) repeated += period;
            }
        } else {
            repeated = floorMod(along, period);
        }
        uint16_t colour = 0;
        if (across >= 0 && across < double(Columns ? h : w)) {
            const int32_t u = Columns ? repeated : int32_t(X), v = Columns ? int32_t(Y) : repeated;
            colour = map.colours[map.pixels[int64_t(v) * w + u]];
        } else if (boundary != nullptr) {
            const int32_t u = Fast ? (fastFloor(X) & 15) : floorMod(X, 16);
            const int32_t v = Fast ? (fastFloor(Y) & 15) : floorMod(Y, 16);
            colour = boundary->colours[boundary->pixels[v * 16 + u]];
        }
        out[x] = colour;
        X += q.dX;
        Y += q.dY;
    }
}

}  // namespace

bool rowIsFast(const FloorRow& q) {
    if (!std::isfinite(q.x0) || !std::isfinite(q.y0) || !std::isfinite(q.dX) || !std::isfinite(q.dY)) return false;
    return std::fabs(q.x0) + 321.0 * std::fabs(q.dX) < kFastLimit &&
           std::fabs(q.y0) + 321.0 * std::fabs(q.dY) < kFastLimit;
}

bool wrapStepsShort(const FloorRow& q, const Texture& map) {
    return std::fabs(q.dX) < map.width - 1 && std::fabs(q.dY) < map.height - 1;
}

int32_t wrapBase(double start, int32_t m) {
    const int32_t i = fastFloor(start);
    const int32_t r = ((i % m) + m) % m;
    return i - r;
}

void drawClampedRow(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary, bool fast) {
    fast ? floorRowClamped<true>(out, q, map, boundary) : floorRowClamped<false>(out, q, map, boundary);
}

void drawWrappedRow(uint16_t* out, const FloorRow& q, const Texture& map, bool fast) {
    fast ? floorRowWrapped<true>(out, q, map) : floorRowWrapped<false>(out, q, map);
}

void drawOneAxisRow(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary, bool columns,
                    bool fast) {
    if (columns)
        fast ? floorRowOneAxis<true, true>(out, q, map, boundary) : floorRowOneAxis<false, true>(out, q, map, boundary);
    else
        fast ? floorRowOneAxis<true, false>(out, q, map, boundary) : floorRowOneAxis<false, false>(out, q, map, boundary);
}

}  // namespace quillory::floorpass
