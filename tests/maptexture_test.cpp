// load_map_to_texture: the map file reader, the chipset lookup, the tile
// painter and the builder, on fixture files written by the project's own code.
#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <random>

#include "host/game_data.h"
#include "host/masked_copy.h"

#include "maptexture/maptexture.h"
#include "plugin/exports.h"
#include "core/state.h"
#include "sprites/sprites.h"
#include "support/fixture.h"
#include "support/world.h"

using quillory::mapTexture;
using testing_support::PluginTest;
using testing_support::synthIndex;

namespace {

constexpr uint16_t kNothing = quillory::kUnsuppliedTile;

struct Piece {
    int dx, dy, sx, sy, w, h;
};

// A 16 x 16 tile painted from a synthetic chipset by these pieces, literally.
std::vector<uint8_t> expectedTile(const std::vector<Piece>& pieces) {
    std::vector<uint8_t> tile(256, 0);
    for (const Piece& p : pieces)
        for (int i = 0; i < p.h; ++i)
            for (int j = 0; j < p.w; ++j) tile[size_t((p.dy + i) * 16 + p.dx + j)] = synthIndex(p.sx + j, p.sy + i);
    return tile;
}

std::vector<uint8_t> textureTile(int tx, int ty) {
    const HostImage* t = host::image(quillory::mapTexture.texture);
    std::vector<uint8_t> tile(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            tile[size_t(y * 16 + x)] = t->pixels[size_t((ty * 16 + y) * t->width + tx * 16 + x)];
    return tile;
}

class MapTexture : public PluginTest {
protected:
    void load(const standin::LcfMap& map, const std::vector<standin::LcfChunk>& extra = {}) {
        testing_support::installMap(folder, 1, map, "Synth", extra);
        EXPECT_FALSE(comment("@load_map_to_texture"));
    }
    void SetUp() override {
        PluginTest::SetUp();
        testing_support::writeSyntheticChipset(folder, "Synth");
    }
};

struct TileCase {
    const char* what;
    uint16_t lower, upper;
    std::vector<Piece> pieces;
};

const Piece kWaterBase{0, 0, 0, 64, 16, 16};

TEST_F(MapTexture, WorkedIdsPaintTheirPieces) {
    const std::vector<TileCase> cases = {
        {"0: water base only", 0, kNothing, {kWaterBase}},
        {"15: base and four corners", 15, kNothing,
         {kWaterBase, {0, 0, 0, 48, 8, 8}, {8, 0, 8, 48, 8, 8}, {8, 8, 8, 56, 8, 8}, {0, 8, 0, 56, 8, 8}}},
        {"1005: second kind, corners top left and bottom right", 1005, kNothing,
         {kWaterBase, {0, 0, 48, 48, 8, 8}, {8, 8, 56, 56, 8, 8}}},
        {"27: right edge, bottom left, top left", 27, kNothing,
         {kWaterBase, {8, 0, 8, 16, 8, 16}, {0, 8, 0, 56, 8, 8}, {0, 0, 0, 48, 8, 8}}},
        {"34: shape table", 34, kNothing,
         {kWaterBase, {0, 0, 0, 0, 8, 8}, {0, 8, 0, 24, 8, 8}, {8, 0, 8, 32, 8, 8}}},
        {"1035: shape table with a corner, second kind", 1035, kNothing,
         {kWaterBase, {0, 0, 48, 0, 8, 8}, {0, 8, 48, 24, 8, 8}, {8, 0, 56, 32, 8, 8}, {8, 8, 56, 56, 8, 8}}},
        {"96: base alone", 96, kNothing, {kWaterBase}},
        {"110: base alone", 110, kNothing, {kWaterBase}},
        {"2000: deep water", 2000, kNothing, {{0, 0, 0, 112, 16, 16}}},
        {"2999: deep water", 2999, kNothing, {{0, 0, 0, 112, 16, 16}}},
        {"3050: animated", 3050, kNothing, {{0, 0, 64, 64, 16, 16}}},
        {"4000: autotile block 0 base", 4000, kNothing, {{0, 0, 16, 160, 16, 16}}},
        {"4050: block 1 base", 4050, kNothing, {{0, 0, 64, 160, 16, 16}}},
        {"4200: block 4 base", 4200, kNothing, {{0, 0, 112, 32, 16, 16}}},
        {"4046: base then whole block corner", 4046, kNothing, {{0, 0, 16, 160, 16, 16}, {0, 0, 0, 128, 16, 16}}},
        {"4033: two edges", 4033, kNothing,
         {{0, 0, 16, 160, 16, 16}, {0, 0, 16, 144, 16, 8}, {0, 8, 16, 184, 16, 8}}},
        {"4049: edge 0 and corner top right", 4049, kNothing,
         {{0, 0, 16, 160, 16, 16}, {0, 0, 0, 160, 8, 16}, {8, 0, 40, 128, 8, 8}}},
        {"4047: block base alone", 4047, kNothing, {{0, 0, 16, 160, 16, 16}}},
        {"5000: first plain lower tile", 5000, kNothing, {{0, 0, 192, 0, 16, 16}}},
        {"5143", 5143, kNothing, {{0, 0, 368, 112, 16, 16}}},
        {"5096: next column block", 5096, kNothing, {{0, 0, 288, 0, 16, 16}}},
        {"upper 10000", kNothing, 10000, {{0, 0, 288, 128, 16, 16}}},
        {"upper 10143", kNothing, 10143, {{0, 0, 464, 240, 16, 16}}},
        {"upper 10048", kNothing, 10048, {{0, 0, 384, 0, 16, 16}}},
        {"upper over lower", 0, 10000, {kWaterBase, {0, 0, 288, 128, 16, 16}}},
        {"upper id below 9952 paints nothing", kNothing, 9000, {}},
    };
    const int width = 5;
    standin::LcfMap map = testing_support::plainMap(width, int(cases.size() + width - 1) / width, kNothing, kNothing);
    for (size_t i = 0; i < cases.size(); ++i) {
        map.lower[i] = cases[i].lower;
        map.upper[i] = cases[i].upper;
    }
    load(map);
    ASSERT_TRUE(quillory::mapTexture.texture);
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(textureTile(int(i) % width, int(i) / width), expectedTile(cases[i].pieces)) << cases[i].what;
    }
}

TEST_F(MapTexture, PlainTileLandsAtItsTile) {
    standin::LcfMap map = testing_support::plainMap(4, 3, kNothing, kNothing);
    map.lower[2 + 1 * 4] = 5000;
    load(map);
    const HostImage* t = host::image(quillory::mapTexture.texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 64);
    EXPECT_EQ(t->height, 48);
    EXPECT_EQ(textureTile(2, 1), expectedTile({{0, 0, 192, 0, 16, 16}}));
    EXPECT_EQ(textureTile(1, 1), expectedTile({}));
    // The texture has the chipset's palette and index 0 transparent when drawn.
    EXPECT_EQ(t->palette[7], testing_support::distinctPalette()[7]);
    EXPECT_TRUE(t->maskIndexZero);
}

TEST_F(MapTexture, TransparentSourcePixelsLeaveTheTextureAlone) {
    standin::IndexedPng chipset = testing_support::syntheticImage(480, 256);
    for (int y = 48; y < 64; ++y)
        for (int x = 0; x < 16; ++x) chipset.pixels[size_t(y * 480 + x)] = 0;  // water corners of the first kind
    for (int y = 128; y < 144; ++y)
        for (int x = 288; x < 304; ++x) chipset.pixels[size_t(y * 480 + x)] = 0;  // upper tile 10000
    testing_support::writePng(folder / "ChipSet" / "Synth.png", chipset);
    standin::LcfMap map = testing_support::plainMap(2, 1, 0, kNothing);
    map.lower[1] = 15;
    map.upper[1] = 10000;
    load(map);
    EXPECT_EQ(textureTile(1, 0), textureTile(0, 0));
    EXPECT_EQ(textureTile(0, 0), expectedTile({kWaterBase}));
}

// The masked copy held against a literal byte-by-byte copy: random
// rectangles of every width from 0 to 40 (the 16- and 8-byte steps and their
// tails), sources with no, some or only transparent bytes, any transparent
// index; nothing outside the rectangle changes.
TEST(MaskedCopy, MatchesTheLiteralCopyByteForByte) {
    std::mt19937 random(5);
    std::vector<uint8_t> srcPixels(64 * 48), dstPixels(72 * 40);
    HostImage src, dst;
    src.width = 64;
    src.height = 48;
    src.pixels = srcPixels.data();
    dst.width = 72;
    dst.height = 40;
    dst.pixels = dstPixels.data();
    for (int round = 0; round < 4000; ++round) {
        const uint8_t transparent = random() % 4 == 0 ? uint8_t(random()) : 0;
        const uint32_t clearPercent = std::array<uint32_t, 5>{0, 3, 25, 90, 100}[random() % 5];
        for (auto& p : srcPixels) p = random() % 100 < clearPercent ? transparent : uint8_t(random());
        for (auto& p : dstPixels) p = uint8_t(random());
        const int32_t w = int32_t(random() % 41), h = int32_t(random() % 12);
        const int32_t sx = int32_t(random() % uint32_t(64 - w + 1)), sy = int32_t(random() % uint32_t(48 - h + 1));
        const int32_t dx = int32_t(random() % uint32_t(72 - w + 1)), dy = int32_t(random() % uint32_t(40 - h + 1));
        std::vector<uint8_t> expected = dstPixels;
        for (int32_t i = 0; i < h; ++i)
            for (int32_t j = 0; j < w; ++j) {
                const uint8_t p = srcPixels[size_t((sy + i) * 64 + sx + j)];
                if (p != transparent) expected[size_t((dy + i) * 72 + dx + j)] = p;
            }
        ASSERT_TRUE(quillory::maskedCopy(dst, dx, dy, src, sx, sy, w, h, transparent));
        ASSERT_EQ(dstPixels, expected) << "round " << round << ": " << w << " x " << h;
    }
    // A rectangle reaching past either image copies nothing.
    const std::vector<uint8_t> before = dstPixels;
    EXPECT_FALSE(quillory::maskedCopy(dst, 60, 0, src, 0, 0, 16, 16, 0));
    EXPECT_FALSE(quillory::maskedCopy(dst, 0, 0, src, 50, 40, 16, 16, 0));
    EXPECT_EQ(dstPixels, before);
}

// The map files that real editors write can hold a byte 0x47 before the layers.
TEST_F(MapTexture, LayersAreFoundByTheFileStructureNotAByteScan) {
    standin::LcfMap map = testing_support::plainMap(71, 2, 5001, kNothing);
    map.panoramaName = "Grass";
    for (size_t i = 0; i < map.lower.size(); ++i) map.lower[i] = uint16_t(5000 + i % 37);
    map.upper[3] = 10001;
    // The generator settings chunk stores tile 10055 as the bytes 47 27.
    const std::vector<standin::LcfChunk> generator = {{0x3E, {0x47, 0x27, 0x47, 0x27}}};
    load(map, generator);
    EXPECT_EQ(mapTexture.lowerLayer, map.lower);
    EXPECT_EQ(mapTexture.upperLayer, map.upper);
    EXPECT_EQ(textureTile(70, 1), expectedTile({{0, 0, (12 + (141 % 37) % 6) * 16, ((141 % 37) / 6) * 16, 16, 16}}));
}

// The reading of a map file as a byte scan: the first 0x47, then fixed
// skips whose sizes follow from the host's tile count.
std::vector<uint16_t> scannedLayer(const std::vector<uint8_t>& file, int width, int height, bool upper) {
    size_t at = 0;
    while (at < file.size() && file[at] != 0x47) ++at;
    ++at;
    const size_t n = size_t(width) * size_t(height);
    at += n <= 8191 ? 2 : 3;
    if (upper) at += 2 * n + (n <= 8191 ? 3 : 4);
    std::vector<uint16_t> tiles(n);
    for (size_t i = 0; i < n; ++i) tiles[i] = uint16_t(file[at + 2 * i] | (file[at + 2 * i + 1] << 8));
    return tiles;
}

// The scan's fixed skips assume a two-byte layer length, which holds from 64
// tiles on (the editor's smallest map is 20 x 15); below that only the
// structural reading is right.
TEST(MapFile, ReadsWhatAByteScanReadsForFilesWithoutAStray47) {
    std::mt19937 random(3);
    const int sizes[][2] = {{20, 15}, {100, 100}, {8191, 1}, {128, 64}, {8, 8}, {500, 17}};
    for (const auto& size : sizes) {
        standin::LcfMap map = testing_support::plainMap(size[0], size[1], 0, 0);
        for (auto& t : map.lower) t = uint16_t(random());
        for (auto& t : map.upper) t = uint16_t(random());
        standin::LcfEvent event;
        event.id = 1;
        event.x = 3;
        map.events.push_back(event);
        const std::vector<uint8_t> file = standin::writeLcfMap(map);
        const quillory::MapLayers layers = quillory::parseMapLayers(file, size[0], size[1]);
        EXPECT_EQ(layers.lower, scannedLayer(file, size[0], size[1], false)) << size[0] << "x" << size[1];
        EXPECT_EQ(layers.upper, scannedLayer(file, size[0], size[1], true)) << size[0] << "x" << size[1];
    }
}

TEST(MapFile, UnsuppliedTilesPaintNothing) {
    standin::LcfMap map = testing_support::plainMap(4, 4, 5000, 10000);
    std::vector<uint8_t> file = standin::writeLcfMap(map);
    // Read with a larger host size than the file's: the rest stays unsupplied.
    quillory::MapLayers layers = quillory::parseMapLayers(file, 4, 5);
    EXPECT_EQ(layers.lower[15], 5000);
    EXPECT_EQ(layers.lower[16], kNothing);
    EXPECT_EQ(layers.upper[0], 10000);
    EXPECT_EQ(layers.upper[19], kNothing);
    // Cut inside the lower layer: the upper layer is missing altogether.
    file.resize(20);
    layers = quillory::parseMapLayers(file, 4, 4);
    EXPECT_FALSE(layers.foundUpper);
    EXPECT_EQ(layers.upper, std::vector<uint16_t>(16, kNothing));
    // Not a map file.
    const std::vector<uint8_t> garbage = {0x47, 0x20, 1, 2, 3};
    layers = quillory::parseMapLayers(garbage, 2, 2);
    EXPECT_EQ(layers.lower, std::vector<uint16_t>(4, kNothing));
    int32_t column = 0, row = 0;
    EXPECT_TRUE(quillory::lowerTileCell(kNothing, column, row));
    EXPECT_GT(column * 16, 480);  // outside every chipset: never painted
    EXPECT_FALSE(quillory::upperTileCell(9000, column, row));
}

TEST(MapFile, FileNameHasAtLeastFourDigits) {
    EXPECT_EQ(host::mapFileName(1), "Map0001.lmu");
    EXPECT_EQ(host::mapFileName(7), "Map0007.lmu");
    EXPECT_EQ(host::mapFileName(123), "Map0123.lmu");
    EXPECT_EQ(host::mapFileName(2000), "Map2000.lmu");
    EXPECT_EQ(host::mapFileName(12345), "Map12345.lmu");
}

// ---------------------------------------------------------------- chipset lookup

std::vector<uint8_t> block(uint8_t check, const std::string& first, uint8_t marker, const std::string& second) {
    const size_t t = 672 + 4 * (first.size() / 4);
    std::vector<uint8_t> b(t + 16 + second.size(), 0);
    b[660] = check;
    b[664] = uint8_t(first.size());
    std::copy(first.begin(), first.end(), b.begin() + 668);
    b[t] = marker;
    b[t + 8] = uint8_t(second.size());
    std::copy(second.begin(), second.end(), b.begin() + long(t) + 12);
    return b;
}

struct LookupCase {
    const char* what;
    std::vector<uint8_t> block;
    const char* expected;  // null: refused with the message
};

TEST_F(MapTexture, ChipsetLookupReadsTheBlock) {
    std::vector<uint8_t> cutShort = block(0, "Town", 0, "town01");
    cutShort.resize(cutShort.size() - 8);
    std::vector<uint8_t> longFirst = block(0, "Abc", 150, "");
    longFirst[664] = 250;  // claims a first text far past the end
    const std::vector<LookupCase> cases = {
        {"check 100 accepted", block(100, "World", 150, ""), "World.png"},
        {"check 101 refused", block(101, "World", 150, ""), nullptr},
        {"marker 38", block(0, "Abc", 38, "Other"), "Abc.png"},
        {"three characters: marker at 672", block(0, "Abc", 150, ""), "Abc.png"},
        {"four characters: marker at 676", block(0, "Abcd", 150, ""), "Abcd.png"},
        {"empty first text", block(0, "", 150, ""), ".png"},
        {"empty first text, second follows", block(0, "", 7, "Dungeon"), "Dungeon.png"},
        {"second text", block(0, "Town", 0, "town01"), "town01.png"},
        {"second text cut short", cutShort, nullptr},
        {"first text past the end", longFirst, nullptr},
        {"block shorter than the check byte", std::vector<uint8_t>(600, 0), nullptr},
        {"no block", {}, nullptr},
    };
    for (const LookupCase& c : cases) {
        mapTexture.chipsetFile = "before";
        standin::state().messages.clear();
        standin::setChipsetBlock(c.block);
        quillory::lookUpChipsetFile();
        if (c.expected != nullptr) {
            EXPECT_EQ(mapTexture.chipsetFile, c.expected) << c.what;
            EXPECT_TRUE(standin::state().messages.empty()) << c.what;
        } else {
            EXPECT_EQ(mapTexture.chipsetFile, "before") << c.what;
            ASSERT_EQ(standin::state().messages.size(), 1u) << c.what;
            EXPECT_EQ(standin::state().messages[0].caption, "Quillory");
            EXPECT_EQ(standin::state().messages[0].text, quillory::kChipsetSlotError);
        }
    }
}

TEST_F(MapTexture, RefusedLookupAfterAResetShowsBothMessages) {
    testing_support::installMap(folder, 1, testing_support::plainMap(3, 3, 5000, 10000), "Synth");
    standin::setChipsetBlock(block(101, "Synth", 150, ""));
    EXPECT_FALSE(comment("@load_map_to_texture"));
    const auto& m = standin::state().messages;
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text,
              "There was an error with retrieving the graphics from this slot.\nPlease rename the tilset, or use a "
              "different tileset index");
    EXPECT_EQ(m[1].caption, "Quillory");
    EXPECT_EQ(m[1].text, "There was an error while trying to load map texture.\nPlease load the map first");
    EXPECT_FALSE(quillory::mapTexture.texture);
    EXPECT_FALSE(quillory::mapTexture.chipsetGraphic);
    // The sprite list is built all the same.
    EXPECT_EQ(quillory::spriteList.size(), size_t(1));
}

TEST_F(MapTexture, RefusedLookupKeepsTheEarlierChipset) {
    load(testing_support::plainMap(3, 3, 5000, kNothing));
    standin::setChipsetBlock(block(200, "Other", 150, ""));
    EXPECT_FALSE(comment("@load_map_to_texture"));
    EXPECT_EQ(standin::state().messages.size(), 1u);
    EXPECT_EQ(mapTexture.chipsetFile, "Synth.png");
    EXPECT_TRUE(quillory::mapTexture.texture);
}

// ---------------------------------------------------------------- builder

TEST_F(MapTexture, SecondLoadRereadsResizesAndReplacesTheSprites) {
    standin::LcfMap first = testing_support::plainMap(20, 15, 5000, kNothing);
    for (int id = 1; id <= 3; ++id) {
        standin::LcfEvent e;
        e.id = id;
        e.x = id;
        first.events.push_back(e);
    }
    load(first);
    const HostImage* t = host::image(quillory::mapTexture.texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 320);
    EXPECT_EQ(t->height, 240);
    ASSERT_EQ(quillory::spriteList.size(), size_t(4));
    // Hero, then the events from the last to the first.
    EXPECT_EQ(quillory::spriteList[0]->character, host::hero());
    EXPECT_EQ(quillory::heroEntry, quillory::spriteList[0].get());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(quillory::spriteList[size_t(1 + i)]->character, standin::state().events[size_t(2 - i)]);
    EXPECT_EQ(quillory::spriteList[1]->width, 24);
    EXPECT_EQ(quillory::spriteList[1]->height, 32);

    // Another map, same images: the file is read again and the texture resized.
    standin::LcfMap second = testing_support::plainMap(30, 10, 5001, kNothing);
    second.events = first.events;
    testing_support::installMap(folder, 1, second, "Synth");
    const ImageHandle before = quillory::mapTexture.texture;
    const quillory::SpriteEntry* hero = quillory::heroEntry;
    EXPECT_FALSE(comment("@load_map_to_texture"));
    EXPECT_EQ(quillory::mapTexture.texture, before);
    t = host::image(quillory::mapTexture.texture);
    EXPECT_EQ(t->width, 480);
    EXPECT_EQ(t->height, 160);
    EXPECT_EQ(mapTexture.lowerLayer.size(), 300u);
    EXPECT_EQ(textureTile(29, 9), expectedTile({{0, 0, 13 * 16, 0, 16, 16}}));
    // The second build's entries replace the first's: the hero (the same
    // entry), then the events.
    ASSERT_EQ(quillory::spriteList.size(), size_t(4));
    EXPECT_EQ(quillory::heroEntry, quillory::spriteList[0].get());
    EXPECT_EQ(hero, quillory::heroEntry);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(quillory::spriteList[size_t(1 + i)]->character, standin::state().events[size_t(2 - i)]);
}

TEST_F(MapTexture, MapOfSize500x500Builds) {
    load(testing_support::plainMap(500, 500, 4050, 10001));
    const HostImage* t = host::image(quillory::mapTexture.texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 8000);
    EXPECT_EQ(t->height, 8000);
    EXPECT_EQ(textureTile(499, 499), expectedTile({{0, 0, 64, 160, 16, 16}, {0, 0, 304, 128, 16, 16}}));

    // A host size far beyond any real map (a 4 GiB texture), a negative side, or
    // a side whose pixel size leaves 32 bits (the other side 0) is taken as an empty map.
    for (const auto& [w, h] : {std::pair{4000, 4000}, {-5, 10}, {2147483647, 0}, {0, 2147483647}, {134217728, 0}}) {
        standin::setMap(1, w, h);
        EXPECT_FALSE(comment("@load_map_to_texture"));
        EXPECT_EQ(mapTexture.widthTiles, 0) << w << " x " << h;
        EXPECT_EQ(mapTexture.widthPixels, 0) << w << " x " << h;
        EXPECT_EQ(mapTexture.heightPixels, 0) << w << " x " << h;
        EXPECT_EQ(host::image(quillory::mapTexture.texture)->width, 0);
    }
}

TEST_F(MapTexture, TilesReachingOutsideTheChipsetAreSkipped) {
    testing_support::writeSyntheticChipset(folder, "Small", 240, 128);
    standin::LcfMap map = testing_support::plainMap(3, 1, 5000, kNothing);
    map.lower[0] = 0;     // water: pieces at y 48..79 lie inside 240 x 128
    map.lower[1] = 4000;  // autotile block 0 at (0, 128): outside
    map.lower[2] = 5096;  // column 18 starts at 288: outside
    testing_support::installMap(folder, 1, map, "Small");
    comment("@load_map_to_texture");
    EXPECT_EQ(textureTile(0, 0), expectedTile({kWaterBase}));
    EXPECT_EQ(textureTile(1, 0), expectedTile({}));
    EXPECT_EQ(textureTile(2, 0), expectedTile({}));

    // A chipset file that is missing: nothing painted, nothing read outside.
    testing_support::installMap(folder, 1, map, "Missing");
    comment("@load_map_to_texture");
    EXPECT_EQ(textureTile(0, 0), expectedTile({}));
    EXPECT_FALSE(standin::state().diagnostics.empty());
}

TEST_F(MapTexture, SortKeepsTiesInTheirOrder) {
    standin::LcfMap map = testing_support::plainMap(4, 4, kNothing, kNothing);
    for (int id = 1; id <= 5; ++id) {
        standin::LcfEvent e;
        e.id = id;
        map.events.push_back(e);
    }
    load(map);
    std::vector<quillory::SpriteEntry*> order;
    const uint16_t rows[] = {5, 3, 5, 3, 1, 3};
    for (size_t i = 0; i < quillory::spriteList.size(); ++i) {
        quillory::spriteList[i]->footRow = rows[i];
        order.push_back(quillory::spriteList[i].get());
    }
    for (int round = 0; round < 3; ++round) {
        quillory::sortSpritesByRow();
        const std::vector<quillory::SpriteEntry*> expected = {order[4], order[1], order[3], order[5], order[0], order[2]};
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(quillory::spriteList[i].get(), expected[i]) << i;
    }
    EXPECT_EQ(quillory::heroEntry, order[0]);
    // Keys compare unsigned: 65277 (a foot row behind the camera) sorts last.
    quillory::spriteList[0]->footRow = 65277;
    quillory::sortSpritesByRow();
    EXPECT_EQ(quillory::spriteList.back()->footRow, 65277);
}

// The map texture as painting each tile's lower layer in full (its pieces one
// over the other on a clear tile) and then its upper layer without index 0
// gives, tile after tile, texel by texel, on a texture that starts as a new
// buffer does (index 0xA7).
std::vector<uint8_t> tileByTileTexture(const HostImage& chipset, int32_t w, int32_t h,
                                       const std::vector<uint16_t>& lower, const std::vector<uint16_t>& upper) {
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 256, 0xA7);
    HostImage texture;
    texture.width = 16 * w;
    texture.height = 16 * h;
    texture.pixels = pixels.data();
    auto inside = [&](int32_t column, int32_t row) {
        return chipset.pixels != nullptr && (column + 1) * 16 <= chipset.width && (row + 1) * 16 <= chipset.height;
    };
    auto texel = [&](int32_t x, int32_t y, int i, int j) -> uint8_t& {
        return pixels[size_t((16 * y + i) * texture.width + 16 * x + j)];
    };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const uint16_t l = lower[size_t(y * w + x)], u = upper[size_t(y * w + x)];
            int32_t column = 0, row = 0;
            bool written = false;
            if (l <= 4999) {
                const quillory::TilePieces pieces = quillory::lowerTilePieces(l);
                written = pieces.count > 0;
                for (int k = 0; k < pieces.count; ++k) {
                    const quillory::TilePiece& p = pieces.list[size_t(k)];
                    written &= chipset.pixels != nullptr && p.sx >= 0 && p.sy >= 0 && p.sx + p.w <= chipset.width &&
                               p.sy + p.h <= chipset.height;
                }
                for (int k = 0; written && k < pieces.count; ++k) {
                    const quillory::TilePiece& p = pieces.list[size_t(k)];
                    if (k == 0)
                        for (int i = 0; i < 16; ++i)
                            for (int j = 0; j < 16; ++j) texel(x, y, i, j) = 0;
                    for (int i = 0; i < p.h; ++i)
                        for (int j = 0; j < p.w; ++j)
                            if (const uint8_t s = chipset.pixels[(p.sy + i) * chipset.width + p.sx + j]; s != 0)
                                texel(x, y, p.dy + i, p.dx + j) = s;
                }
            } else if (quillory::lowerTileCell(l, column, row) && inside(column, row)) {
                for (int i = 0; i < 16; ++i)
                    for (int j = 0; j < 16; ++j)
                        texel(x, y, i, j) = chipset.pixels[(row * 16 + i) * chipset.width + column * 16 + j];
                written = true;
            }
            if (!written)
                for (int i = 0; i < 16; ++i)
                    for (int j = 0; j < 16; ++j) texel(x, y, i, j) = 0;
            if (quillory::upperTileCell(u, column, row) && inside(column, row))
                for (int i = 0; i < 16; ++i)
                    for (int j = 0; j < 16; ++j)
                        if (const uint8_t s = chipset.pixels[(row * 16 + i) * chipset.width + column * 16 + j]; s != 0)
                            texel(x, y, i, j) = s;
        }
    return pixels;
}

// The builder held against painting tile by tile, byte for byte: random maps
// of random ids of every kind (water, autotiles, plain tiles, ids past the
// chipset, tiles the file does not supply), on chipsets of the runtime's
// size and smaller ones (cells and pieces falling outside, sides that are no
// whole number of cells), with many see-through texels.
TEST_F(MapTexture, BuildEqualsPaintingTileByTile) {
    std::mt19937 random(25);
    auto lowerId = [&]() -> uint16_t {
        switch (random() % 6) {
            case 0: return uint16_t(random() % 2000);         // water
            case 1: return uint16_t(2000 + random() % 2000);  // deep water, animated tiles
            case 2: return uint16_t(4000 + random() % 1000);  // autotiles
            case 3: return uint16_t(5000 + random() % 144);   // plain tiles of the chipset
            case 4: return uint16_t(random());                // anything, past the chipset too
            default: return kNothing;
        }
    };
    auto upperId = [&]() -> uint16_t {
        switch (random() % 4) {
            case 0: return uint16_t(9952 + random() % 192);
            case 1: return uint16_t(random());
            case 2: return uint16_t(random() % 9952);  // no upper tile
            default: return kNothing;
        }
    };
    const std::pair<int32_t, int32_t> chipsetSizes[] = {{480, 256}, {480, 256}, {240, 128}, {100, 70},
                                                        {48, 80},   {16, 16},   {512, 300}, {0, 0}};
    quillory::mapTexture.chipsetGraphic = host::createImage();
    quillory::mapTexture.texture = host::createImage();
    for (int round = 0; round < 400; ++round) {
        const auto [cw, ch] = chipsetSizes[random() % std::size(chipsetSizes)];
        host::setImageSize(mapTexture.chipsetGraphic, cw, ch);
        HostImage& chipset = *host::image(mapTexture.chipsetGraphic);
        const uint32_t seeThrough = random() % 4;  // in quarters
        for (int32_t i = 0; i < cw * ch; ++i) chipset.pixels[i] = random() % 4 < seeThrough ? 0 : uint8_t(random());
        std::array<uint32_t, 256> palette;
        for (auto& p : palette) p = random() & 0xFFFFFF;
        host::setImagePalette(mapTexture.chipsetGraphic, palette.data());

        const int32_t w = int32_t(random() % 40), h = random() % 10 == 0 ? 0 : 1 + int32_t(random() % 25);
        mapTexture.widthTiles = w;
        mapTexture.heightTiles = h;
        mapTexture.widthPixels = 16 * w;
        mapTexture.heightPixels = 16 * h;
        // Runs of one id too, as maps have them.
        mapTexture.lowerLayer.resize(size_t(w * h));
        mapTexture.upperLayer.resize(size_t(w * h));
        for (size_t i = 0; i < mapTexture.lowerLayer.size(); ++i) {
            mapTexture.lowerLayer[i] = i > 0 && random() % 3 == 0 ? mapTexture.lowerLayer[i - 1] : lowerId();
            mapTexture.upperLayer[i] = upperId();
        }
        const bool loaded = random() % 8 != 0;
        quillory::paintMapTexture(loaded);

        const HostImage& texture = *host::image(mapTexture.texture);
        ASSERT_EQ(texture.width, 16 * w);
        ASSERT_EQ(texture.height, 16 * h);
        const std::vector<uint8_t> built(texture.pixels, texture.pixels + size_t(w * h) * 256);
        const std::vector<uint8_t> expected =
            loaded ? tileByTileTexture(chipset, w, h, mapTexture.lowerLayer, mapTexture.upperLayer)
                   : std::vector<uint8_t>(size_t(w * h) * 256, 0);
        ASSERT_EQ(built, expected) << "round " << round << ": " << w << " x " << h << " tiles, chipset " << cw
                                   << " x " << ch;
        EXPECT_EQ(texture.palette[0], 0u);
        for (size_t i = 1; i < 256; ++i) ASSERT_EQ(texture.palette[i], palette[i]) << i;
        EXPECT_TRUE(texture.maskIndexZero);
    }
    EXPECT_TRUE(standin::state().messages.empty());
}

// A host that cannot make the texture's buffer (a 32-bit process whose address
// space has no 61 MiB hole for a 500 x 500 map) does not end the game: the
// designer is told, the floor shows nothing of that map, and a map that fits
// loads afterwards.
TEST_F(MapTexture, AMapTooLargeForTheHostsMemoryIsToldAndNothingBreaks) {
    load(testing_support::plainMap(20, 15, 5000, 10000));
    const std::vector<uint8_t> small = textureTile(3, 2);
    standin::state().largestImageBuffer = int64_t(8000) * 8000 - 1;
    testing_support::installMap(folder, 1, testing_support::plainMap(500, 500, 4050, 10001), "Synth");
    EXPECT_FALSE(comment("@load_map_to_texture"));
    const auto& m = standin::state().messages;
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].caption, "Quillory");
    EXPECT_EQ(m[0].text, quillory::kMapTooLargeError);
    const HostImage* t = host::image(mapTexture.texture);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->pixels, nullptr);
    EXPECT_EQ(t->width, 0);
    EXPECT_EQ(mapTexture.widthTiles, 500);
    standin::centreScrollOnHero();
    EXPECT_FALSE(comment("@init_mode7 true"));
    ASSERT_TRUE(quillory::viewSettings.mode7Enabled);
    EXPECT_TRUE(drawPicture(1));
    EXPECT_TRUE(quillory::viewSettings.mode7Enabled);

    // A map that fits loads as before, into the same texture.
    testing_support::installMap(folder, 1, testing_support::plainMap(20, 15, 5000, 10000), "Synth");
    EXPECT_FALSE(comment("@load_map_to_texture"));
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(textureTile(3, 2), small);
    standin::state().largestImageBuffer = host::kMaxImageBufferPixels;
    testing_support::installMap(folder, 1, testing_support::plainMap(500, 500, 4050, 10001), "Synth");
    EXPECT_FALSE(comment("@load_map_to_texture"));
    EXPECT_EQ(m.size(), 1u);
    EXPECT_EQ(host::image(mapTexture.texture)->width, 8000);
}

// Random and cut-short map files and chipset blocks: the build always ends
// and reads nothing outside its buffers (run under the sanitizers).
TEST_F(MapTexture, RandomAndTruncatedFilesNeverBreakTheBuild) {
    std::mt19937 random(11);
    for (int round = 0; round < 300; ++round) {
        standin::LcfMap map = testing_support::plainMap(1 + int(random() % 12), 1 + int(random() % 9), 0, 0);
        for (auto& t : map.lower) t = uint16_t(random() % 6 == 0 ? random() : random() % 5200);
        for (auto& t : map.upper) t = uint16_t(random() % 3 == 0 ? random() : 9952 + random() % 200);
        std::vector<uint8_t> file = standin::writeLcfMap(map);
        switch (random() % 4) {
            case 0: file.resize(random() % (file.size() + 1)); break;
            case 1:
                for (int i = 0; i < 5; ++i) file[random() % file.size()] = uint8_t(random());
                break;
            case 2:
                for (auto& b : file) b = uint8_t(random());
                break;
            default: break;
        }
        testing_support::writeBytes(folder / "Map0001.lmu", file);
        std::vector<uint8_t> chipsetBlock = standin::makeChipsetBlock(random() % 2 ? "Synth" : "Nope");
        if (random() % 3 == 0) chipsetBlock.resize(random() % (chipsetBlock.size() + 1));
        if (random() % 3 == 0) chipsetBlock[random() % chipsetBlock.size()] = uint8_t(random());
        if (random() % 5 == 0) chipsetBlock.assign(700 + random() % 300, uint8_t(random()));
        standin::setChipsetBlock(chipsetBlock);
        // The host's size need not match the file's.
        standin::setMap(1, int32_t(random() % 14), int32_t(random() % 10));
        EXPECT_FALSE(comment("@load_map_to_texture"));
        if (random() % 8 == 0) onNewGame();
    }
}

}  // namespace

// Index 0 is the chipset's see-through colour: the game never shows it, so
// the floor and the boundary tile show black (the empty screen) there, as
// they do where no tile paints. The chipset keeps its own palette, so
// characters drawn from it stay see-through.
TEST_F(MapTexture, SeeThroughTexelsShowBlackOnTheFloorAndOutsideIt) {
    constexpr uint32_t kKey = 0xFF00FF;
    standin::IndexedPng chipset = testing_support::syntheticImage(480, 256);
    chipset.palette[0] = kKey;
    for (int y = 0; y < 16; ++y)
        for (int x = 192; x < 200; ++x) chipset.pixels[size_t(y * 480 + x)] = 0;  // left half of lower tile 5000
    testing_support::writePng(folder / "ChipSet" / "Synth.png", chipset);
    standin::LcfMap map = testing_support::plainMap(2, 1, 5000, kNothing);
    map.lower[1] = 5288;  // column 30 lies outside the chipset: nothing paints this tile
    load(map);
    const HostImage* texture = host::image(quillory::mapTexture.texture);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->palette[0], 0u);
    EXPECT_EQ(texture->colours[0], 0u);
    EXPECT_EQ(texture->palette[1], chipset.palette[1]);
    EXPECT_EQ(host::image(quillory::mapTexture.chipsetGraphic)->palette[0], kKey);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(textureTile(0, 0)[size_t(y * 16 + x)], 0) << x << ", " << y;
    EXPECT_EQ(textureTile(1, 0), expectedTile({}));

    comment("@set_boundary_texture 0, 0");
    const HostImage* tile = host::image(quillory::boundaryTexture);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->colours[0], 0u);
    EXPECT_EQ(std::vector<uint8_t>(tile->pixels, tile->pixels + 256), textureTile(0, 0));

    // A chipset that is all see-through, with a pink key colour, as in a
    // dungeon whose floor the designer left empty: every floor row is black,
    // on the map and outside it, whether or not the new buffers were clear.
    standin::IndexedPng empty = chipset;
    std::fill(empty.pixels.begin(), empty.pixels.end(), uint8_t(0));
    testing_support::writePng(folder / "ChipSet" / "Empty.png", empty);
    testing_support::installMap(folder, 1, testing_support::plainMap(20, 15, 5000, 10000), "Empty");
    standin::centreScrollOnHero();
    comment("@load_map_to_texture");
    comment("@set_boundary_texture 0, 0");
    comment("@init_mode7 true");
    for (const bool wrapping : {false, true}) {
        quillory::viewSettings.wrapping = wrapping;
        drawPicture(1);
        for (int y = quillory::viewSettings.horizonRow; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                ASSERT_EQ(standin::screenPixel(x, y), 0) << x << ", " << y << (wrapping ? " wrapping" : "");
    }
}

// ---------------------------------------------------------------- chipset terrains

namespace {

// The database's bytes: header, then a chipset array of (id, terrain chunk payload).
std::vector<uint8_t> terrainDatabase(const std::vector<std::pair<uint8_t, std::vector<uint8_t>>>& chipsets) {
    std::vector<uint8_t> out = {11, 'L', 'c', 'f', 'D', 'a', 't', 'a', 'B', 'a', 's', 'e'};
    std::vector<uint8_t> array = {uint8_t(chipsets.size())};
    for (const auto& [id, payload] : chipsets) {
        array.push_back(id);
        array.push_back(0x03);
        array.push_back(uint8_t(payload.size()));  // the cases keep it below 128
        array.insert(array.end(), payload.begin(), payload.end());
        array.push_back(0);
    }
    out.push_back(0x14);
    out.push_back(0x81);  // the array's length, in two bytes
    out.push_back(uint8_t(array.size() - 128));
    out.insert(out.end(), array.begin(), array.end());
    return out;
}

}  // namespace

TEST(ChipsetTerrains, ReadsTheMapsChipsetAndTrustsNothing) {
    std::vector<uint8_t> padding(120, 0);  // keeps the array past 127 bytes
    const std::vector<uint8_t> three = {7, 0, 8, 1, 9, 0};  // 7, 264, 9
    std::vector<uint8_t> good = terrainDatabase({{1, padding}, {2, three}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t chipset;
        std::array<uint16_t, 3> first;  // the first three ids; the rest are 1
    };
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 4);
    std::vector<uint8_t> badHeader = good;
    badHeader[1] = 'X';
    const Case cases[] = {
        {"chipset 2's three ids", good, 2, {7, 264, 9}},
        {"chipset 1: zeros", good, 1, {0, 0, 0}},
        {"a chipset the database lacks", good, 3, {1, 1, 1}},
        {"cut inside chipset 2's struct", cut, 2, {1, 1, 1}},
        {"not a database", badHeader, 2, {1, 1, 1}},
        {"no bytes", {}, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        const std::array<uint16_t, 162> t = quillory::parseChipsetRecord(c.bytes, c.chipset).terrains;
        EXPECT_EQ((std::array<uint16_t, 3>{t[0], t[1], t[2]}), c.first) << c.what;
        for (size_t i = 3; i < t.size(); ++i) ASSERT_EQ(t[i], c.chipset == 1 && c.bytes == good && i < 60 ? 0 : 1) << c.what << " " << i;
    }
    // A real database: the test game's first chipset (when the test game is there).
    std::ifstream file(std::string(QUILLORY_TEST_GAME) + "/RPG_RT.ldb", std::ios::binary);
    if (!file) GTEST_SKIP() << "no test game at " << QUILLORY_TEST_GAME;
    const std::vector<uint8_t> real{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::array<uint16_t, 162> t = quillory::parseChipsetRecord(real, 1).terrains;
    EXPECT_EQ((std::array<uint16_t, 8>{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]}),
              (std::array<uint16_t, 8>{9, 9, 10, 1, 9, 1, 1, 1}));
}

TEST(StandingTiles, AtMostTheCapStandInTheMapsOrder) {
    quillory::MapTexture& m = quillory::mapTexture;
    m.widthTiles = 300;
    m.heightTiles = 300;
    m.lowerLayer.assign(90000, 5007);
    m.upperLayer.assign(90000, 10060);
    quillory::viewSettings.upright = quillory::UprightChoice{};
    quillory::viewSettings.upright.upperTiles[0] = uint64_t(1) << 60;
    std::array<uint16_t, 162> terrains;
    terrains.fill(1);
    terrains[18 + 7] = 4;
    quillory::viewSettings.upright.terrains[0] = 4;
    quillory::viewSettings.upright.terrainCount = 1;
    quillory::chooseStandingTiles(terrains);
    ASSERT_EQ(m.standingTiles.size(), quillory::kMaxStandingTiles);
    ASSERT_EQ(m.standingMask.size(), 90000u);
    // Both layers of the first 32768 tiles, in the map's order.
    EXPECT_EQ(std::count(m.standingMask.begin(), m.standingMask.end(), 3), 32768);
    EXPECT_EQ(std::count(m.standingMask.begin(), m.standingMask.end(), 0), 90000 - 32768);
    const quillory::StandingTile& last = m.standingTiles.back();
    EXPECT_EQ(last.x + last.y * 300, 32767);
    EXPECT_EQ(last.sourceX, (24 + 60 % 6) * 16);  // the upper tile's cell, after the lower one's
    EXPECT_EQ(last.sourceY, (60 - 48) / 6 * 16);
    // Nothing chosen: nothing stands.
    quillory::viewSettings.upright = quillory::UprightChoice{};
    quillory::chooseStandingTiles(terrains);
    EXPECT_TRUE(m.standingTiles.empty());
    EXPECT_TRUE(m.standingMask.empty());
    m.lowerLayer.clear();
    m.upperLayer.clear();
    quillory::resetMapTexture();
}
