// view/floor/floor.h: what the files of the floor pass share; internal to
// view/floor/ (the rest of the plugin sees view/view.h).
//
// With fog on (core/fog.h), row r's colours are blended toward the fog
// colour by the weight of its D: every colour table the row reads is
// replaced by a fogged one made once for that weight in the frame
// (frameScratch.floorFog), so the loops below stay plain table reads.
//
// What each pixel shows. Row r >= horizonRow shows the floor at distance
// D = zValue * textureScaleY / (r + horizonOffset); one column spans
// k = D / textureScaleX map pixels. Column x shows (X0 + x dX, Y0 + x dY),
// stepped along the row:
//   dX = -sine k, dY = k cosine
//   X0 = cosine (D - rotationalOffset) + cameraX - 160 dX
//   Y0 = sine (D - rotationalOffset) + cameraY - 160 dY - 6
// Without wrapping, dX and dY are rounded to 32-bit floats and the running
// position is rounded to a 32-bit float before each step is added; a point
// outside [0, w) x [0, h) shows the boundary tile at (floor(X) & 15,
// floor(Y) & 15). With wrapping everything stays in double and the texel is
// (floor(X) mod w, floor(Y) mod h). With wrapping along one axis only
// (set_wrapping's AXES) the row is the wrapped row's (double, unrounded): the
// repeating axis takes floor(P) mod size, and a position outside [0, size)
// along the other shows the boundary tile at (floor(X) & 15, floor(Y) & 15).
// tests/reference/floor_reference.cpp
// states the same one pixel at a time; the tests hold every path to it.
//
// When the fast loops apply and when rows fall back:
// - A row is fast when x0, y0, dX and dY are finite and every position of
//   the row stays below 2^29 in magnitude (rowIsFast): its floors are integer
//   truncations. Any other row is drawn by the guarded row loop, which
//   checks every conversion (rows.cpp).
// - The vector paths (sse2.cpp four rows at once, avx2.cpp eight; one row
//   per lane) take the fast rows, with wrapping only those
//   whose steps are shorter than the texture (wrapStepsShort). Rows that stay
//   inside the map from the first column to the last (floor.cpp's
//   InsideTest) go to groups of their own, drawn without a test per pixel;
//   in the other groups (without wrapping) the columns where every lane
//   lies inside the map (RowGroup::insideFrom, insideTo) are drawn so too.
//   Every lane does the same IEEE operations in the same order as the row
//   loop, except that without wrapping a column's floors come from its float
//   positions wherever that gives the same floors (kWholeColumns below), so
//   the pixels are the same whichever path draws them.
// - Rows fall back to the row loops of rows.cpp when the path is scalar, when
//   the map wraps along one axis only (every row of such a frame), when
//   the row is not fast or (wrapping) its steps are long, and for a whole
//   screen whose rows lie closer than two rows' width apart (the vector
//   paths write a group's rows after the pass, and overlapping rows would
//   come out in another order), and for a whole map wider or taller than
//   kVectorMapSide (the vector paths multiply a row of the map by its width
//   in 16-bit lanes).
// - The smoothed floor (smooth.cpp) puts each of its sample rows through the
//   same choice (passRow), into scratch rows that never overlap, so that only
//   the map's sides can keep it from the vector paths.
//
// The vector files are built with their own instruction-set flags
// (CMakeLists.txt) and run only after the CPU check (cpu.cpp) says the CPU
// has them. So that nothing compiled with those flags can be picked by the
// linker for code that runs everywhere, each vector file defines one
// function of external linkage, its entry below, keeps everything else in an
// unnamed namespace, and includes only the intrinsics headers and this one;
// what this header defines for them has internal linkage.
//
//   floor.cpp   drawFloor, the row quantities, the row groups, the path choice
//   rows.cpp    the row loops: fast and guarded, clamped, wrapped and wrapped one way
//   sse2.cpp    four rows at once in SSE2
//   avx2.cpp    eight rows at once in AVX2
//   (There is no AVX-512 path: it gained at most 13 % over AVX2 on the
//   benchmark's views, and the machines that run the tests cannot run it.)
//   smooth.cpp  the smoothed floor: n x n sample rows a screen row, averaged
//   cpu.cpp     which vector paths this build has and this CPU runs
//   sky.cpp     the rows above the horizon: panorama or black
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>

#include "core/frame_view.h"
#include "core/state.h"
#include "host/host.h"
#include "view/view.h"

// The vector paths exist where the compiler targets x86 with SSE2 (every
// 64-bit x86 build and the 32-bit Windows build) and knows the target
// attributes of GCC and clang.
#if defined(__SSE2__) && defined(__GNUC__)
#define QUILLORY_FLOOR_VECTOR 1
#else
#define QUILLORY_FLOOR_VECTOR 0
#endif

// The roundings to 32-bit floats are part of the result: a target that keeps
// float or double expressions in wider registers (x87) would change it.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic must be evaluated in its own type (SSE2 math)");

namespace quillory::floorpass {

struct Texture {
    const uint8_t* pixels;
    const uint16_t* colours;
    int32_t width;
    int32_t height;
};

constexpr double kFastLimit = 536870912.0;  // 2^29: positions whose floors fit in int32 with room
constexpr int32_t kVectorMapSide = 32767;   // the widest and tallest map the vector paths draw

// ---- the row loops (rows.cpp) ----

// True when the row's positions are all finite and well inside the 32-bit range.
bool rowIsFast(const FloorRow& q);
// A wrapping row whose steps are shorter than the texture, so that one
// running multiple of the size keeps each column and row in range.
bool wrapStepsShort(const FloorRow& q, const Texture& map);
// The running multiple of m below floor(start), as the wrapping loops start from.
int32_t wrapBase(double start, int32_t m);

// One row of 320 pixels; `fast` as rowIsFast says. `boundary`: the 16 x 16
// boundary tile, or null for black outside the map.
void drawClampedRow(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary, bool fast);
void drawWrappedRow(uint16_t* out, const FloorRow& q, const Texture& map, bool fast);
// Wrapping along one axis (`columns`: the columns repeat, else the rows):
// worked out as a wrapped row, the boundary tile (or black) outside the map
// along the other axis.
void drawOneAxisRow(uint16_t* out, const FloorRow& q, const Texture& map, const Texture* boundary, bool columns,
                    bool fast);

// ---- several rows at once, one per lane ----

constexpr int kMaxLanes = kMaxFloorLanes;

// The rows of one vector pass and what every lane starts from. Lanes past
// `count` repeat the last row; they are computed and never written.
struct RowGroup {
    int count = 0;
    uint16_t* out[kMaxLanes];
    double x0[kMaxLanes], y0[kMaxLanes], dX[kMaxLanes], dY[kMaxLanes];
    float fx[kMaxLanes], fy[kMaxLanes], stepX[kMaxLanes], stepY[kMaxLanes];
    int32_t baseX[kMaxLanes] = {}, baseY[kMaxLanes] = {};  // wrapping: the running multiples of w and h
    // Rows that leave the map, without wrapping: columns [insideFrom,
    // insideTo) lie inside it on every lane (no test there); empty when none.
    int32_t insideFrom = 0, insideTo = 0;
    // Each lane's colour tables: the map texture's screen colour per palette
    // entry, the boundary tile's per texel (the fogged ones of the row's
    // weight while fog is on, the plain ones otherwise).
    const uint16_t* colours[kMaxLanes] = {};
    const uint16_t* boundary[kMaxLanes] = {};
};

// The column buffer of a group (FloorColumns, in frameScratch). What the
// vector part of a pass leaves for the texel reads: for column x and lane k,
// index[x * lanes + k] is the offset of the map texel when bit k of
// inside[x] is set, of the boundary texel (0 to 255) when it is clear.
//
// The pixels of column x - kLag are read in the pass over column x, from the
// texels stored kLag columns earlier, so that the texel reads of one column
// overlap the arithmetic of the next without waiting for the stores just
// made; they go to `rows`, one buffer row per lane (a fixed offset, no row
// address loaded per pixel), copied to the screen after the pass.
using ColumnTexels = FloorColumns;

// Each vector path: the rows of a group padded to its lanes, `inside` when
// every row stays inside the map. Only for rows the rules above give it.
void drawRowsSse2(const RowGroup& g, const Texture& map, bool wrapping, bool inside, ColumnTexels& t);
void drawRowsAvx2(const RowGroup& g, const Texture& map, bool wrapping, bool inside, ColumnTexels& t);

// ---- rows through the chosen path (floor.cpp) ----

// One pass of drawFloor's rows: each row passed goes to a vector group or to
// the row loops as the rules above say, and is written to its `out` by the
// time finishPass returns (a grouped one only then).
// The colour tables one row reads: the plain ones, or the fogged ones of its weight.
struct RowColours {
    const uint16_t* map;
    const uint16_t* boundaryPalette;  // for the row loops' boundary Texture
    const uint16_t* boundaryTexel;    // for the vector paths
};
class FogTables;  // floor.cpp: the fogged tables of a pass, by weight

struct RowPass {
    FloorPath path = FloorPath::Scalar;  // never Automatic
    Texture map{};
    const Texture* boundary = nullptr;   // the boundary tile, or null for black outside the map
    bool wrapping = false;
    bool oneAxis = false;                // wrapping one way only: every row goes to the row loops
    bool wrapsColumns = false;           // with oneAxis: the columns repeat (else the rows)
    int32_t* rowLoopRows = nullptr;      // counts the rows the row loops draw, when not null
    uint16_t boundaryColours[256] = {};  // the vector paths: the boundary tile's colour per texel; black without one
    RowGroup group, insideGroup;         // rows that leave the map, rows that stay inside it
    ColumnTexels* texels = nullptr;
    RowColours plain{};                  // the tables of rows without fog
    FogTables* fog = nullptr;            // while fog is on: the tables of each row's weight (of FloorRow::distance)
    const FrameFog* frameFog = nullptr;
};
void passRow(RowPass& pass, uint16_t* out, const FloorRow& q);
void finishPass(RowPass& pass);

// Row r's perspective divisor, r + horizonOffset, and the quantities of the
// row at any divisor (whole for a screen row; a smoothed floor's sub-rows
// lie between).
double rowLine(int32_t r);
FloorRow lineRow(double line, const FrameView& frame, bool wrapping);

// ---- the smoothed floor (smooth.cpp) ----

// Rows first to 239, each pixel the mean of side x side samples (side 2 or 4).
void drawSmoothFloor(RowPass& pass, const ScreenCanvas& canvas, int32_t first, const FrameView& frame, int32_t side);

// ---- the CPU check (cpu.cpp) ----

bool buildHasSse2();
bool cpuHasAvx2();

// ---- the sky (sky.cpp) ----

// Rows 0 to rows - 1: the panorama at the view angle, black where it has no row.
void drawSky(const ScreenCanvas& canvas, int32_t rows);

namespace {

inline uint16_t* rowAddress(const ScreenCanvas& canvas, int32_t r) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(canvas.row0) + int64_t(r) * canvas.lineSize);
}

// ---- for the vector files: the floors of a column without wrapping ----

// Without wrapping, column x >= 1 of a row shows floor(X) for X = fl64(f +
// d), f the float position of column x - 1 and d the float step, and the
// float position of column x is s = fl32(f + d). Rounding is monotonic and
// every whole number up to 2^24 is a float, so where s is not whole, X lies
// in the same unit interval as s: floor(X) = floor(s). Only where s is whole
// can X lie below it. So the vector paths take a column's floors from its
// float positions, and a column with a whole one from X in double, as the
// row loop forms it. Whole positions are rare at most angles and common
// along the axes (a step of 0.5 lands on one every other column): after
// kWholeColumns such columns a group takes the rest of its columns in double.
constexpr int kWholeColumns = 8;

// ---- for the vector files: the texel reads of one column of a group ----

constexpr int32_t kLag = 8;

// The colour tables the texel reads of a group use. Without fog every lane
// reads the same two tables, held once where the loops keep them in
// registers (SharedTables); with fog each lane reads its own row's tables
// (LaneTables, g.colours and g.boundary), loaded per pixel.
struct SharedTables {
    const uint16_t* map;
    const uint16_t* boundary;

    explicit SharedTables(const RowGroup& g) : map(g.colours[0]), boundary(g.boundary[0]) {}
    const uint16_t* mapOf(int) const { return map; }
    const uint16_t* boundaryOf(int) const { return boundary; }
};

struct LaneTables {
    const RowGroup& g;

    explicit LaneTables(const RowGroup& group) : g(group) {}
    const uint16_t* mapOf(int k) const { return g.colours[k]; }
    const uint16_t* boundaryOf(int k) const { return g.boundary[k]; }
};

// True when every lane of the group reads lane 0's tables.
inline bool tablesShared(const RowGroup& g, int lanes) {
    for (int k = 1; k < lanes; ++k)
        if (g.colours[k] != g.colours[0] || g.boundary[k] != g.boundary[0]) return false;
    return true;
}

// `lanes`: the lanes of the path; `Lanes`: the rows of the group, `lanes`
// for a full one, 0 for g.count.
template <int lanes, int Lanes, class Tables>
inline void writeMapColumn(const RowGroup& g, int32_t x, ColumnTexels& t, const Texture& map, const Tables& c) {
    const int32_t* index = t.index + lanes * x;
    if constexpr (Lanes != 0) {
        // A full group reads its offsets (never negative) two lanes at a
        // time: one 64-bit load where the target has 64-bit registers.
#pragma GCC unroll 4
        for (int k = 0; k < Lanes; k += 2) {
            uint64_t pair;
            std::memcpy(&pair, index + k, sizeof pair);
            t.rows[k][x] = c.mapOf(k)[map.pixels[uint32_t(pair)]];
            t.rows[k + 1][x] = c.mapOf(k + 1)[map.pixels[uint32_t(pair >> 32)]];
        }
    } else {
        for (int k = 0; k < g.count; ++k) t.rows[k][x] = c.mapOf(k)[map.pixels[index[k]]];
    }
}

template <int lanes, int Lanes, class Tables>
inline void writeClampedColumn(const RowGroup& g, int32_t x, ColumnTexels& t, const Texture& map, const Tables& c) {
    const int n = Lanes != 0 ? Lanes : g.count;
    const unsigned rows = (1u << n) - 1, inside = t.inside[x] & rows;
    const int32_t* index = t.index + lanes * x;
    if (inside == rows) {
        writeMapColumn<lanes, Lanes>(g, x, t, map, c);
    } else if (inside == 0) {
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) t.rows[k][x] = c.boundaryOf(k)[index[k]];
    } else {
        // Both reads for every lane, then the lane's own: an outside lane
        // reads texel 0 of the map, an inside one the boundary texel of its
        // offset's low byte, so that neither read can leave its table.
#pragma GCC unroll 8
        for (int k = 0; k < n; ++k) {
            const bool in = (inside >> k) & 1;
            const uint16_t mapColour = c.mapOf(k)[map.pixels[in ? index[k] : 0]];
            const uint16_t boundaryColour = c.boundaryOf(k)[index[k] & 255];
            t.rows[k][x] = in ? mapColour : boundaryColour;
        }
    }
}

}  // namespace

}  // namespace quillory::floorpass
