// drawFloor: the rows above the horizon (panorama, black, or left alone) and
// the perspective floor below it, written straight into the screen; the row
// quantities every path starts from, the grouping of rows for the vector
// paths, and the choice of path (floor.h has the rules).
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "core/numeric.h"
#include "view/floor/floor.h"

namespace quillory {

namespace {

using floorpass::ColumnTexels;
using floorpass::RowGroup;
using floorpass::Texture;

// Whether the positions of columns a to b of the row all lie inside
// [0, w) x [0, h), with a margin wider than the float rounding of the running
// position can drift over a row. Only for rows whose positions are all finite.
// (The lesser and greater of two finite values: no NaN to order, and a zero
// of either sign compares alike below, so plain comparisons do.)
struct InsideTest {
    double marginX, marginY;

    explicit InsideTest(const FloorRow& q) {
        const auto greater = [](double a, double b) { return a < b ? b : a; };
        const double xEnd = q.x0 + double(kScreenWidth) * q.dX, yEnd = q.y0 + double(kScreenWidth) * q.dY;
        marginX = (greater(std::fabs(q.x0), std::fabs(xEnd)) + 1.0) * (321.0 * 0x1p-23);
        marginY = (greater(std::fabs(q.y0), std::fabs(yEnd)) + 1.0) * (321.0 * 0x1p-23);
    }

    // True when every position of the row lies inside the map (columns 0 to
    // 320, one past the last, as the margin was first worked out for).
    bool wholeRow(const FloorRow& q, const Texture& map) const { return columns(q, map, 0.0, double(kScreenWidth)); }

    bool columns(const FloorRow& q, const Texture& map, double a, double b) const {
        const auto lesser = [](double u, double v) { return v < u ? v : u; };
        const auto greater = [](double u, double v) { return u < v ? v : u; };
        const double xa = q.x0 + a * q.dX, xb = q.x0 + b * q.dX, ya = q.y0 + a * q.dY, yb = q.y0 + b * q.dY;
        return lesser(xa, xb) - marginX >= 0 && greater(xa, xb) + marginX < map.width &&
               lesser(ya, yb) - marginY >= 0 && greater(ya, yb) + marginY < map.height;
    }
};

// The columns [from, to) of a row that leaves the map within which every
// position lies inside it, as InsideTest checks (empty when none is found).
// The bounds are solved for, narrowed by a column on each side, and then
// checked: only the check decides.
std::pair<int32_t, int32_t> insideColumns(const FloorRow& q, const Texture& map, const InsideTest& test) {
    double lo = 0.0, hi = double(kScreenWidth - 1);
    // Columns x with margin <= p0 + x d < size - margin, narrowed into [lo, hi].
    const auto axis = [&](double p0, double d, double size, double margin) {
        const double low = margin - p0, high = size - margin - p0;
        if (d == 0.0) {
            if (!(low <= 0.0 && 0.0 < high)) hi = -1.0;
            return;
        }
        const double a = low / d, b = high / d;
        const double first = d > 0.0 ? a : b, last = d > 0.0 ? b : a;
        if (first > lo) lo = first;
        if (last < hi) hi = last;
    };
    axis(q.x0, q.dX, double(map.width), test.marginX);
    axis(q.y0, q.dY, double(map.height), test.marginY);
    if (!(lo <= hi)) return {0, 0};
    const double from = std::ceil(lo) + 1.0, last = std::floor(hi) - 1.0;  // both within [1, 318] or crossed
    if (!(from <= last) || !test.columns(q, map, from, last)) return {0, 0};
    return {int32_t(from), int32_t(last) + 1};
}

// `inside`: the row's InsideTest found it inside the map from end to end.
void addRow(RowGroup& g, uint16_t* row, const FloorRow& q, const Texture& map, bool wrapping, const InsideTest& test,
            bool inside, const floorpass::RowColours& c) {
    const int k = g.count++;
    g.out[k] = row;
    g.colours[k] = c.map;
    g.boundary[k] = c.boundaryTexel;
    g.x0[k] = q.x0;
    g.y0[k] = q.y0;
    g.dX[k] = q.dX;
    g.dY[k] = q.dY;
    g.fx[k] = float(q.x0);
    g.fy[k] = float(q.y0);
    g.stepX[k] = float(q.dX);
    g.stepY[k] = float(q.dY);
    if (wrapping) {
        g.baseX[k] = floorpass::wrapBase(q.x0, map.width);
        g.baseY[k] = floorpass::wrapBase(q.y0, map.height);
    } else if (!inside) {
        const auto [from, to] = insideColumns(q, map, test);
        g.insideFrom = k == 0 || from > g.insideFrom ? from : g.insideFrom;
        g.insideTo = k == 0 || to < g.insideTo ? to : g.insideTo;
    }
}

// Lanes past the group's rows repeat its last row.
void padGroup(RowGroup& g, int lanes) {
    for (int k = g.count; k < lanes; ++k) {
        g.out[k] = g.out[k - 1];
        g.colours[k] = g.colours[k - 1];
        g.boundary[k] = g.boundary[k - 1];
        g.x0[k] = g.x0[k - 1];
        g.y0[k] = g.y0[k - 1];
        g.dX[k] = g.dX[k - 1];
        g.dY[k] = g.dY[k - 1];
        g.fx[k] = g.fx[k - 1];
        g.fy[k] = g.fy[k - 1];
        g.stepX[k] = g.stepX[k - 1];
        g.stepY[k] = g.stepY[k - 1];
        g.baseX[k] = g.baseX[k - 1];
        g.baseY[k] = g.baseY[k - 1];
    }
}

int lanesOf(FloorPath path) {
    switch (path) {
        case FloorPath::Sse2: return 4;
        case FloorPath::Avx2: return 8;
        default: return 1;
    }
}

void drawRowGroup(FloorPath path, RowGroup& g, const Texture& map, bool wrapping, bool inside, ColumnTexels& t) {
    if (g.count == 0) return;
    padGroup(g, lanesOf(path));
#if QUILLORY_FLOOR_VECTOR
    switch (path) {
        case FloorPath::Avx2: floorpass::drawRowsAvx2(g, map, wrapping, inside, t); break;
        case FloorPath::Sse2: floorpass::drawRowsSse2(g, map, wrapping, inside, t); break;
        default: break;
    }
#else
    (void)wrapping, (void)inside, (void)t;
#endif
    g.count = 0;
}

// What floorRowQuantities says, inlined where drawFloor works out every
// row; `line` is the perspective divisor, the row plus horizonOffset.
inline FloorRow lineQuantities(double line, const FrameView& frame, bool wrapping) {
    const ViewSettings& v = viewSettings;
    const float sine = frame.sine, cosine = frame.cosine;
    const double L = line;
    const double D = (double(v.zValue) * double(v.textureScaleY)) / L;
    const double k = D / double(v.textureScaleX);
    FloorRow q;
    q.distance = D;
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

inline FloorRow rowQuantities(int32_t r, const FrameView& frame, bool wrapping) {
    return lineQuantities(floorpass::rowLine(r), frame, wrapping);
}
// ---- fog ----

constexpr uint8_t kBlackTile[256] = {};  // the texels of the black tile a fogged row shows without a boundary tile

// The tables of a fogged row: made for its weight the first time a row has
// it since the plain tables or the fog colour changed (one set per weight:
// bounded), each table only when a row needs it (the boundary tile's by palette entry for the row loops, by
// texel for the vector paths).
}  // namespace

namespace floorpass {

class FogTables {
public:
    // `outside`: rows show something outside the map (no wrapping).
    FogTables(const FrameFog& fog, const Texture& map, const Texture* boundary, const uint16_t* boundaryTexels,
              bool outside)
        : fog_(fog), map_(map), boundary_(boundary), boundaryTexels_(boundaryTexels), outside_(outside),
          t_(frameScratch.floorFog) {
        const uint8_t kind = !outside ? 0 : boundary == nullptr ? 1 : 2;
        const uint16_t none[256] = {};
        const uint16_t* palette = kind == 2 ? boundary->colours : none;
        const uint16_t* texels = kind == 2 ? boundaryTexels : none;
        const size_t bytes = 256 * sizeof(uint16_t);
        if (t_.keyed && t_.keyFog == fog.screenColour && t_.keyBoundary == kind &&
            std::memcmp(t_.keyMap, map.colours, bytes) == 0 && std::memcmp(t_.keyBoundaryPalette, palette, bytes) == 0 &&
            std::memcmp(t_.keyBoundaryTexel, texels, bytes) == 0)
            return;  // the sets made before are this frame's
        for (uint8_t& b : t_.built) b = 0;
        t_.keyed = true;
        t_.keyFog = fog.screenColour;
        t_.keyBoundary = kind;
        std::memcpy(t_.keyMap, map.colours, bytes);
        std::memcpy(t_.keyBoundaryPalette, palette, bytes);
        std::memcpy(t_.keyBoundaryTexel, texels, bytes);
    }

    RowColours forWeight(int32_t w, bool vector) {
        uint8_t& built = t_.built[w];
        if ((built & kMap) == 0) {
            built |= kMap;
            const FogScreenBlend blend(fog_.screenColour, w);
            uint16_t* m = t_.map[w];
            for (int i = 0; i < 256; ++i) m[i] = blend(map_.colours[i]);
        }
        const unsigned need = vector ? kTexel : kPalette;
        if (outside_ && (built & need) == 0) {
            built |= need;
            const FogScreenBlend blend(fog_.screenColour, w);
            uint16_t* out = vector ? t_.boundaryTexel[w] : t_.boundaryPalette[w];
            if (boundary_ == nullptr) {
                const uint16_t black = blend(0);
                for (int i = 0; i < 256; ++i) out[i] = black;
            } else if (vector) {
                for (int i = 0; i < 256; ++i) out[i] = blend(boundaryTexels_[i]);
            } else {
                for (int i = 0; i < 256; ++i) out[i] = blend(boundary_->colours[i]);
            }
        }
        return {t_.map[w], t_.boundaryPalette[w], t_.boundaryTexel[w]};
    }

private:
    static constexpr unsigned kPalette = 1, kTexel = 2, kMap = 4;
    const FrameFog& fog_;
    const Texture& map_;
    const Texture* boundary_;
    const uint16_t* boundaryTexels_;
    bool outside_;
    FloorFogTables& t_;
};

}  // namespace floorpass

namespace {

// ---- path choice ----

FloorPath widestPath() {
    if (floorpass::cpuHasAvx2()) return FloorPath::Avx2;
    return floorpass::buildHasSse2() ? FloorPath::Sse2 : FloorPath::Scalar;
}

// QUILLORY_FLOOR_PATH=scalar|sse2|avx2 names the path to use when it
// is available (for running the tests on each path).
FloorPath automaticPath() {
    if (const char* name = std::getenv("QUILLORY_FLOOR_PATH")) {
        for (FloorPath p : {FloorPath::Scalar, FloorPath::Sse2, FloorPath::Avx2})
            if (std::strcmp(name, floorPathName(p)) == 0 && floorPathAvailable(p)) return p;
    }
    return widestPath();
}

}  // namespace

const char* floorPathName(FloorPath path) {
    switch (path) {
        case FloorPath::Automatic: return "automatic";
        case FloorPath::Scalar: return "scalar";
        case FloorPath::Sse2: return "sse2";
        case FloorPath::Avx2: return "avx2";
    }
    return "?";
}

bool floorPathAvailable(FloorPath path) {
    switch (path) {
        case FloorPath::Automatic:
        case FloorPath::Scalar: return true;
        case FloorPath::Sse2: return floorpass::buildHasSse2();
        case FloorPath::Avx2: return floorpass::cpuHasAvx2();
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
    return rowQuantities(r, frame, wrapping);
}

void drawFloor(const FrameView& frame) {
    const ViewSettings& v = viewSettings;
    int32_t& rowLoopRows = frameScratch.floorRowLoopRows;
    rowLoopRows = 0;
    const ScreenCanvas* canvas = host::screenCanvas();
    const HostImage* tex = host::image(mapTexture.texture);
    const int32_t w = mapTexture.widthPixels, h = mapTexture.heightPixels;
    if (canvas == nullptr || canvas->row0 == nullptr) return;
    if (tex == nullptr || tex->pixels == nullptr || w <= 0 || h <= 0 || tex->width != w || tex->height != h) return;
    const Texture map{tex->pixels, tex->colours, w, h};

    // Wrapping along one axis only: the boundary tile lies beyond the other.
    const bool oneAxis = v.wrapping && v.wrapAxes != WrapAxes::Both;
    const bool wrapsBoth = v.wrapping && !oneAxis;
    const HostImage* bt = wrapsBoth ? nullptr : host::image(boundaryTexture);
    const Texture boundaryTile = bt != nullptr ? Texture{bt->pixels, bt->colours, bt->width, bt->height} : Texture{};
    const bool boundaryUsable = bt != nullptr && bt->pixels != nullptr && bt->width == 16 && bt->height == 16;
    const Texture* boundary = boundaryUsable ? &boundaryTile : nullptr;

    const int32_t horizon = v.horizonRow;
    if (v.usingBackground && horizon > 0)
        floorpass::drawSky(*canvas, horizon < kScreenHeight ? horizon : kScreenHeight);
    if (horizon > kScreenHeight - 1) return;
    // The rows below write colours from these tables straight into the
    // screen: they must be those of the screen's brightness now, which fades
    // and flashes change. Each is rebuilt (by the host) only after a change.
    host::matchScreenBrightness(mapTexture.texture);
    if (boundary != nullptr) host::matchScreenBrightness(boundaryTexture);

    // The vector paths interleave rows, which needs rows that do not overlap
    // (the smoothed floor's sample rows never do), and find texel offsets by
    // 16-bit multiplies.
    const int32_t side = floorSampleSide(v.floorSamples);
    const bool rowsApart =
        side > 1 || canvas->lineSize >= 2 * kScreenWidth || canvas->lineSize <= -2 * kScreenWidth;
    const bool vectorSides = w <= floorpass::kVectorMapSide && h <= floorpass::kVectorMapSide;
    floorpass::RowPass pass;
    pass.path = rowsApart && vectorSides && !oneAxis ? floorPath() : FloorPath::Scalar;
    pass.map = map;
    pass.boundary = boundary;
    pass.wrapping = v.wrapping;
    pass.oneAxis = oneAxis;
    pass.wrapsColumns = v.wrapAxes == WrapAxes::Horizontal;
    pass.rowLoopRows = &rowLoopRows;
    pass.texels = &frameScratch.floorColumns;
    if (lanesOf(pass.path) > 1 && boundary != nullptr)
        for (int i = 0; i < 256; ++i) pass.boundaryColours[i] = boundary->colours[boundary->pixels[i]];
    pass.plain = {map.colours, boundary != nullptr ? boundary->colours : nullptr, pass.boundaryColours};
    // Fog: each row's tables by the weight of its distance. Outside the map
    // without a boundary tile the row shows black, fogged as any colour.
    std::optional<floorpass::FogTables> fogTables;
    if (frame.fog.on) {
        fogTables.emplace(frame.fog, pass.map, boundary, pass.boundaryColours, !wrapsBoth);
        pass.fog = &*fogTables;
        pass.frameFog = &frame.fog;
    }

    const int32_t first = horizon < 0 ? 0 : horizon;
    if (side > 1) {
        floorpass::drawSmoothFloor(pass, *canvas, first, frame, side);
        return;
    }
    // Every row's quantities first, in a loop of their own: the divisions of
    // one row do not wait on the drawing of the last.
    FloorRow rows[kScreenHeight];
    for (int32_t r = first; r < kScreenHeight; ++r) rows[r] = rowQuantities(r, frame, v.wrapping);
    for (int32_t r = first; r < kScreenHeight; ++r) floorpass::passRow(pass, floorpass::rowAddress(*canvas, r), rows[r]);
    floorpass::finishPass(pass);
}

namespace floorpass {

double rowLine(int32_t r) { return double(int64_t(r) + int64_t(viewSettings.horizonOffset)); }

FloorRow lineRow(double line, const FrameView& frame, bool wrapping) { return lineQuantities(line, frame, wrapping); }

void passRow(RowPass& p, uint16_t* out, const FloorRow& q) {
    const int lanes = lanesOf(p.path);
    const bool fast = rowIsFast(q);
    const bool vector = lanes > 1 && fast && (!p.wrapping || wrapStepsShort(q, p.map));
    const int32_t weight = p.fog != nullptr ? fogWeight(q.distance, *p.frameFog) : 0;
    const RowColours c = weight != 0 ? p.fog->forWeight(weight, vector) : p.plain;
    if (vector) {
        const InsideTest test(q);
        const bool inside = test.wholeRow(q, p.map);
        RowGroup& g = inside ? p.insideGroup : p.group;
        addRow(g, out, q, p.map, p.wrapping, test, inside, c);
        if (g.count == lanes) drawRowGroup(p.path, g, p.map, p.wrapping, inside, *p.texels);
        return;
    }
    if (p.rowLoopRows != nullptr) ++*p.rowLoopRows;
    // A fogged row reads its weight's tables; without a boundary tile, a tile
    // of black fogged, read through its own texels.
    const Texture map = weight != 0 ? Texture{p.map.pixels, c.map, p.map.width, p.map.height} : p.map;
    const Texture fogBoundary{p.boundary != nullptr ? p.boundary->pixels : kBlackTile, c.boundaryPalette, 16, 16};
    const Texture* boundary = weight != 0 ? &fogBoundary : p.boundary;
    if (p.oneAxis) {
        drawOneAxisRow(out, q, map, boundary, p.wrapsColumns, fast);
    } else if (p.wrapping) {
        drawWrappedRow(out, q, map, fast);
    } else {
        drawClampedRow(out, q, map, boundary, fast);
    }
}

void finishPass(RowPass& p) {
    drawRowGroup(p.path, p.group, p.map, p.wrapping, false, *p.texels);
    drawRowGroup(p.path, p.insideGroup, p.map, p.wrapping, true, *p.texels);
}

}  // namespace floorpass

int32_t floorSampleSide(int32_t setting) { return setting == 2 || setting == 4 ? setting : 1; }

}  // namespace quillory
