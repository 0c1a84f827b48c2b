// Lower-layer ids 0 to 4999: water, deep water, animated tiles and autotiles,
// put together from 8- and 16-pixel pieces of the chipset graphic.
//
// A piece is "destination offset <- source position, size". Water sources are
// relative to the column base c (0 for the first kind, 48 for the second);
// autotile sources are relative to the block origin (X, Y). Pieces are copied
// in table order with index 0 transparent, so later pieces cover earlier ones,
// onto a tile that shows index 0 where no piece paints. A tile any of whose
// pieces would reach outside the chipset graphic (as loaded) or the texture
// is not painted at all.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "host/masked_copy.h"
#include "maptexture/maptexture.h"

namespace quillory {

namespace {

// In the tables, sources are relative to the origin of the table they are in.
using Piece = TilePiece;

enum Corner { TopLeft, TopRight, BottomRight, BottomLeft };

// ---- water (relative to column base c; the base tile is absolute) ----
constexpr Piece kWaterBase = {0, 0, 0, 64, 16, 16};
constexpr Piece kWaterCorners[4] = {
    {0, 0, 0, 48, 8, 8},   // top left
    {8, 0, 8, 48, 8, 8},   // top right
    {8, 8, 8, 56, 8, 8},   // bottom right
    {0, 8, 0, 56, 8, 8},   // bottom left
};
struct Edge {
    Piece piece;
    Corner bit0, bit1;
};
constexpr Edge kWaterEdges[4] = {
    {{0, 0, 0, 16, 8, 16}, TopRight, BottomRight},
    {{0, 0, 0, 32, 16, 8}, BottomRight, BottomLeft},
    {{8, 0, 8, 16, 8, 16}, BottomLeft, TopLeft},
    {{0, 8, 0, 40, 16, 8}, TopLeft, TopRight},
};

// Shapes 32 to 46: up to three pieces, then optionally one corner.
struct Shape {
    uint8_t count;
    Piece pieces[3];
    int8_t corner;     // -1: none
};
constexpr Shape kWaterShapes[15] = {
    /*32*/ {1, {{0, 0, 0, 16, 16, 16}}, -1},
    /*33*/ {1, {{0, 0, 0, 32, 16, 16}}, -1},
    /*34*/ {3, {{0, 0, 0, 0, 8, 8}, {0, 8, 0, 24, 8, 8}, {8, 0, 8, 32, 8, 8}}, -1},
    /*35*/ {3, {{0, 0, 0, 0, 8, 8}, {0, 8, 0, 24, 8, 8}, {8, 0, 8, 32, 8, 8}}, BottomRight},
    /*36*/ {3, {{8, 0, 8, 0, 8, 8}, {8, 8, 8, 24, 8, 8}, {0, 0, 0, 32, 8, 8}}, -1},
    /*37*/ {3, {{8, 0, 8, 0, 8, 8}, {8, 8, 8, 24, 8, 8}, {0, 0, 0, 32, 8, 8}}, BottomLeft},
    /*38*/ {3, {{8, 8, 8, 8, 8, 8}, {8, 0, 8, 16, 8, 8}, {0, 8, 0, 40, 8, 8}}, -1},
    /*39*/ {3, {{8, 8, 8, 8, 8, 8}, {8, 0, 8, 16, 8, 8}, {0, 8, 0, 40, 8, 8}}, TopLeft},
    /*40*/ {3, {{0, 8, 0, 8, 8, 8}, {0, 0, 0, 16, 8, 8}, {8, 8, 8, 40, 8, 8}}, -1},
    /*41*/ {3, {{0, 8, 0, 8, 8, 8}, {0, 0, 0, 16, 8, 8}, {8, 8, 8, 40, 8, 8}}, TopRight},
    /*42*/ {2, {{0, 0, 0, 0, 16, 8}, {0, 8, 0, 24, 16, 8}}, -1},
    /*43*/ {2, {{0, 0, 0, 0, 8, 16}, {8, 0, 8, 32, 8, 16}}, -1},
    /*44*/ {2, {{0, 8, 0, 8, 16, 8}, {0, 0, 0, 16, 16, 8}}, -1},
    /*45*/ {2, {{8, 0, 8, 0, 8, 16}, {0, 0, 0, 32, 8, 16}}, -1},
    /*46*/ {1, {{0, 0, 0, 0, 16, 16}}, -1},
};

// ---- autotiles (relative to the block origin X, Y) ----
constexpr Piece kAutoBase = {0, 0, 16, 32, 16, 16};
constexpr Piece kAutoCorners[4] = {
    {0, 0, 32, 0, 8, 8},   // top left
    {8, 0, 40, 0, 8, 8},   // top right
    {8, 8, 40, 8, 8, 8},   // bottom right
    {0, 8, 32, 8, 8, 8},   // bottom left
};
constexpr Edge kAutoEdges[4] = {
    {{0, 0, 0, 32, 8, 16}, TopRight, BottomRight},
    {{0, 0, 16, 16, 16, 8}, BottomRight, BottomLeft},
    {{8, 0, 40, 32, 8, 16}, BottomLeft, TopLeft},
    {{0, 8, 16, 56, 16, 8}, TopLeft, TopRight},
};
constexpr Shape kAutoShapes[15] = {
    /*32*/ {2, {{0, 0, 0, 32, 8, 16}, {8, 0, 40, 32, 8, 16}}, -1},
    /*33*/ {2, {{0, 0, 16, 16, 16, 8}, {0, 8, 16, 56, 16, 8}}, -1},
    /*34*/ {1, {{0, 0, 0, 16, 16, 16}}, -1},
    /*35*/ {1, {{0, 0, 0, 16, 16, 16}}, BottomRight},
    /*36*/ {1, {{0, 0, 32, 16, 16, 16}}, -1},
    /*37*/ {1, {{0, 0, 32, 16, 16, 16}}, BottomLeft},
    /*38*/ {1, {{0, 0, 32, 48, 16, 16}}, -1},
    /*39*/ {1, {{0, 0, 32, 48, 16, 16}}, TopLeft},
    /*40*/ {1, {{0, 0, 0, 48, 16, 16}}, -1},
    /*41*/ {1, {{0, 0, 0, 48, 16, 16}}, TopRight},
    /*42*/ {3, {{0, 0, 0, 0, 16, 8}, {0, 8, 0, 40, 8, 8}, {8, 8, 40, 40, 8, 8}}, -1},
    /*43*/ {3, {{0, 0, 0, 0, 8, 16}, {8, 0, 24, 16, 8, 8}, {8, 8, 24, 56, 8, 8}}, -1},
    /*44*/ {3, {{0, 8, 0, 8, 16, 8}, {0, 0, 0, 32, 8, 8}, {8, 0, 40, 32, 8, 8}}, -1},
    /*45*/ {3, {{8, 0, 8, 0, 8, 16}, {0, 0, 16, 16, 8, 8}, {0, 8, 16, 56, 8, 8}}, -1},
    /*46*/ {1, {{0, 0, 0, 0, 16, 16}}, -1},
};

constexpr void add(TilePieces& t, const Piece& p, int ox, int oy) {
    t.list[size_t(t.count++)] = Piece{p.dx, p.dy, int16_t(p.sx + ox), int16_t(p.sy + oy), p.w, p.h};
}

// Corners by bits 0..3, an edge with two corner bits, or a shape from the table.
constexpr void addCornerBits(TilePieces& t, const Piece (&corners)[4], int bits, int ox, int oy) {
    for (int bit = 0; bit < 4; ++bit)
        if (bits & (1 << bit)) add(t, corners[bit], ox, oy);
}
constexpr void addEdge(TilePieces& t, const Edge (&edges)[4], const Piece (&corners)[4], int pattern, int ox, int oy) {
    const Edge& edge = edges[(pattern / 4) % 4];
    add(t, edge.piece, ox, oy);
    if (pattern & 1) add(t, corners[edge.bit0], ox, oy);
    if (pattern & 2) add(t, corners[edge.bit1], ox, oy);
}
constexpr void addShape(TilePieces& t, const Shape& shape, const Piece (&corners)[4], int ox, int oy) {
    for (int i = 0; i < shape.count; ++i) add(t, shape.pieces[i], ox, oy);
    if (shape.corner >= 0) add(t, corners[shape.corner], ox, oy);
}

constexpr TilePieces waterPieces(int id) {
    TilePieces t;
    const int c = id < 1000 ? 0 : 48;
    const int b = id % 1000;
    const int q = b % 64;
    add(t, kWaterBase, 0, 0);
    if (q <= 15) {
        addCornerBits(t, kWaterCorners, q, c, 0);
    } else if (q <= 31 || q >= 48) {
        addEdge(t, kWaterEdges, kWaterCorners, q, c, 0);
    } else if (b >= 32 && b <= 46) {
        addShape(t, kWaterShapes[b - 32], kWaterCorners, c, 0);
    }
    return t;
}

constexpr TilePieces autotilePieces(int id) {
    TilePieces t;
    const int k = (id - 4000) / 50;
    const int p = id % 50;
    const int x = 48 * (k % 2) + (id >= 4200 ? 96 : 0);
    const int y = 64 * ((2 + (id - 4000) / 100) % 4);
    add(t, kAutoBase, x, y);
    if (p <= 15) {
        addCornerBits(t, kAutoCorners, p, x, y);
    } else if (p <= 31 || p >= 48) {
        addEdge(t, kAutoEdges, kAutoCorners, p, x, y);
    } else if (p <= 46) {
        addShape(t, kAutoShapes[p - 32], kAutoCorners, x, y);
    }
    return t;
}

// The pieces of lower-layer id 0..4999 (none for other ids).
constexpr TilePieces piecesOf(int32_t id) {
    if (id < 0 || id > 4999) return {};
    if (id < 2000) return waterPieces(id);
    TilePieces t;
    if (id < 3000) {
        add(t, Piece{0, 0, 0, 112, 16, 16}, 0, 0);                             // deep water
    } else if (id < 4000) {
        add(t, Piece{0, 0, 0, 64, 16, 16}, 48 + 16 * ((id - 3000) / 50), 0);  // animated tile
    } else {
        t = autotilePieces(id);
    }
    return t;
}

// ---- painting ----
//
// Every piece lies on the tile's 8 x 8 quarters (offsets and sizes are
// multiples of 8), and the first piece of every kind is the whole tile. So
// each quarter is a stack of 8 x 8 source blocks: the first copied as it is
// (with its see-through texels, which is what clearing the tile and copying
// it without them gives), each later one over it without index 0.
//
// The ids of one kind and pattern differ only by where their pieces sit in
// the chipset: a plan holds the stacks of one pattern, relative to a shift
// the id gives, and the rectangle around all its pieces, so that a tile is
// checked against the chipset once. A tile is painted a half (two quarters
// side by side) at a time, both quarters' stacks as deep as the deeper one:
// the shorter repeats its top block, which changes nothing (a block laid
// over itself without index 0 leaves every texel as it was).
constexpr int kStack = 4;
struct Plan {
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // around every piece
    uint8_t depth[2] = {};                              // of the top half's stacks, of the bottom half's
    // Blocks per quarter (top left, top right, bottom left, bottom right), bottom first.
    int16_t sx[4][kStack] = {}, sy[4][kStack] = {};
};

constexpr Plan planOf(int32_t id, int32_t shiftX, int32_t shiftY) {
    const TilePieces t = piecesOf(id);
    Plan plan;
    if (t.count == 0 || t.list[0].dx != 0 || t.list[0].dy != 0 || t.list[0].w != 16 || t.list[0].h != 16)
        throw "the first piece is not the whole tile";
    plan.left = plan.top = INT16_MAX;
    plan.right = plan.bottom = INT16_MIN;
    int depth[4] = {};
    for (int i = 0; i < t.count; ++i) {
        const Piece& p = t.list[size_t(i)];
        const int sx = p.sx - shiftX, sy = p.sy - shiftY;
        plan.left = int16_t(std::min(int(plan.left), sx));
        plan.top = int16_t(std::min(int(plan.top), sy));
        plan.right = int16_t(std::max(int(plan.right), sx + p.w));
        plan.bottom = int16_t(std::max(int(plan.bottom), sy + p.h));
        if (p.dx % 8 != 0 || p.dy % 8 != 0 || p.w % 8 != 0 || p.h % 8 != 0) throw "a piece off the quarters";
        for (int qy = p.dy / 8; qy < (p.dy + p.h) / 8; ++qy)
            for (int qx = p.dx / 8; qx < (p.dx + p.w) / 8; ++qx) {
                const int q = 2 * qy + qx;
                if (depth[q] == kStack) throw "a quarter of more than four blocks";
                if (sx + 8 * qx - p.dx < 0 || sy + 8 * qy - p.dy < 0) throw "a block left of or above the shift";
                plan.sx[q][depth[q]] = int16_t(sx + 8 * qx - p.dx);
                plan.sy[q][depth[q]] = int16_t(sy + 8 * qy - p.dy);
                ++depth[q];
            }
    }
    // The first piece is the whole tile: each half's bottom blocks are one
    // 16-texel row after another.
    for (int half = 0; half < 2; ++half)
        if (plan.sx[2 * half + 1][0] != plan.sx[2 * half][0] + 8 || plan.sy[2 * half + 1][0] != plan.sy[2 * half][0])
            throw "a half whose bottom blocks are not side by side";
    plan.depth[0] = uint8_t(std::max(depth[0], depth[1]));
    plan.depth[1] = uint8_t(std::max(depth[2], depth[3]));
    for (int q = 0; q < 4; ++q)
        for (int k = depth[q]; k < kStack; ++k) {
            plan.sx[q][k] = plan.sx[q][k - 1];
            plan.sy[q][k] = plan.sy[q][k - 1];
        }
    return plan;
}

#if defined(__SSE2__)
// A row of a half of the tile: 8 texels of the left quarter's block, 8 of the right's.
inline __m128i halfRow(const uint8_t* left, const uint8_t* right) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(left)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(right)));
}
#endif
// Rows 0 to 7 of half `half` (0 top, 1 bottom) of a tile at `to`, from the
// plan's stacks of that half's two quarters, `depth` blocks of each, whose
// positions are relative to `origin` in a chipset of rows fromStride apart
// (the bottom blocks side by side, read as one).
template <int depth>
void paintHalf(uint8_t* to, int64_t toStride, const Plan& plan, int half, const uint8_t* origin, int64_t fromStride) {
    const uint8_t* l[depth];
    const uint8_t* r[depth];
    for (int k = 0; k < depth; ++k) {
        l[k] = origin + plan.sy[2 * half][k] * fromStride + plan.sx[2 * half][k];
        r[k] = origin + plan.sy[2 * half + 1][k] * fromStride + plan.sx[2 * half + 1][k];
    }
    for (int64_t i = 0; i < 8; ++i, to += toStride) {
        const int64_t at = i * fromStride;
#if defined(__SSE2__)
        __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(l[0] + at));
        for (int k = 1; k < depth; ++k) {
            // The block's texel where it is not index 0, else the one under it.
            const __m128i over = halfRow(l[k] + at, r[k] + at);
            row = _mm_or_si128(over, _mm_and_si128(_mm_cmpeq_epi8(over, _mm_setzero_si128()), row));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), row);
#else
        std::memcpy(to, l[0] + at, 16);
        for (int k = 1; k < depth; ++k)
            for (int j = 0; j < 8; ++j) {
                if (l[k][at + j] != 0) to[j] = l[k][at + j];
                if (r[k][at + j] != 0) to[8 + j] = r[k][at + j];
            }
#endif
    }
}

void paintHalf(uint8_t* to, int64_t toStride, const Plan& plan, int half, const uint8_t* origin, int64_t fromStride) {
    switch (plan.depth[half]) {
        case 1: return paintHalf<1>(to, toStride, plan, half, origin, fromStride);
        case 2: return paintHalf<2>(to, toStride, plan, half, origin, fromStride);
        case 3: return paintHalf<3>(to, toStride, plan, half, origin, fromStride);
        default: return paintHalf<4>(to, toStride, plan, half, origin, fromStride);
    }
}

// Water patterns by b = id mod 1000: q = b mod 64 gives the pattern, except
// that q 32 to 47 is a shape only for b 32 to 46 and else the base alone
// (pattern 47, whose b is 47).
constexpr int waterPattern(int32_t id) {
    const int b = id % 1000, q = b % 64;
    return q >= 32 && q <= 47 && (b < 32 || b > 46) ? 47 : q;
}
constexpr int kWaterPlans = 2 * 64, kDeepPlan = kWaterPlans, kAnimatedPlan = kDeepPlan + 1,
              kAutoPlans = kAnimatedPlan + 1, kPlans = kAutoPlans + 50;
// Autotile id 4000 + p: block k = 0 at (0, 128).
constexpr std::array<Plan, kPlans> kPlanTable = [] {
    std::array<Plan, kPlans> plans{};
    for (int kind = 0; kind < 2; ++kind)
        for (int pattern = 0; pattern < 64; ++pattern) plans[size_t(64 * kind + pattern)] = planOf(1000 * kind + pattern, 0, 0);
    plans[kDeepPlan] = planOf(2000, 0, 0);
    plans[kAnimatedPlan] = planOf(3000, 48, 0);
    for (int p = 0; p < 50; ++p) plans[size_t(kAutoPlans + p)] = planOf(4000 + p, 0, 128);
    return plans;
}();

// The plan of lower-layer id 0..4999 and the shift of its pieces.
const Plan& planFor(int32_t id, int32_t& shiftX, int32_t& shiftY) {
    shiftX = shiftY = 0;
    if (id < 2000) return kPlanTable[size_t(64 * (id / 1000) + waterPattern(id))];
    if (id < 3000) return kPlanTable[kDeepPlan];
    if (id < 4000) {
        shiftX = 48 + 16 * ((id - 3000) / 50);
        return kPlanTable[kAnimatedPlan];
    }
    const int32_t k = (id - 4000) / 50;
    shiftX = 48 * (k % 2) + (id >= 4200 ? 96 : 0);
    shiftY = 64 * ((2 + (id - 4000) / 100) % 4);
    return kPlanTable[size_t(kAutoPlans + id % 50)];
}

}  // namespace

TilePieces lowerTilePieces(int32_t id) { return piecesOf(id); }

bool paintLowerTile(HostImage& texture, const HostImage& chipset, int32_t id, int32_t x, int32_t y) {
    return paintLowerTileFrame(texture, chipset, id, 0, x, y);
}

bool paintLowerTileFrame(HostImage& texture, const HostImage& chipset, int32_t id, int32_t frame, int32_t x,
                         int32_t y) {
    if (id < 0 || id > 4999 || frame < 0 || frame > 3) return false;
    int32_t shiftX = 0, shiftY = 0;
    const Plan& plan = planFor(id, shiftX, shiftY);
    // The frames of water and deep water stand side by side, 16 texels
    // apart; those of an animated tile one under the other.
    if (id < 3000) shiftX += 16 * frame;
    else if (id < 4000) shiftY += 16 * frame;
    if (!rectInside(chipset, int64_t(plan.left) + shiftX, int64_t(plan.top) + shiftY, plan.right - plan.left,
                    plan.bottom - plan.top) ||
        !rectInside(texture, x, y, 16, 16))
        return false;
    const int64_t toStride = texture.width, fromStride = chipset.width;
    // The plan's positions are right and down of the shift: the shifted
    // origin lies inside the chipset, as the rectangle does.
    const uint8_t* const origin = chipset.pixels + int64_t(shiftY) * fromStride + shiftX;
    uint8_t* const tile = texture.pixels + int64_t(y) * toStride + x;
    paintHalf(tile, toStride, plan, 0, origin, fromStride);
    paintHalf(tile + 8 * toStride, toStride, plan, 1, origin, fromStride);
    return true;
}

}  // namespace quillory
