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
#include <cfloat>
#include <cmath>
#include <cstring>

#include "plugin/numeric.h"
#include "plugin/state.h"
#include "view/view.h"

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

template <bool Fast>
void floorRowWrapped(uint16_t* out, const Row& q, const Texture& map) {
    double X = q.x0, Y = q.y0;
    const int32_t w = map.width, h = map.height;
    if constexpr (Fast) {
        if (std::fabs(q.dX) < w - 1 && std::fabs(q.dY) < h - 1) {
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

void drawSky(const ScreenCanvas& canvas, int32_t rows) {
    const ViewSettings& v = viewSettings;
    const HostImage* bg = host::image(backgroundImage);
    const bool usable = bg != nullptr && bg->pixels != nullptr && bg->width > 0 && bg->width == v.backgroundWidth;
    const int64_t off = usable ? toInt64(double(v.backgroundPixelsPerDegree) * double(v.angle)) : 0;
    for (int32_t r = 0; r < rows; ++r) {
        uint16_t* out = rowAddress(canvas, r);
        if (!usable || r >= bg->height) {
            std::memset(out, 0, sizeof(uint16_t) * kScreenWidth);
            continue;
        }
        const uint8_t* src = bg->pixels + int64_t(r) * bg->width;
        int64_t u = off % bg->width;
        if (u < 0) u += bg->width;
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            out[x] = bg->colours[src[u]];
            if (++u == bg->width) u = 0;
        }
    }
}

}  // namespace

FloorRow floorRowQuantities(int32_t r, float sine, float cosine, bool wrapping) {
    const ViewSettings& v = viewSettings;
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
    q.x0 = ((double(cosine) * ahead) + double(v.cameraX)) + (q.dX * -160.0);
    q.y0 = (((double(sine) * ahead) + double(v.cameraY)) + (-160.0 * q.dY)) - 6.0;
    return q;
}

void drawFloor(float sine, float cosine) {
    updateCamera();
    const ViewSettings& v = viewSettings;
    const ScreenCanvas* canvas = host::screenCanvas();
    const HostImage* tex = host::image(mapTextureImage);
    const int32_t w = mapTexture.widthPixels, h = mapTexture.heightPixels;
    if (canvas == nullptr || canvas->row0 == nullptr) return;
    if (tex == nullptr || tex->pixels == nullptr || w <= 0 || h <= 0 || tex->width != w || tex->height != h) return;
    const Texture map{tex->pixels, tex->colours, w, h};

    const HostImage* bt = v.wrapping ? nullptr : host::image(boundaryTexture);
    const Texture boundaryTile = bt != nullptr ? Texture{bt->pixels, bt->colours, bt->width, bt->height} : Texture{};
    const bool boundaryUsable = bt != nullptr && bt->pixels != nullptr && bt->width == 16 && bt->height == 16;

    const int32_t horizon = v.horizonRow;
    if (v.usingBackground && horizon > 0) drawSky(*canvas, horizon < kScreenHeight ? horizon : kScreenHeight);
    if (horizon > kScreenHeight - 1) return;

    for (int32_t r = horizon < 0 ? 0 : horizon; r < kScreenHeight; ++r) {
        const Row q = floorRowQuantities(r, sine, cosine, v.wrapping);
        uint16_t* out = rowAddress(*canvas, r);
        const bool fast = rowIsFast(q);
        if (v.wrapping) {
            fast ? floorRowWrapped<true>(out, q, map) : floorRowWrapped<false>(out, q, map);
        } else {
            const Texture* boundary = boundaryUsable ? &boundaryTile : nullptr;
            fast ? floorRowClamped<true>(out, q, map, boundary) : floorRowClamped<false>(out, q, map, boundary);
        }
    }
}

}  // namespace quillory
