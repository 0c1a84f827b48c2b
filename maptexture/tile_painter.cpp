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

void add(TilePieces& t, const Piece& p, int ox, int oy) {
    t.list[size_t(t.count++)] = Piece{p.dx, p.dy, int16_t(p.sx + ox), int16_t(p.sy + oy), p.w, p.h};
}

// Corners by bits 0..3, an edge with two corner bits, or a shape from the table.
void addCornerBits(TilePieces& t, const Piece (&corners)[4], int bits, int ox, int oy) {
    for (int bit = 0; bit < 4; ++bit)
        if (bits & (1 << bit)) add(t, corners[bit], ox, oy);
}
void addEdge(TilePieces& t, const Edge (&edges)[4], const Piece (&corners)[4], int pattern, int ox, int oy) {
    const Edge& edge = edges[(pattern / 4) % 4];
    add(t, edge.piece, ox, oy);
    if (pattern & 1) add(t, corners[edge.bit0], ox, oy);
    if (pattern & 2) add(t, corners[edge.bit1], ox, oy);
}
void addShape(TilePieces& t, const Shape& shape, const Piece (&corners)[4], int ox, int oy) {
    for (int i = 0; i < shape.count; ++i) add(t, shape.pieces[i], ox, oy);
    if (shape.corner >= 0) add(t, corners[shape.corner], ox, oy);
}

TilePieces waterPieces(int id) {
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

TilePieces autotilePieces(int id) {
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

// n bytes of a piece's row over the tile's, index 0 left out.
template <int n>
void overlay(uint8_t* __restrict to, const uint8_t* __restrict from) {
    for (int j = 0; j < n; ++j) to[j] = from[j] != 0 ? from[j] : to[j];
}

}  // namespace

TilePieces lowerTilePieces(int32_t id) {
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

bool paintLowerTile(HostImage& texture, const HostImage& chipset, int32_t id, int32_t x, int32_t y) {
    if (id < 0 || id > 4999) return false;
    const TilePieces t = lowerTilePieces(id);
    // Every piece lies inside an image when the rectangle around them all does.
    int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    int64_t toLeft = INT64_MAX, toTop = INT64_MAX, toRight = INT64_MIN, toBottom = INT64_MIN;
    for (int i = 0; i < t.count; ++i) {
        const Piece& p = t.list[size_t(i)];
        left = std::min<int64_t>(left, p.sx);
        top = std::min<int64_t>(top, p.sy);
        right = std::max<int64_t>(right, p.sx + p.w);
        bottom = std::max<int64_t>(bottom, p.sy + p.h);
        toLeft = std::min<int64_t>(toLeft, int64_t(x) + p.dx);
        toTop = std::min<int64_t>(toTop, int64_t(y) + p.dy);
        toRight = std::max<int64_t>(toRight, int64_t(x) + p.dx + p.w);
        toBottom = std::max<int64_t>(toBottom, int64_t(y) + p.dy + p.h);
    }
    if (t.count == 0 || !rectInside(chipset, left, top, right - left, bottom - top) ||
        !rectInside(texture, toLeft, toTop, toRight - toLeft, toBottom - toTop))
        return false;
    // The first piece of every kind is the whole tile: copied with its
    // see-through texels, it writes what clearing the tile and copying it
    // without them writes. The later pieces (8 or 16 texels wide) leave
    // index 0 out.
    const int64_t toStride = texture.width, fromStride = chipset.width;
    uint8_t* const tile = texture.pixels + int64_t(y) * toStride + x;
    for (int i = 0; i < t.count; ++i) {
        const Piece& p = t.list[size_t(i)];
        const uint8_t* from = chipset.pixels + int64_t(p.sy) * fromStride + p.sx;
        uint8_t* to = tile + int64_t(p.dy) * toStride + p.dx;
        if (i == 0 && p.dx == 0 && p.dy == 0 && p.w == 16 && p.h == 16) {
            for (int r = 0; r < 16; ++r, from += fromStride, to += toStride) std::memcpy(to, from, 16);
            continue;
        }
        if (i == 0)
            for (int r = 0; r < 16; ++r) std::memset(tile + r * toStride, 0, 16);
        if (p.w == 16) {
            for (int r = 0; r < p.h; ++r, from += fromStride, to += toStride) overlay<16>(to, from);
        } else {
            for (int r = 0; r < p.h; ++r, from += fromStride, to += toStride) overlay<8>(to, from);
        }
    }
    return true;
}

}  // namespace quillory
