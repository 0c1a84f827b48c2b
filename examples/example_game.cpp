// The example game, made entirely by this code: a chipset in the runtime's
// layout (480 x 256, 8-bit paletted, index 0 transparent), a charset
// (288 x 256), a 360-degree panorama, a rotating sheet, a map file and a
// database in the runtime's formats.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>

#include "examples/example_game.h"
#include "standin/encoding.h"
#include "standin/lcf.h"
#include "standin/standin.h"

namespace examples {

namespace {

namespace fs = std::filesystem;

// Event command codes and the page trigger the set-up uses.
constexpr int32_t kConditionalBranch = 12010, kEndOfBlock = 10, kBranchEnd = 22011;
constexpr int32_t kParallelProcess = 4;

constexpr std::string_view kSetupComments[] = {
    "@set_mode7_picture_id 1",
    "@load_map_to_texture",
    "@set_boundary_texture 9, 8",
    "@set_background \"Panorama/Sky.png\"",
    "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5",
    "@init_mode7 true",
    "@is_mode7_rendering 1",
};

// Map 2, the same meadow, with the view's newer words: pines that stand up,
// water that moves, a pale fog far off, a walker drawn from a sheet of eight
// facings, and a camera that swings round on arrival.
constexpr std::string_view kTourComments[] = {
    "@set_mode7_picture_id 1",
    "@load_map_to_texture",
    "@set_boundary_texture 9, 8",
    "@set_background \"Panorama/Sky.png\"",
    "@set_sky_turn true",
    "@set_upright_tiles 7",
    "@set_tile_animation true",
    "@set_fog true, 110, 310, 200, 215, 235",
    "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5",
    "@add_sprite walker, \"Picture/Walker.png\", 24, 32, 3, 8, 2",
    "@glide rotate_to, 315, 12, smooth, 2",
    "@init_mode7 true",
    "@is_mode7_rendering 1",
};

// ---- palette ----
enum : uint8_t {
    Clear = 0,
    Grass = 1,       // 1..4
    Water = 8,       // 8..11
    Water2 = 12,     // 12..15 (the second water kind)
    Deep = 16,       // 16..17
    Sand = 20,       // 20..22
    Dirt = 24,       // 24..27
    Stone = 28,      // 28..31
    Leaf = 32,       // 32..35
    Bark = 36,       // 36..37
    Petal = 40,      // 40..43
    Skin = 48,
    Hair = 49,
    Eye = 50,
    Cloth = 52,      // 52..59, one per character
    Boot = 60,
    Sky = 64,        // 64..127 gradient
    Rock = 128,      // 128..131
    Snow = 132,
    Hill = 136,      // 136..139
    Sun = 140,
    Gold = 144,
    Mark = 145,
    Face = 148,      // 148..155, obelisk faces
    Wood = 160,      // 160..161
};

std::array<uint32_t, 256> palette() {
    std::array<uint32_t, 256> p{};
    auto set = [&](int i, int r, int g, int b) { p[size_t(i)] = uint32_t(r << 16 | g << 8 | b); };
    set(Clear, 255, 0, 255);
    const int grass[4][3] = {{76, 150, 60}, {88, 164, 66}, {68, 138, 54}, {96, 172, 76}};
    for (int i = 0; i < 4; ++i) set(Grass + i, grass[i][0], grass[i][1], grass[i][2]);
    for (int i = 0; i < 4; ++i) set(Water + i, 40 + 8 * i, 100 + 10 * i, 200 + 12 * i);
    for (int i = 0; i < 4; ++i) set(Water2 + i, 30 + 6 * i, 140 + 10 * i, 170 + 10 * i);
    set(Deep, 20, 40, 120);
    set(Deep + 1, 26, 50, 136);
    for (int i = 0; i < 3; ++i) set(Sand + i, 220 - 10 * i, 200 - 10 * i, 140 - 10 * i);
    for (int i = 0; i < 4; ++i) set(Dirt + i, 160 - 8 * i, 120 - 8 * i, 72 - 6 * i);
    for (int i = 0; i < 4; ++i) set(Stone + i, 150 - 12 * i, 150 - 12 * i, 160 - 12 * i);
    for (int i = 0; i < 4; ++i) set(Leaf + i, 30 + 10 * i, 100 + 14 * i, 40 + 6 * i);
    set(Bark, 100, 64, 32);
    set(Bark + 1, 80, 50, 24);
    const int petals[4][3] = {{240, 80, 90}, {250, 220, 80}, {240, 240, 250}, {180, 110, 230}};
    for (int i = 0; i < 4; ++i) set(Petal + i, petals[i][0], petals[i][1], petals[i][2]);
    set(Skin, 240, 200, 160);
    set(Hair, 90, 50, 30);
    set(Eye, 20, 20, 40);
    const int cloth[8][3] = {{200, 40, 40}, {40, 90, 200}, {40, 160, 70}, {220, 180, 40},
                             {150, 60, 180}, {230, 120, 40}, {60, 180, 190}, {120, 120, 120}};
    for (int i = 0; i < 8; ++i) set(Cloth + i, cloth[i][0], cloth[i][1], cloth[i][2]);
    set(Boot, 60, 40, 30);
    for (int i = 0; i < 64; ++i) set(Sky + i, 40 + i * 2, 80 + i * 2, 170 + i);
    for (int i = 0; i < 4; ++i) set(Rock + i, 110 - 10 * i, 100 - 10 * i, 120 - 10 * i);
    set(Snow, 245, 245, 250);
    for (int i = 0; i < 4; ++i) set(Hill + i, 50 + 6 * i, 110 + 8 * i, 60 + 4 * i);
    set(Sun, 255, 240, 170);
    set(Gold, 230, 190, 50);
    set(Mark, 30, 20, 20);
    for (int i = 0; i < 8; ++i) set(Face + i, 90 + 20 * i, 80 + 12 * (7 - i), 100 + 8 * i);
    set(Wood, 150, 100, 50);
    set(Wood + 1, 120, 80, 40);
    return p;
}

uint32_t hash(int x, int y) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Canvas {
    standin::IndexedPng image;
    Canvas(int w, int h) {
        image.width = w;
        image.height = h;
        image.pixels.assign(size_t(w) * size_t(h), Clear);
        image.palette = palette();
    }
    void put(int x, int y, uint8_t i) {
        if (x >= 0 && y >= 0 && x < image.width && y < image.height) image.pixels[size_t(y * image.width + x)] = i;
    }
    void fill(int x0, int y0, int w, int h, const std::function<uint8_t(int, int)>& f) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) put(x, y, f(x, y));
    }
    bool save(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::string error;
        if (!standin::writeIndexedPng(standin::textOf(path), image, error)) {
            std::cerr << error << '\n';
            return false;
        }
        return true;
    }
};

uint8_t grass(int x, int y) { return uint8_t(Grass + hash(x, y) % 4); }
uint8_t water(int x, int y, uint8_t base) { return uint8_t(base + (hash(x / 2, y) + uint32_t(x + y) / 3) % 4); }

// A terrain square of `size` pixels whose outer band of `band` pixels, with
// rounded corners, shows the surrounding ground.
bool insideRounded(int x, int y, int w, int h, int band) {
    const int r = band + 3;
    const int cx = x < r ? r : (x >= w - r ? w - 1 - r : x);
    const int cy = y < r ? r : (y >= h - r ? h - 1 - r : y);
    const int dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= (r - band) * (r - band) + 1 && x >= band && y >= band && x < w - band &&
           y < h - band;
}

// The pieces of a water or autotile block, drawn so that composed tiles show
// the terrain with a band of the outside ground along every open side.
void terrainBlock(Canvas& c, int x0, int y0, int width, const std::function<uint8_t(int, int)>& inside,
                  const std::function<uint8_t(int, int)>& outside, bool water) {
    const int band = 3;
    auto shape = [&](int ox, int oy, int w, int h, int lx, int ly, int fw, int fh) {
        // Region (ox, oy, w, h) of the image shows part (lx, ly) of a rounded square fw x fh.
        c.fill(ox, oy, w, h, [&](int x, int y) {
            return insideRounded(x - ox + lx, y - oy + ly, fw, fh, band) ? inside(x, y) : outside(x, y);
        });
    };
    // Inner corners: the terrain with the ground showing in each corner.
    auto innerCorners = [&](int ox, int oy) {
        c.fill(ox, oy, 16, 16, [&](int x, int y) {
            const int lx = x - ox, ly = y - oy;
            const int cx = lx < 8 ? 0 : 15, cy = ly < 8 ? 0 : 15;
            const int dx = lx - cx, dy = ly - cy;
            return dx * dx + dy * dy <= band * band ? outside(x, y) : inside(x, y);
        });
    };
    if (water) {
        // Column base x0, 16 wide: isolated, left/right edges, top/bottom edges, inner corners.
        shape(x0, y0, 16, 16, 0, 0, 16, 16);
        shape(x0, y0 + 16, 8, 16, 0, 16, 32, 48);          // open on the left
        shape(x0 + 8, y0 + 16, 8, 16, 24, 16, 32, 48);     // open on the right
        shape(x0, y0 + 32, 16, 8, 8, 0, 32, 48);           // open on top
        shape(x0, y0 + 40, 16, 8, 8, 40, 32, 48);          // open below
        innerCorners(x0, y0 + 48);
        (void)width;
        return;
    }
    // Autotile block at (x0, y0), 48 x 64.
    shape(x0, y0, 16, 16, 0, 0, 16, 16);
    c.fill(x0 + 16, y0, 16, 16, inside);
    innerCorners(x0 + 32, y0);
    shape(x0, y0 + 16, 48, 48, 0, 0, 48, 48);
}

bool makeChipset(const fs::path& folder) {
    Canvas c(480, 256);
    const auto outsideWater = [](int x, int y) { return uint8_t(Sand + hash(x, y) % 3); };
    terrainBlock(c, 0, 0, 16, [](int x, int y) { return water(x, y, Water); }, outsideWater, true);
    terrainBlock(c, 48, 0, 16, [](int x, int y) { return water(x, y, Water2); }, outsideWater, true);
    c.fill(0, 64, 16, 16, [](int x, int y) { return water(x, y, Water); });    // water base
    c.fill(0, 112, 16, 16, [](int x, int y) { return uint8_t(Deep + hash(x, y) % 2); });
    for (int k = 0; k < 19; ++k)                                                  // animated tiles
        c.fill(48 + 16 * k, 64, 16, 16, [k](int x, int y) { return uint8_t(Petal + (hash(x, y) + k) % 4); });
    // Autotile blocks 0..11: dirt, sand, stone, flower beds, dark grass...
    const uint8_t terrains[12] = {Dirt, Sand, Stone, Petal, Leaf, Dirt, Stone, Sand, Leaf, Dirt, Stone, Petal};
    const int origins[12][2] = {{0, 128}, {48, 128}, {0, 192}, {48, 192}, {96, 0},    {144, 0},
                                {96, 64}, {144, 64}, {96, 128}, {144, 128}, {96, 192}, {144, 192}};
    for (int k = 0; k < 12; ++k) {
        const uint8_t t = terrains[k];
        terrainBlock(c, origins[k][0], origins[k][1], 48,
                     [t](int x, int y) { return uint8_t(t + hash(x, y) % (t == Sand ? 3 : 4)); }, grass, false);
    }
    // Plain lower tiles 5000..: cells at columns 12..17.
    auto cell = [&](int column, int row, const std::function<uint8_t(int, int)>& f) {
        c.fill(column * 16, row * 16, 16, 16, f);
    };
    cell(12, 0, grass);                                                            // 5000 grass
    cell(13, 0, [](int x, int y) { return uint8_t(Grass + (hash(x, y) % 7 == 0 ? 2 : hash(x, y) % 2)); });  // 5001
    cell(14, 0, [](int x, int y) {                                                 // 5002 flowers
        const uint32_t h = hash(x / 3, y / 3);
        return h % 5 == 0 && (x + y) % 3 == 0 ? uint8_t(Petal + h % 4) : grass(x, y);
    });
    cell(15, 0, [](int x, int y) { return uint8_t(Stone + ((x % 8 == 0 || y % 8 == 0) ? 3 : hash(x, y) % 2)); });  // 5003
    cell(16, 0, [](int, int y) { return uint8_t(Wood + (y % 4 == 0 ? 1 : 0)); });  // 5004 planks
    // Upper tiles 10000..: cells at columns 18..23 from row 8, transparent around.
    cell(18, 8, [](int x, int y) {                                                  // 10000 tree
        const int lx = x % 16 - 8, ly = y % 16 - 6;
        if (lx * lx + ly * ly < 40) return uint8_t(Leaf + hash(x, y) % 4);
        if (std::abs(lx) < 2 && y % 16 >= 10) return uint8_t(Bark);
        return uint8_t(Clear);
    });
    cell(19, 8, [](int x, int y) {                                                  // 10001 bush
        const int lx = x % 16 - 8, ly = y % 16 - 10;
        return lx * lx + 2 * ly * ly < 30 ? uint8_t(Leaf + 1 + hash(x, y) % 3) : uint8_t(Clear);
    });
    cell(20, 8, [](int x, int y) {                                                  // 10002 rock
        const int lx = x % 16 - 8, ly = y % 16 - 10;
        return lx * lx + 3 * ly * ly < 40 ? uint8_t(Rock + hash(x, y) % 4) : uint8_t(Clear);
    });
    cell(21, 8, [](int x, int y) {                                                  // 10003 fence
        const int lx = x % 16, ly = y % 16;
        return (ly == 6 || ly == 10 || lx == 2 || lx == 13) && ly > 3 ? uint8_t(Wood) : uint8_t(Clear);
    });
    cell(22, 8, [](int x, int y) {                                                  // 10004 sign
        const int lx = x % 16, ly = y % 16;
        if (ly >= 3 && ly <= 9 && lx >= 2 && lx <= 13) return uint8_t(lx % 3 == 0 && ly == 6 ? Mark : Wood);
        return lx >= 7 && lx <= 8 && ly > 9 ? uint8_t(Wood + 1) : uint8_t(Clear);
    });
    cell(23, 8, [](int x, int y) {                                                  // 10005 chest
        const int lx = x % 16, ly = y % 16;
        if (lx < 2 || lx > 13 || ly < 4) return uint8_t(Clear);
        return ly == 8 || lx == 2 || lx == 13 ? uint8_t(Gold) : uint8_t(Wood + (ly < 8 ? 0 : 1));
    });
    cell(18, 9, [](int x, int y) {                                                  // 10006 plinth
        const int lx = x % 16, ly = y % 16;
        return ly >= 8 && lx >= 1 && lx <= 14 ? uint8_t(Stone + (ly == 8 ? 0 : 2)) : uint8_t(Clear);
    });
    cell(19, 9, [](int x, int y) {                                                  // 10007 pine (stands up on map 2)
        const int lx = x % 16 - 8, ly = y % 16;
        if (ly >= 1 && ly < 13 && std::abs(lx) * 12 <= ly * 7) return uint8_t(Leaf + (ly + hash(x, y)) % 4);
        return std::abs(lx) < 2 && ly >= 13 ? uint8_t(Bark + (lx < 0)) : uint8_t(Clear);
    });
    return c.save(folder / "ChipSet" / "Meadow.png");
}

// Eight villagers; per character 3 steps (columns) by 4 facings (rows: up, right, down, left).
bool makeCharset(const fs::path& folder) {
    Canvas c(288, 256);
    for (int who = 0; who < 8; ++who) {
        const int bx = (who % 4) * 72, by = (who / 4) * 128;
        for (int facing = 0; facing < 4; ++facing) {
            for (int step = 0; step < 3; ++step) {
                const int ox = bx + step * 24, oy = by + facing * 32;
                const int swing = step == 0 ? -2 : step == 2 ? 2 : 0;
                for (int y = 0; y < 32; ++y) {
                    for (int x = 0; x < 24; ++x) {
                        const int hx = x - 12, hy = y - 9;
                        uint8_t i = Clear;
                        if (hx * hx + hy * hy <= 30) {
                            i = Skin;
                            if (hy < -2 || facing == 0) i = Hair;
                            const bool leftEye = hy == 0 && hx == -2, rightEye = hy == 0 && hx == 2;
                            if ((facing == 2 && (leftEye || rightEye)) || (facing == 1 && hy == 0 && hx == 3) ||
                                (facing == 3 && hy == 0 && hx == -3))
                                i = Eye;
                        } else if (y >= 15 && y < 25 && x >= 7 && x < 17) {
                            i = uint8_t(Cloth + who);
                        } else if (y >= 25 && y < 31) {
                            if ((x >= 8 + swing && x < 11 + swing) || (x >= 13 - swing && x < 16 - swing)) i = Boot;
                        }
                        c.put(ox + x, oy + y, i);
                    }
                }
            }
        }
    }
    return c.save(folder / "CharSet" / "Folk.png");
}

// 720 x 240, its left and right edges meeting: sky, a sun, mountains, hills.
bool makePanorama(const fs::path& folder) {
    Canvas c(720, 240);
    const double tau = 6.283185307179586;
    for (int x = 0; x < 720; ++x) {
        const double t = tau * x / 720.0;
        const int ridge = int(26 + 9 * std::sin(3 * t) + 6 * std::sin(7 * t + 1.0) + 3 * std::sin(17 * t));
        const int hills = int(44 + 3 * std::sin(5 * t + 2.0) + 2 * std::sin(11 * t));
        for (int y = 0; y < 240; ++y) {
            uint8_t i;
            if (y < ridge) {
                const int sx = x - 200, sy = y - 14;
                i = sx * sx + sy * sy < 64 ? uint8_t(Sun) : uint8_t(Sky + std::min(63, y * 63 / 40));
            } else if (y < hills) {
                i = y < ridge + 3 ? uint8_t(Snow) : uint8_t(Rock + (hash(x, y) % 4));
            } else {
                i = uint8_t(Hill + hash(x / 2, y / 2) % 4);
            }
            c.put(x, y, i);
        }
    }
    return c.save(folder / "Panorama" / "Sky.png");
}

// A rotating sheet: an obelisk seen from eight directions, cell k marked by k + 1 bars.
bool makeObelisk(const fs::path& folder) {
    Canvas c(8 * 32, 64);
    for (int k = 0; k < 8; ++k) {
        for (int y = 0; y < 64; ++y) {
            const int half = 4 + y * 8 / 64;
            for (int x = 0; x < 32; ++x) {
                const int lx = x - 16;
                uint8_t i = Clear;
                if (y >= 4 && std::abs(lx) <= half) i = uint8_t(Face + k);
                if (y >= 4 && std::abs(lx) <= half && lx == -half) i = Mark;
                if (y >= 56 && std::abs(lx) <= 14) i = Stone;
                for (int bar = 0; bar <= k; ++bar)
                    if (y >= 12 + bar * 5 && y < 14 + bar * 5 && std::abs(lx) <= 2) i = Gold;
                c.put(k * 32 + x, y, i);
            }
        }
    }
    return c.save(folder / "Picture" / "Obelisk.png");
}

// A walking sheet of eight facings as seen on the screen (rows from the top:
// away, away-right, right, toward-right, toward, toward-left, left,
// away-left), three steps each (columns), every cell 24 x 32.
bool makeWalker(const fs::path& folder) {
    Canvas c(3 * 24, 8 * 32);
    const double tau = 6.283185307179586;
    for (int facing = 0; facing < 8; ++facing) {
        const double turn = tau * facing / 8;  // 0 away from the camera, clockwise
        const double side = std::sin(turn), toward = -std::cos(turn);
        for (int step = 0; step < 3; ++step) {
            const int ox = step * 24, oy = facing * 32;
            const int swing = step == 0 ? -2 : step == 2 ? 2 : 0;
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < 24; ++x) {
                    const int hx = x - 12, hy = y - 9;
                    uint8_t i = Clear;
                    if (hx * hx + hy * hy <= 30) {
                        // The face is the part of the head turned to the camera.
                        const double facePart = toward * 5 - hy * 0.2 + (hx * side) * 0.8;
                        i = facePart > 0 && hy >= -2 ? uint8_t(Skin) : uint8_t(Hair);
                        const int eye = int(std::lround(side * 3));
                        if (toward > -0.2 && hy == 0 && (hx == eye - 2 || hx == eye + 2)) i = Eye;
                    } else if (y >= 15 && y < 25 && x >= 7 && x < 17) {
                        i = uint8_t(Cloth + 5);
                        const int belt = int(std::lround(side * 4));
                        if (toward > 0 && y == 20 && hx >= belt - 1 && hx <= belt + 1) i = Gold;
                    } else if (y >= 25 && y < 31) {
                        if ((x >= 8 + swing && x < 11 + swing) || (x >= 13 - swing && x < 16 - swing)) i = Boot;
                    }
                    c.put(ox + x, oy + y, i);
                }
            }
        }
    }
    return c.save(folder / "Picture" / "Walker.png");
}

// The tile id of an autotile or water tile from which neighbours share its terrain.
int blobPattern(bool n, bool e, bool s, bool w, bool ne, bool se, bool sw, bool nw) {
    const int open = !n + !e + !s + !w;
    if (open == 4) return 46;
    if (open == 3) return s ? 42 : e ? 43 : n ? 44 : 45;
    if (open == 2) {
        if (n && s) return 32;
        if (e && w) return 33;
        if (s && e) return 34 + !se;
        if (s && w) return 36 + !sw;
        if (n && w) return 38 + !nw;
        return 40 + !ne;  // n && e
    }
    if (!w) return 16 + !ne + 2 * !se;
    if (!n) return 20 + !se + 2 * !sw;
    if (!e) return 24 + !sw + 2 * !nw;
    if (!s) return 28 + !nw + 2 * !ne;
    return !nw + 2 * !ne + 4 * !se + 8 * !sw;
}

// `pines`: the meadow's trees are pines (upper tile 10007, which the tour's
// set-up stands up) instead of the round trees of map 1.
standin::LcfMap makeMap(std::span<const std::string_view> setup, bool pines) {
    standin::LcfMap map;
    map.width = 40;
    map.height = 30;
    map.chipsetId = 1;
    map.panorama = true;
    map.panoramaName = "Sky";
    const size_t n = size_t(map.width * map.height);
    map.lower.assign(n, 5000);
    map.upper.assign(n, 0);
    enum Ground { Meadow, Pond, Path };
    std::vector<Ground> ground(n, Meadow);
    auto at = [&](int x, int y) -> Ground {
        if (x < 0 || y < 0 || x >= map.width || y >= map.height) return Meadow;
        return ground[size_t(y * map.width + x)];
    };
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            const double px = (x - 9.5) / 5.5, py = (y - 8.5) / 3.6;
            Ground g = px * px + py * py <= 1.0 ? Pond : Meadow;
            if ((y == 15 || y == 16) && x >= 2 && x <= 37) g = Path;
            if (x == 20 && y >= 4 && y <= 27) g = Path;
            if (x == 21 && y >= 4 && y <= 27) g = Path;
            ground[size_t(y * map.width + x)] = g;
        }
    }
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            const Ground g = at(x, y);
            uint16_t& lower = map.lower[size_t(y * map.width + x)];
            if (g == Meadow) {
                const uint32_t h = hash(x, y) % 10;
                lower = uint16_t(h < 6 ? 5000 : h < 9 ? 5001 : 5002);
                continue;
            }
            auto same = [&](int dx, int dy) { return at(x + dx, y + dy) == g; };
            const int p = blobPattern(same(0, -1), same(1, 0), same(0, 1), same(-1, 0), same(1, -1), same(1, 1),
                                      same(-1, 1), same(-1, -1));
            lower = uint16_t(g == Pond ? p : 4000 + p);
        }
    }
    // A stone square where the paths cross, trees, bushes and rocks on the meadow.
    for (int y = 14; y <= 17; ++y)
        for (int x = 19; x <= 22; ++x) map.lower[size_t(y * map.width + x)] = 5003;
    for (int y = 0; y < map.height; ++y) {
        for (int x = 0; x < map.width; ++x) {
            const size_t i = size_t(y * map.width + x);
            if (ground[i] != Meadow) continue;
            const uint32_t h = hash(x * 7, y * 13) % 40;
            const bool border = x < 2 || y < 2 || x >= map.width - 2 || y >= map.height - 2;
            const uint16_t tree = pines ? 10007 : 10000;
            if (border && h < 26) map.upper[i] = tree;
            else if (h == 0) map.upper[i] = tree;
            else if (h == 1) map.upper[i] = 10001;
            else if (h == 2) map.upper[i] = 10002;
        }
    }
    if (pines)  // an avenue of pines along the path south of the square
        for (int y = 18; y <= 26; ++y) map.upper[size_t(y * map.width + 18)] = map.upper[size_t(y * map.width + 23)] = 10007;
    for (int x = 24; x <= 30; ++x) map.upper[size_t(12 * map.width + x)] = 10003;  // a fence
    map.upper[size_t(14 * map.width + 23)] = 10004;                                 // a sign

    auto event = [&](int id, int x, int y, const char* charset, int index, int direction) {
        standin::LcfEvent e;
        e.id = id;
        e.name = "EV" + std::to_string(id);
        e.x = x;
        e.y = y;
        e.hasPage = true;
        e.charset = charset;
        e.charsetIndex = index;
        e.direction = direction;
        map.events.push_back(e);
        map.upper[size_t(y * map.width + x)] = 0;
    };
    event(1, 23, 11, "Folk", 1, 2);
    event(2, 17, 19, "Folk", 2, 1);
    event(3, 26, 20, "Folk", 3, 3);
    event(4, 24, 14, "", 5, 2);     // a chest: chipset tile 5
    event(5, 18, 12, "", 6, 2);     // the obelisk's plinth; add_sprite puts the obelisk on it
    event(6, 12, 13, "Folk", 4, 0);

    // The set-up rides on the first villager's page, a parallel process, so
    // that it needs no event of its own (which would stand on the map as a
    // sprite): it writes whether the view is on into switch 1 and, when it is
    // off (on arrival, after a teleport or a load), builds it.
    standin::LcfEvent& villager = map.events.front();
    villager.trigger = kParallelProcess;
    standin::appendLcfComment(villager.commands, "The view; picture 1 must be shown for it to be drawn.");
    standin::appendLcfComment(villager.commands, "@is_mode7_rendering 1");
    villager.commands.push_back({kConditionalBranch, 0, "", {0, 1, 1, 0, 0, 0}});  // switch 1 is OFF
    for (const std::string_view line : setup) {
        const size_t first = villager.commands.size();
        standin::appendLcfComment(villager.commands, line);
        for (size_t i = first; i < villager.commands.size(); ++i) villager.commands[i].indent = 1;  // inside the branch
    }
    villager.commands.push_back({kEndOfBlock, 1, "", {}});
    villager.commands.push_back({kBranchEnd, 0, "", {}});
    return map;
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

std::span<const std::string_view> exampleSetupComments() { return kSetupComments; }
std::span<const std::string_view> tourSetupComments() { return kTourComments; }

bool writeExampleGame(const std::filesystem::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    standin::LcfDatabase database;
    database.actorNames[1] = "Wren";
    database.chipsets[1] = {"Meadow Fields", "Meadow"};
    // The party leader walks with the Folk charset's first character; the game
    // starts on map 1 at the foot of the path.
    standin::LcfParty party;
    party.actors[1] = {"Wren", "Folk", 0};
    party.members = {1};
    std::vector<uint8_t> databaseBytes = standin::writeLcfDatabase(database);
    const std::vector<uint8_t> partyChunks = standin::writeLcfPartyChunks(party);
    databaseBytes.insert(databaseBytes.end(), partyChunks.begin(), partyChunks.end());
    standin::LcfMapTree tree;
    tree.maps = {{0, "Example", 0, 0}, {1, "Meadow", 0, 1}, {2, "Meadow tour", 0, 1}};
    tree.startMap = 1;
    tree.startX = 20;
    tree.startY = 22;
    return !ec && makeChipset(folder) && makeCharset(folder) && makePanorama(folder) && makeObelisk(folder) &&
           makeWalker(folder) && writeFile(folder / "Map0001.lmu", standin::writeLcfMap(makeMap(kSetupComments, false))) &&
           writeFile(folder / "Map0002.lmu", standin::writeLcfMap(makeMap(kTourComments, true))) &&
           writeFile(folder / "RPG_RT.ldb", databaseBytes) &&
           writeFile(folder / "RPG_RT.lmt", standin::writeLcfMapTree(tree));
}

}  // namespace examples
