// set_tile_animation: water, deep water and the animated tiles moving on the
// map texture, each step against a fresh paint of that step's frames; the
// chipset's settings read from the database; the list's life.
#include <array>
#include <functional>
#include <random>

#include "host/game_data.h"
#include "maptexture/maptexture.h"
#include "plugin/exports.h"
#include "core/state.h"
#include "support/fixture.h"
#include "support/world.h"

using quillory::mapTexture;
using testing_support::PluginTest;

namespace {

constexpr int32_t kChipsetId = 5;

// The synthetic chipset with see-through texels: a 4 x 4 checkerboard over
// the upper layer's cells (x from 288) and over the water's corner pieces,
// so that upper tiles show the water under them and pieces stack.
standin::IndexedPng chipsetImage() {
    standin::IndexedPng image = testing_support::syntheticImage(480, 256);
    for (int32_t y = 0; y < 256; ++y)
        for (int32_t x = 0; x < 480; ++x)
            if ((x >= 288 || (x < 96 && y < 64)) && ((x / 4 + y / 4) % 2 == 0)) image.pixels[size_t(y * 480 + x)] = 0;
    return image;
}

// The chipset a fresh paint of water frame `water` and animated-tile frame
// `animated` reads: each of those frames moved to where frame 0 is (water
// and deep water 16 texels a frame to the right, animated tiles 16 rows down).
std::vector<uint8_t> frameChipset(const std::vector<uint8_t>& c, int water, int animated) {
    std::vector<uint8_t> moved = c;
    auto at = [](int x, int y) { return size_t(y * 480 + x); };
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool kindB = y < 64;  // water B's pieces: columns 48 to 63 of the top rows
            if (y < 80 || y >= 112) moved[at(x, y)] = c[at(x + 16 * water, y)];
            if (kindB) moved[at(x + 48, y)] = c[at(x + 48 + 16 * water, y)];
        }
    for (int y = 64; y < 80; ++y)
        for (int x = 48; x < 96; ++x) moved[at(x, y)] = c[at(x, y + 16 * animated)];
    return moved;
}

standin::LcfMap mixedMap(uint32_t seed) {
    std::mt19937 random(seed);
    standin::LcfMap map = testing_support::plainMap(20, 15, 0, 0);
    map.chipsetId = kChipsetId;
    for (size_t i = 0; i < map.lower.size(); ++i) {
        switch (random() % 7) {
            case 0: map.lower[i] = uint16_t(random() % 2000); break;          // water A and B
            case 1: map.lower[i] = uint16_t(2000 + random() % 1000); break;   // deep water
            case 2: map.lower[i] = uint16_t(3000 + random() % 150); break;    // the three animated tiles
            case 3: map.lower[i] = uint16_t(3150 + random() % 850); break;    // ids past them: they stay
            case 4: map.lower[i] = uint16_t(4000 + random() % 1000); break;   // autotiles
            case 5: map.lower[i] = uint16_t(5000 + random() % 144); break;    // plain tiles
            default: map.lower[i] = uint16_t(random()); break;
        }
        map.upper[i] = random() % 2 == 0 ? uint16_t(10000 + random() % 144) : uint16_t(random() % 9952);
    }
    return map;
}

class TileAnimation : public PluginTest {
protected:
    // The game folder with the chipset, a database whose chipset kChipsetId has
    // these settings (chipset 1 the others, to show the map's id is the one
    // read), and the map as the current map.
    void install(int32_t type, int32_t speed, const standin::LcfMap& map) {
        testing_support::writePng(folder / "ChipSet" / "Sea.png", chipsetImage());
        standin::LcfDatabase database;
        database.chipsets[1] = {"Other", "Sea", 1 - type, 1 - speed};
        database.chipsets[kChipsetId] = {"Sea", "Sea", type, speed};
        testing_support::writeBytes(folder / "RPG_RT.ldb", standin::writeLcfDatabase(database));
        testing_support::installMap(folder, 1, map, "Sea");
    }
    static std::vector<uint8_t> texture() {
        const HostImage* t = host::image(mapTexture.texture);
        return std::vector<uint8_t>(t->pixels, t->pixels + size_t(t->width) * size_t(t->height));
    }
    // The map painted afresh from the chipset with these frames moved in.
    static std::vector<uint8_t> freshPaint(int water, int animated) {
        HostImage& chipset = *host::image(mapTexture.chipsetGraphic);
        const std::vector<uint8_t> original(chipset.pixels, chipset.pixels + 480 * 256);
        const std::vector<uint8_t> moved = frameChipset(original, water, animated);
        std::copy(moved.begin(), moved.end(), chipset.pixels);
        quillory::paintMapTexture(true);
        std::vector<uint8_t> painted = texture();
        std::copy(original.begin(), original.end(), chipset.pixels);
        quillory::paintMapTexture(true);
        return painted;
    }
};

// For each animation type and speed, every drawn frame of two whole cycles:
// the texture is a fresh paint of the frames of the step reached, and
// before the first step change it is the texture as built.
TEST_F(TileAnimation, EachStepIsAFreshPaintOfItsFrames) {
    struct Case {
        int32_t type, speed;
        int framesPerStep;
        std::array<int, 12> water;  // the water's frame at steps 0 to 11
        const char* upright;        // upper tiles that stand up, left off the floor: none when empty
    };
    const Case cases[] = {
        {0, 0, 24, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}, ""},
        {0, 1, 12, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}, ""},
        {1, 0, 24, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}, ""},
        {1, 1, 12, {0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2}, ""},
        {0, 1, 12, {0, 1, 2, 1, 0, 1, 2, 1, 0, 1, 2, 1}, "@set_upright_tiles 1, 7, 20, 33, 64, 99, 143"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << ", speed " << c.speed << " " << c.upright);
        quillory::viewSettings = {};
        install(c.type, c.speed, mixedMap(uint32_t(7 + c.type * 2 + c.speed)));
        if (*c.upright != '\0') {
            EXPECT_FALSE(comment(c.upright));
        }
        EXPECT_FALSE(comment("@load_map_to_texture"));
        ASSERT_EQ(mapTexture.standingTiles.empty(), *c.upright == '\0');
        std::array<std::vector<uint8_t>, 12> expected;
        for (int step = 0; step < 12; ++step) expected[size_t(step)] = freshPaint(c.water[size_t(step)], step % 4);
        ASSERT_NE(expected[0], expected[1]);

        EXPECT_FALSE(comment("@set_tile_animation true"));
        EXPECT_FALSE(comment("@load_map_to_texture"));
        EXPECT_FALSE(comment("@init_mode7 true"));
        EXPECT_EQ(mapTexture.animation.type, c.type);
        EXPECT_EQ(mapTexture.animation.speed, c.speed);
        ASSERT_EQ(texture(), expected[0]);
        for (int frame = 1; frame <= 2 * 12 * c.framesPerStep; ++frame) {
            drawPicture();
            const int step = (frame / c.framesPerStep) % 12;
            ASSERT_EQ(texture(), expected[size_t(step)]) << "drawn frame " << frame << ", step " << step;
        }
    }
    EXPECT_TRUE(standin::state().messages.empty());
}

// Without the word the texture never changes and nothing is listed; off
// again, the tiles keep the frame they show; a picture that is not the
// view's, or a view that is off, counts no frame.
TEST_F(TileAnimation, OnlyDrawnFramesWithTheWordMoveTheTiles) {
    install(0, 1, mixedMap(3));
    EXPECT_FALSE(comment("@load_map_to_texture"));
    EXPECT_FALSE(comment("@init_mode7 true"));
    const std::vector<uint8_t> built = texture();
    for (int frame = 0; frame < 50; ++frame) drawPicture();
    EXPECT_EQ(texture(), built);
    EXPECT_FALSE(mapTexture.animation.listed);
    EXPECT_EQ(mapTexture.animation.places.capacity(), 0u);

    // On after the load: the list is made at the first drawn frame, which counts as the first.
    EXPECT_FALSE(comment("@set_tile_animation true"));
    for (int frame = 1; frame < 12; ++frame) drawPicture();
    EXPECT_TRUE(mapTexture.animation.listed);
    EXPECT_EQ(texture(), built);
    drawPicture(2);  // not the view's picture
    EXPECT_FALSE(comment("@init_mode7 false"));
    drawPicture();
    EXPECT_FALSE(comment("@init_mode7 true"));
    EXPECT_EQ(texture(), built);
    drawPicture();
    const std::vector<uint8_t> stepOne = texture();
    EXPECT_NE(stepOne, built);
    EXPECT_FALSE(comment("@set_tile_animation false"));
    for (int frame = 0; frame < 50; ++frame) drawPicture();
    EXPECT_EQ(texture(), stepOne);
}

// The list is made once per build and holds the moving tiles only; frames
// do not grow it, a second load replaces it, and a map change, a new game
// and a loaded game throw it away with its memory.
TEST_F(TileAnimation, TheListLivesAsLongAsTheBuild) {
    const standin::LcfMap map = mixedMap(11);
    size_t moving = 0;
    for (uint16_t id : map.lower) moving += id < 3150 ? 1 : 0;
    for (const auto& reset : testing_support::gameResets()) {
        install(0, 0, map);
        EXPECT_FALSE(comment("@set_tile_animation true"));
        EXPECT_FALSE(comment("@load_map_to_texture"));
        EXPECT_FALSE(comment("@init_mode7 true"));
        ASSERT_EQ(mapTexture.animation.places.size(), moving);
        const size_t capacity = mapTexture.animation.places.capacity();
        for (int frame = 0; frame < 1000; ++frame) drawPicture();
        EXPECT_EQ(mapTexture.animation.places.size(), moving);
        EXPECT_EQ(mapTexture.animation.places.capacity(), capacity);
        EXPECT_FALSE(comment("@load_map_to_texture"));
        EXPECT_EQ(mapTexture.animation.places.size(), moving);
        EXPECT_EQ(mapTexture.animation.frames, 0u);
        reset();
        EXPECT_FALSE(mapTexture.animation.listed);
        EXPECT_EQ(mapTexture.animation.places.capacity(), 0u);
        EXPECT_TRUE(quillory::viewSettings.tileAnimation);  // the setting stays
    }
}

// The reader of the database trusts nothing: every cut of a database reads
// the defaults or the item's settings, never anything else; ids that are
// not there, files of another kind and odd values read the defaults.
TEST(ChipsetAnimation, ReadsTheMapsChipsetAndTrustsNothing) {
    standin::LcfDatabase database;
    database.chipsets[1] = {"A", "A", 1, 0};
    database.chipsets[3] = {"B", "B", 0, 1};
    database.chipsets[300] = {"C", "C", 1, 1};
    database.chipsets[301] = {"D", "D", 7, -2};
    database.actorNames[1] = "Alex";
    const std::vector<uint8_t> file = standin::writeLcfDatabase(database);
    struct Case {
        int32_t id, type, speed;
    };
    const Case cases[] = {{1, 1, 0}, {3, 0, 1}, {300, 1, 1}, {301, 0, 0}, {2, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case& c : cases) {
        const quillory::ChipsetRecord a = quillory::parseChipsetRecord(file, c.id);
        EXPECT_EQ(a.animationType, c.type) << c.id;
        EXPECT_EQ(a.animationSpeed, c.speed) << c.id;
        for (size_t cut = 0; cut < file.size(); ++cut) {
            const quillory::ChipsetRecord part =
                quillory::parseChipsetRecord(std::span(file).first(cut), c.id);
            EXPECT_TRUE((part.animationType == 0 && part.animationSpeed == 0) || (part.animationType == c.type && part.animationSpeed == c.speed))
                << c.id << " cut at " << cut;
        }
    }
    std::vector<uint8_t> map = standin::writeLcfMap(testing_support::plainMap(2, 2, 0, 0));
    EXPECT_EQ(quillory::parseChipsetRecord(map, 1).animationType, 0);
    std::mt19937 random(5);
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> noise = file;
        for (int k = 0; k < 4; ++k) noise[random() % noise.size()] = uint8_t(random());
        const quillory::ChipsetRecord a = quillory::parseChipsetRecord(noise, int32_t(random() % 4));
        EXPECT_TRUE(a.animationType == 0 || a.animationType == 1);
        EXPECT_TRUE(a.animationSpeed == 0 || a.animationSpeed == 1);
    }
}

// The frame order, literally: water 1-2-3-2 or 1-2-3, animated tiles 1-2-3-4,
// nothing else moves; a step is 24 drawn frames slow, 12 fast.
TEST(ChipsetAnimation, FramesByIdAndStep) {
    struct Case {
        int32_t id;
        int32_t type;
        std::array<int32_t, 6> frames;  // at steps 0 to 5
    };
    const Case cases[] = {
        {0, 0, {0, 1, 2, 1, 0, 1}},    {1999, 0, {0, 1, 2, 1, 0, 1}}, {2500, 1, {0, 1, 2, 0, 1, 2}},
        {3000, 0, {0, 1, 2, 3, 0, 1}}, {3149, 1, {0, 1, 2, 3, 0, 1}}, {3150, 0, {0, 0, 0, 0, 0, 0}},
        {4000, 0, {0, 0, 0, 0, 0, 0}}, {5000, 1, {0, 0, 0, 0, 0, 0}}, {-1, 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        for (uint32_t step = 0; step < 6; ++step)
            EXPECT_EQ(quillory::animationFrame(c.id, c.type, step), c.frames[step]) << c.id << " step " << step;
    EXPECT_EQ(quillory::framesPerStep(0), 24);
    EXPECT_EQ(quillory::framesPerStep(1), 12);
}

}  // namespace
