// Sprites on the floor: projection, culling, ordering, the image sources,
// and the reset, checked on the host's recorded draw calls.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>

#include "plugin/exports.h"
#include "core/state.h"
#include "sprites/sprites.h"
#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/world.h"
#include "reference/floor_reference.h"
#include "view/view.h"

using quillory::viewSettings;
using testing_support::PluginTest;

namespace {

constexpr uint16_t kNothing = 0xFFFF;

struct Rect {
    int32_t x, y, w, h;
    friend bool operator==(const Rect&, const Rect&) = default;
};
std::ostream& operator<<(std::ostream& o, const Rect& r) {
    return o << "(" << r.x << ", " << r.y << ", " << r.w << ", " << r.h << ")";
}
Rect dst(const standin::DrawCall& d) { return {d.dstX, d.dstY, d.dstWidth, d.dstHeight}; }
Rect src(const standin::DrawCall& d) { return {d.srcX, d.srcY, d.srcWidth, d.srcHeight}; }

class Sprites : public PluginTest {
protected:
    // A 40 x 30 map with the hero at (20, 15), charset "Hero", and the given events.
    void SetUp() override {
        PluginTest::SetUp();
        testing_support::writeSyntheticChipset(folder, "Synth");
        testing_support::writePng(folder / "CharSet" / "Hero.png", testing_support::syntheticImage(288, 256));
        testing_support::writePng(folder / "CharSet" / "People.png", testing_support::syntheticImage(288, 256));
        testing_support::writePng(folder / "Picture" / "sheet.png", testing_support::syntheticImage(8 * 32, 48));
        testing_support::writePng(folder / "Picture" / "tree.png", testing_support::syntheticImage(40, 60));
        standin::Character& hero = standin::hero();
        hero.record.x = 20;
        hero.record.y = 15;
        standin::setCharset(hero, "Hero", 0);
    }

    // Events as (id, dx, dy) tiles from the hero, with charset People.
    void loadMap(std::vector<std::array<int, 3>> events = {}) {
        standin::LcfMap map = testing_support::plainMap(40, 30, 5000, kNothing);
        for (const auto& [id, dx, dy] : events) {
            standin::LcfEvent e;
            e.id = id;
            e.x = 20 + dx;
            e.y = 15 + dy;
            e.charset = "People";
            map.events.push_back(e);
        }
        testing_support::installMap(folder, 1, map, "Synth");
        standin::centreScrollOnHero();
        comment("@load_map_to_texture");
        comment("@init_mode7 true");
    }

    std::vector<standin::DrawCall> frame() {
        standin::state().draws.clear();
        drawPicture(1);
        return standin::state().draws;
    }

    // The draw calls of one character, in drawing order.
    static std::vector<standin::DrawCall> of(const std::vector<standin::DrawCall>& draws, const std::string& image) {
        std::vector<standin::DrawCall> found;
        for (const auto& d : draws)
            if (d.imageName == image) found.push_back(d);
        return found;
    }
};

TEST_F(Sprites, HeroStandsAtTheSamePlaceAtEveryAngle) {
    loadMap();
    for (int a = 0; a <= 360; a += 5) {
        viewSettings.angle = float(a);
        const auto draws = of(frame(), "CharSet/Hero.png");
        ASSERT_EQ(draws.size(), 1u) << a;
        EXPECT_EQ(dst(draws[0]), (Rect{146, 170, 28, 38})) << "angle " << a;
    }
    const quillory::SpriteEntry& hero = *quillory::heroEntry;
    EXPECT_EQ(hero.screenX, 160);
    EXPECT_EQ(hero.footRow, 208);
    EXPECT_EQ(hero.drawWidth, 28);
    EXPECT_EQ(hero.drawHeight, 38);
}

TEST_F(Sprites, CharactersNorthAndEastOfTheHero) {
    loadMap({{1, 0, -2}, {2, 2, 0}});
    frame();
    const quillory::SpriteEntry* north = nullptr;
    const quillory::SpriteEntry* east = nullptr;
    for (const auto& e : quillory::spriteList) {
        if (e->character == host::eventById(1)) north = e.get();
        if (e->character == host::eventById(2)) east = e.get();
    }
    ASSERT_TRUE(north && east);
    EXPECT_EQ(north->footRow, 152);
    EXPECT_EQ(north->drawWidth, 21);
    EXPECT_EQ(north->drawHeight, 29);
    EXPECT_EQ(east->screenX, 243);
    EXPECT_EQ(east->footRow, 208);
    // Farthest first: the northern character is drawn before the hero.
    const auto draws = frame();
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(dst(draws[0]).y, 152 - 29);
}

struct CullCase {
    const char* what;
    int dy;             // tiles south of the hero (toward the eye at angle 270)
    int32_t horizonRow;
    bool drawn;
};

TEST_F(Sprites, OnlyFootRowsBelowTheHorizonAndAbove350AreDrawn) {
    const CullCase cases[] = {
        {"foot row on the horizon", -2, 152, false},
        {"one row below the horizon", -2, 151, true},
        {"32 pixels toward the eye: row 319", 2, 50, true},
        {"48 pixels toward the eye: row 425", 3, 50, false},
        {"behind the eye", 13, 50, false},
    };
    for (const CullCase& c : cases) {
        onNewGame();
        viewSettings = quillory::ViewSettings{};
        loadMap({{1, 0, c.dy}});
        viewSettings.horizonRow = c.horizonRow;
        const auto draws = of(frame(), "CharSet/People.png");
        EXPECT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
    }
    // Behind the eye the foot row is negative: kept to 16 bits it reads 65277 and sorts last.
    EXPECT_GT(quillory::spriteList.back()->footRow, 60000);
}

TEST_F(Sprites, ProjectionThatWrapsIn16BitsIsNotDrawn) {
    // A sprite 100 pixels toward the eye has depth 0.001: its foot row, far
    // below the screen, would wrap into the window if kept to 16 bits.
    loadMap({{1, 0, 0}});
    comment("@add_sprite near, \"Picture/tree.png\", 24, 32, 1, 1, 1, 0, 100");
    viewSettings.zValue = 1.0091115f;
    frame();
    const quillory::SpriteEntry* found = nullptr;
    for (const auto& e : quillory::spriteList)
        if (e->image != nullptr) found = e.get();
    ASSERT_NE(found, nullptr);
    const quillory::SpriteEntry& near = *found;
    ASSERT_EQ(near.image->offsetY, 100);
    const double real = double(viewSettings.zValue) * 260.0 / double(float(0.001)) - 25;
    ASSERT_GT(real, 65536.0);
    ASSERT_GT(near.footRow, viewSettings.horizonRow);  // the stored remainder lies in the window
    ASSERT_LE(near.footRow, 349);
    EXPECT_TRUE(of(frame(), "Picture/tree.png").empty());
}

TEST_F(Sprites, SpriteStraddlingTheLeftEdgeIsDrawnClipped) {
    loadMap({{1, -4, 0}});
    const auto draws = of(frame(), "CharSet/People.png");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(dst(draws[0]), (Rect{-6 - 14, 170, 28, 38}));
    bool visible = false;
    for (int x = 0; x < 8; ++x) visible = visible || standin::screenPixel(x, 190) != standin::screenPixel(x, 100);
    EXPECT_TRUE(visible);
}

TEST_F(Sprites, CharsetCellFollowsStepDirectionAndAngle) {
    struct Case {
        float angle;
        int direction, step, index;
        Rect source;
    };
    const Case cases[] = {
        {270, 2, 0, 0, {0, 64, 24, 32}},     {0, 2, 0, 0, {0, 32, 24, 32}},   {44.9f, 2, 0, 0, {0, 32, 24, 32}},
        {45, 2, 0, 0, {0, 0, 24, 32}},       {270, 1, 1, 0, {24, 32, 24, 32}}, {270, 3, 2, 0, {48, 96, 24, 32}},
        {270, 0, 3, 5, {72 + 24, 128, 24, 32}}, {180, 0, 0, 0, {0, 32, 24, 32}}, {90, 0, 0, 0, {0, 64, 24, 32}},
    };
    loadMap({{1, 2, 0}});
    standin::Character& e = *standin::eventWithId(1);
    for (const Case& c : cases) {
        viewSettings.angle = c.angle;
        e.record.direction = c.direction;
        e.record.animationStep = c.step;
        e.record.charsetIndex = c.index;
        const auto draws = of(frame(), "CharSet/People.png");
        ASSERT_EQ(draws.size(), 1u) << c.angle;
        EXPECT_EQ(src(draws[0]), c.source) << "angle " << c.angle << " direction " << c.direction;
    }
}

TEST_F(Sprites, EmptyCharsetShowsAnUpperChipsetTile) {
    loadMap({{1, 2, 0}});
    standin::Character& e = *standin::eventWithId(1);
    const std::pair<int, Rect> cases[] = {
        {0, {288, 128, 16, 16}}, {100, {448, 128, 16, 16}}, {47, {368, 240, 16, 16}}, {48, {384, 0, 16, 16}}};
    for (const auto& [index, source] : cases) {
        standin::setCharset(e, "", index);
        const auto draws = of(frame(), "ChipSet/Synth.png");
        ASSERT_EQ(draws.size(), 1u) << index;
        EXPECT_EQ(src(draws[0]), source) << index;
        EXPECT_EQ(dst(draws[0]).w, 28);
    }
    standin::setCharset(e, "", 144);  // no such tile
    EXPECT_TRUE(of(frame(), "ChipSet/Synth.png").empty());
}

TEST_F(Sprites, AddedSpritesKindsCellsAndOffsets) {
    loadMap({{1, 2, 0}, {2, -2, 0}});
    comment("@add_sprite sheet, \"Picture/sheet.png\", 32, 48, 8, 1, 1");   // kind 2
    comment("@add_sprite single, \"Picture/tree.png\", 40, 60, 1, 1, 2");   // kind 0
    comment("@add_sprite rows, \"Picture/tree.png\", 40, 60, 1, 2, 2");     // kind 1
    comment("@add_sprite both, \"Picture/sheet.png\", 32, 48, 8, 3, 2");    // kind 3
    comment("@add_sprite nobody, \"Picture/tree.png\", 40, 60, 1, 1, 99");  // no such event: no entry
    ASSERT_EQ(quillory::spriteList.size(), size_t(3 + 4));
    EXPECT_EQ(quillory::imageCache.size(), 2u);  // each file loaded once
    const uint16_t kinds[] = {2, 0, 1, 3};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(quillory::spriteList[size_t(3 + i)]->image->kind, kinds[i]);
    EXPECT_EQ(quillory::spriteList[3]->image->offsetX, 0);

    standin::eventWithId(1)->record.direction = 1;
    viewSettings.angle = 270;
    auto sheet = of(frame(), "Picture/sheet.png");
    ASSERT_EQ(sheet.size(), 1u);  // kind 3 draws nothing
    EXPECT_EQ(src(sheet[0]), (Rect{2 * 32, 0, 32, -1}));
    viewSettings.angle = 225;
    sheet = of(frame(), "Picture/sheet.png");
    EXPECT_EQ(src(sheet[0]), (Rect{3 * 32, 0, 32, -1}));
    EXPECT_EQ(of(frame(), "Picture/tree.png").size(), 1u);  // kind 1 draws nothing
}

TEST_F(Sprites, OffsetsAreSignedAndCountTwiceForSingleImages) {
    loadMap({{1, 0, -3}});
    comment("@add_sprite a, \"Picture/tree.png\", 24, 32, 1, 1, 1, 8, 0");
    comment("@add_sprite b, \"Picture/sheet.png\", 24, 32, 8, 1, 1, 8, 0");
    comment("@add_sprite c, \"Picture/sheet.png\", 24, 32, 8, 1, 1, -8, 0");
    comment("@add_sprite d, \"Picture/sheet.png\", 24, 32, 8, 1, 1");
    viewSettings.angle = 270;
    const auto draws = frame();
    const auto single = of(draws, "Picture/tree.png");
    const auto sheets = of(draws, "Picture/sheet.png");
    ASSERT_EQ(single.size(), 1u);
    ASSERT_EQ(sheets.size(), 3u);
    // Same world offset: the single image is 8 screen pixels further right.
    const standin::DrawCall* plus = nullptr;
    const standin::DrawCall* minus = nullptr;
    const standin::DrawCall* none = nullptr;
    for (const auto& d : sheets) {
        if (d.dstX > 160) plus = &d;
        else if (d.dstX + d.dstWidth / 2 < 150) minus = &d;
        else none = &d;
    }
    ASSERT_TRUE(plus && minus && none);
    EXPECT_EQ(single[0].dstX, plus->dstX + 8);
    // -8 moves the sprite as far left as +8 moves it right, not 65528 pixels away.
    EXPECT_NEAR((plus->dstX - none->dstX), (none->dstX - minus->dstX), 1);
    EXPECT_EQ(quillory::spriteList.size(), 6u);
}

TEST_F(Sprites, SevenOrNineParametersForAddSprite) {
    loadMap({{1, 2, 0}});
    comment("@add_sprite a, \"Picture/tree.png\", 24, 32, 1, 1, 1");
    comment("@add_sprite b, \"Picture/tree.png\", 24, 32, 1, 1, 1, 5, -6");
    EXPECT_EQ(quillory::spriteList[2]->image->offsetX, 0);
    EXPECT_EQ(quillory::spriteList[3]->image->offsetX, 5);
    EXPECT_EQ(quillory::spriteList[3]->image->offsetY, 65530);
    // The same sprite name on the same event again replaces its entry.
    comment("@add_sprite a, \"Picture/tree.png\", 20, 30, 1, 1, 1, 0, -1");
    ASSERT_EQ(quillory::spriteList.size(), 4u);
    EXPECT_EQ(quillory::spriteImages.byName.at("a"), quillory::spriteList[2]->image);
    EXPECT_EQ(quillory::spriteList[2]->image->offsetY, 65535);
    EXPECT_EQ(quillory::spriteList[2]->width, 20);
    EXPECT_EQ(of(frame(), "Picture/tree.png").size(), 2u);
    // Names that differ in letter case are two cache keys.
    testing_support::writePng(folder / "Picture" / "Tree.png", testing_support::syntheticImage(40, 60));
    comment("@add_sprite e, \"Picture/Tree.png\", 24, 32, 1, 1, 1");
    EXPECT_EQ(quillory::imageCache.size(), 4u);  // two pictures, two charsets
}

TEST_F(Sprites, HeroSheetFromChangeHeroSprite) {
    comment("@change_hero_sprite \"Picture/sheet.png\", 32, 48, 8");  // no sprite list yet: nothing
    EXPECT_EQ(quillory::spriteImages.owned.size(), 0u);
    loadMap();
    comment("@change_hero_sprite \"Picture/sheet.png\", 32, 48, 8");
    ASSERT_NE(quillory::heroEntry->image, nullptr);
    EXPECT_EQ(quillory::heroEntry->image->kind, 2);
    // The file was not cached: it is loaded the first time the hero is drawn.
    standin::hero().record.direction = 2;
    auto draws = of(frame(), "Picture/sheet.png");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(src(draws[0]), (Rect{4 * 32, 0, 32, -1}));
    EXPECT_EQ(dst(draws[0]), (Rect{160 - 19, 208 - 57, 38, 57}));
    // A second command reuses the record; kind and offsets stay.
    quillory::SpriteImage* record = quillory::heroEntry->image;
    comment("@change_hero_sprite \"Picture/sheet.png\", 64, 48, 4");
    EXPECT_EQ(quillory::heroEntry->image, record);
    EXPECT_EQ(record->cellCount, 4);
    EXPECT_EQ(quillory::heroEntry->width, 64);
    EXPECT_EQ(record->kind, 2);
    EXPECT_EQ(record->offsetX, 0);
    // Zero cells: nothing drawn for the hero, nothing divided by zero.
    comment("@change_hero_sprite \"Picture/sheet.png\", 32, 48, 0");
    EXPECT_TRUE(of(frame(), "Picture/sheet.png").empty());
}

// A walking sheet's row: the facing as seen from the camera, by hand.
// Facing 0 up, 1 right, 2 down, 3 left on the map; rows from the top: 4 rows
// away, right, toward, left; 8 rows away, away-right, right, toward-right,
// toward, toward-left, left, away-left.
TEST(WalkingSheet, RowIsTheFacingSeenFromTheCamera) {
    const struct {
        int rows, facing;
        float angle;
        int row;
    } cases[] = {
        // At the angle at load the row is the facing (the charset's rows).
        {4, 0, 270, 0}, {4, 1, 270, 1}, {4, 2, 270, 2}, {4, 3, 270, 3},
        {8, 0, 270, 0}, {8, 1, 270, 2}, {8, 2, 270, 4}, {8, 3, 270, 6},
        // A quarter turn of the view shifts four rows by one and eight by two;
        // the four rows change where the charset's do (whole degrees 45, 135, ...).
        {4, 2, 0, 1}, {4, 2, 44.9f, 1}, {4, 2, 45, 0}, {4, 2, 90, 0}, {4, 2, 180, 3}, {4, 0, 90, 2},
        {4, 1, 360, 0}, {4, 3, 315, 2}, {4, 3, 314.9f, 3},
        {8, 2, 0, 2}, {8, 2, 90, 0}, {8, 2, 180, 6}, {8, 0, 90, 4}, {8, 1, 360, 0},
        // Eighths: the diagonals, and the edges between rows at 22.5 degrees (whole degrees taken).
        {8, 2, 225, 5}, {8, 2, 315, 3}, {8, 0, 225, 1}, {8, 0, 315, 7},
        {8, 2, 292.9f, 4}, {8, 2, 293, 3}, {8, 1, 22.9f, 0}, {8, 1, 23, 7}, {8, 3, 157, 1}, {8, 3, 158, 0},
        // Facings out of 0 to 3 count in quarter turns.
        {8, -1, 270, 6}, {4, 5, 270, 1}, {8, 6, 270, 4}, {4, -2147483647 - 1, 270, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quillory::walkingRow(c.rows, c.facing, c.angle), c.row)
            << c.rows << " rows, facing " << c.facing << ", angle " << c.angle;
}

// Four rows are the charset's rows at every whole and half degree: the rule
// for charsets, written literally.
TEST(WalkingSheet, FourRowsAreTheCharsetsRows) {
    for (int facing = -4; facing <= 8; ++facing)
        for (int half = 0; half <= 720; ++half) {
            const float angle = float(half) / 2.0f;
            const int q = (int(angle) + 135) / 90;
            const int row = ((facing - q) % 4 + 4) % 4;
            ASSERT_EQ(quillory::walkingRow(4, facing, angle), row) << "facing " << facing << ", angle " << angle;
        }
}

TEST(WalkingSheet, CellIsTheWalkingStep) {
    const struct {
        int cells, step, cell;
    } cases[] = {
        {3, 0, 0}, {3, 1, 1}, {3, 2, 2}, {3, 3, 1}, {3, 4, 0}, {3, -1, 1}, {3, 7, 1},  // the charset's columns
        {4, 0, 0}, {4, 1, 1}, {4, 2, 2}, {4, 3, 3}, {4, 5, 1}, {4, -2147483647 - 1, 0},
        {2, 0, 0}, {2, 1, 1}, {2, 2, 0}, {2, 3, 1}, {1, 2, 0}, {6, 3, 3}, {6, 6, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(quillory::walkingCell(c.cells, c.step), c.cell) << c.cells << " cells, step " << c.step;
}

// The walking sheet drawn: the cell of the step in the row of the facing,
// WIDTH x HEIGHT, in the common rectangle; for add_sprite and for the hero.
TEST_F(Sprites, WalkingSheetsDrawTheirCell) {
    testing_support::writePng(folder / "Picture" / "walk.png", testing_support::syntheticImage(3 * 20, 8 * 30));
    loadMap({{1, 2, 0}});
    comment("@add_sprite walker, \"Picture/walk.png\", 20, 30, 3, 8, 1");
    ASSERT_EQ(quillory::spriteList.back()->image->kind, quillory::WalkingSheet);
    standin::Character& e = *standin::eventWithId(1);
    const struct {
        float angle;
        int facing, step;
        Rect source;
    } cases[] = {{270, 2, 1, {20, 4 * 30, 20, 30}}, {225, 2, 2, {40, 5 * 30, 20, 30}},
                 {0, 3, 3, {20, 4 * 30, 20, 30}},   {90, 1, 0, {0, 6 * 30, 20, 30}}};
    for (const auto& c : cases) {
        viewSettings.angle = c.angle;
        e.record.direction = c.facing;
        e.record.animationStep = c.step;
        const auto draws = of(frame(), "Picture/walk.png");
        ASSERT_EQ(draws.size(), 1u) << c.angle;
        EXPECT_EQ(src(draws[0]), c.source) << "angle " << c.angle << " facing " << c.facing << " step " << c.step;
    }
    // In the place of a rotating sheet of the same size.
    viewSettings.angle = 270;
    const Rect walking = dst(of(frame(), "Picture/walk.png")[0]);
    testing_support::writePng(folder / "Picture" / "strip.png", testing_support::syntheticImage(8 * 20, 30));
    comment("@add_sprite walker, \"Picture/strip.png\", 20, 30, 8, 1, 1");
    EXPECT_EQ(dst(of(frame(), "Picture/strip.png").at(0)), walking);

    // The hero: ROWS is read only when the comment has it.
    standin::hero().record.direction = 1;
    standin::hero().record.animationStep = 2;
    comment("@change_hero_sprite \"Picture/walk.png\", 20, 30, 3, 4");
    EXPECT_EQ(src(of(frame(), "Picture/walk.png").at(0)), (Rect{40, 30, 20, 30}));
    comment("@change_hero_sprite \"Picture/sheet.png\", 32, 48, 8");
    EXPECT_EQ(quillory::heroEntry->image->kind, quillory::RotatingSheet);
    EXPECT_EQ(src(of(frame(), "Picture/sheet.png").at(0)), (Rect{2 * 32, 0, 32, -1}));
    // Other row counts draw nothing; a cell past the image is skipped.
    comment("@change_hero_sprite \"Picture/walk.png\", 20, 30, 3, 2");
    EXPECT_TRUE(of(frame(), "Picture/walk.png").empty());
    comment("@change_hero_sprite \"Picture/walk.png\", 20, 31, 3, 8");
    standin::hero().record.direction = 2;  // row 4 fits, from y 124 to 155
    EXPECT_EQ(of(frame(), "Picture/walk.png").size(), 1u);
    standin::hero().record.direction = 3;  // row 6 ends at y 217: inside; row 7 would not be
    EXPECT_EQ(of(frame(), "Picture/walk.png").size(), 1u);
    comment("@change_hero_sprite \"Picture/walk.png\", 20, 35, 3, 8");
    EXPECT_TRUE(of(frame(), "Picture/walk.png").empty());  // row 6 runs from 210 to 245, past 240
}

TEST_F(Sprites, MissingGraphicsDrawNothingAndTheRestIsDrawn) {
    loadMap({{1, 2, 0}, {2, -2, 0}});
    standin::setCharset(*standin::eventWithId(1), "Nobody", 0);
    comment("@add_sprite x, \"Picture/missing.png\", 24, 32, 1, 1, 2");
    const auto draws = frame();
    EXPECT_EQ(of(draws, "CharSet/People.png").size(), 1u);
    EXPECT_EQ(of(draws, "CharSet/Hero.png").size(), 1u);
    EXPECT_EQ(draws.size(), 2u);
    EXPECT_EQ(quillory::imageCache.count("CharSet/Nobody.png"), 1u);  // cached all the same
}

TEST_F(Sprites, SortKeepsTheLastFramesOrderAndTheHeroEntry) {
    loadMap({{1, 2, 0}, {2, -2, 0}, {3, 0, -2}});
    frame();
    const std::vector<quillory::SpriteEntry*> first = [] {
        std::vector<quillory::SpriteEntry*> v;
        for (auto& e : quillory::spriteList) v.push_back(e.get());
        return v;
    }();
    EXPECT_EQ(first[0]->character, host::eventById(3));  // farthest first
    // Three entries share row 208: the build order hero, event 2, event 1 holds.
    EXPECT_EQ(first[1]->character, host::hero());
    EXPECT_EQ(first[2]->character, host::eventById(2));
    EXPECT_EQ(first[3]->character, host::eventById(1));
    for (int i = 0; i < 5; ++i) frame();
    for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(quillory::spriteList[i].get(), first[i]);
    EXPECT_EQ(quillory::heroEntry, first[1]);
    EXPECT_EQ(quillory::heroEntry->character, host::hero());
}

// The order as the plain stable insertion sort gives it, from the list's
// current order: the reference that sortSpritesByRow is held against.
std::vector<quillory::SpriteEntry*> insertionSorted() {
    std::vector<quillory::SpriteEntry*> v;
    for (auto& e : quillory::spriteList) v.push_back(e.get());
    for (size_t i = 1; i < v.size(); ++i) {
        quillory::SpriteEntry* taken = v[i];
        size_t j = i;
        while (j > 0 && v[j - 1]->footRow > taken->footRow) {
            v[j] = v[j - 1];
            --j;
        }
        v[j] = taken;
    }
    return v;
}

// Random lists, frame after frame: rows that barely change, that change
// everywhere, few distinct rows (many ties) and the whole 16-bit range.
TEST_F(Sprites, SortGivesTheInsertionSortsOrderOnRandomScenes) {
    std::mt19937 random(7);
    for (int scene = 0; scene < 120; ++scene) {
        quillory::clearSpriteList();
        const size_t sizes[] = {2, 3, 17, 64, 65, 300, 1000, 4000};
        const size_t n = sizes[random() % std::size(sizes)];
        for (size_t i = 0; i < n; ++i) quillory::appendSprite(std::make_unique<quillory::SpriteEntry>());
        const uint32_t range = std::array<uint32_t, 4>{3, 40, 400, 65536}[random() % 4];
        for (int frame = 0; frame < 6; ++frame) {
            const uint32_t changed = std::array<uint32_t, 4>{0, 1, 20, 100}[random() % 4];  // percent
            for (auto& e : quillory::spriteList)
                if (frame == 0 || random() % 100 < changed) e->footRow = uint16_t(random() % range);
            if (frame > 0 && random() % 3 == 0) {  // a few rows up or down by one
                for (auto& e : quillory::spriteList)
                    if (random() % 10 == 0) e->footRow = uint16_t(e->footRow + (random() % 2 ? 1 : -1));
            }
            const std::vector<quillory::SpriteEntry*> expected = insertionSorted();
            quillory::sortSpritesByRow();
            ASSERT_EQ(quillory::spriteList.size(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(quillory::spriteList[i].get(), expected[i])
                    << "scene " << scene << " frame " << frame << " position " << i << " of " << n;
        }
    }
    quillory::clearSpriteList();
}

// Any command with any parameters, then a frame: nothing is read or written
// outside an image or the screen, and no conversion is undefined (sanitizers).
TEST_F(Sprites, RandomCommandsNeverBreakTheFrame) {
    loadMap({{1, 2, 0}, {2, -2, -3}, {3, 0, 5}});
    testing_support::writePng(folder / "Panorama" / "sky.png", testing_support::syntheticImage(100, 20));
    const char* words[] = {"rotate_to", "rotate_right_by", "rotate_left_by", "set_texture_scale", "set_z_value",
                           "set_horizon", "set_rotational_offset", "set_wrapping", "set_mode7_picture_id",
                           "init_mode7", "usingBackground", "change_hero_sprite", "add_sprite", "set_background",
                           "load_map_to_texture", "set_boundary_texture", "is_mode7_rendering"};
    const char* parameters[] = {"0", "1", "-1", "2", "7.5", "-0.001", "1e300", "-1e300", "2147483648", "-2147483649",
                                "65536", "-32769", "360", "1e-300", "yes", "no", "Picture/tree.png",
                                "Picture/sheet.png", "\"Panorama/sky.png\"", "missing.png", "\"\""};
    std::mt19937 random(99);
    for (int round = 0; round < 3000; ++round) {
        std::string text = std::string("@") + words[random() % std::size(words)];
        const int count = int(random() % 10);
        // Mostly commas, as the game separates parameters; sometimes spaces, which join them.
        const char* separators[] = {", ", ",", " "};
        for (int i = 0; i < count; ++i)
            text += std::string(i == 0 ? " " : separators[random() % 3]) + parameters[random() % std::size(parameters)];
        comment(text);
        if (random() % 4 == 0) {
            viewSettings.mode7Enabled = true;
            drawPicture(viewSettings.mode7PictureId);
        }
        if (random() % 200 == 0) onNewGame();
        if (random() % 50 == 0) standin::setScreenLayout(320 + int32_t(random() % 20), random() % 2);
        ASSERT_TRUE(standin::screenGuardsIntact()) << text;
    }
}

// ---------------------------------------------------------------- reset

TEST_F(Sprites, ResetDestroysEverythingInOrderAndKeepsTheSettings) {
    loadMap({{1, 2, 0}});
    comment("@add_sprite b, \"Picture/sheet.png\", 32, 48, 8, 1, 1");
    comment("@add_sprite a, \"Picture/tree.png\", 24, 32, 1, 1, 1");
    comment("@set_boundary_texture 0, 0");
    testing_support::writePng(folder / "Panorama" / "sky.png", testing_support::syntheticImage(720, 240));
    comment("@set_background \"Panorama/sky.png\"");
    comment("@rotate_to 45");
    comment("@set_wrapping yes");
    comment("@usingBackground no");
    frame();  // caches the charsets
    const std::vector<uint32_t> expected = {
        quillory::mapTexture.chipsetGraphic.id, quillory::mapTexture.texture.id,
        quillory::imageCache.at("CharSet/Hero.png").id, quillory::imageCache.at("CharSet/People.png").id,
        quillory::imageCache.at("Picture/sheet.png").id, quillory::imageCache.at("Picture/tree.png").id,
        quillory::boundaryTexture.id, quillory::backgroundImage.id};
    EXPECT_EQ(quillory::panorama.width, 720);

    standin::state().destroyed.clear();
    const HostScriptLine other{10820};
    EXPECT_TRUE(onEventCommand(&other));
    EXPECT_TRUE(standin::state().destroyed.empty());
    const HostScriptLine transfer{10830};
    EXPECT_TRUE(onEventCommand(&transfer));
    EXPECT_EQ(standin::state().destroyed, expected);

    EXPECT_EQ(quillory::spriteList.size(), size_t(0));
    EXPECT_TRUE(quillory::spriteList.empty());
    EXPECT_EQ(quillory::heroEntry, nullptr);
    EXPECT_TRUE(quillory::imageCache.empty());
    EXPECT_TRUE(quillory::spriteImages.byName.empty());
    EXPECT_TRUE(quillory::spriteImages.owned.empty());
    EXPECT_FALSE(quillory::mapTexture.texture || quillory::mapTexture.chipsetGraphic || quillory::boundaryTexture ||
                 quillory::backgroundImage);
    EXPECT_FALSE(viewSettings.mode7Enabled);
    EXPECT_EQ(quillory::panorama.width, -1);
    EXPECT_EQ(quillory::panorama.pixelsPerDegree, -1.0f);
    EXPECT_EQ(quillory::mapTexture.chipsetFile, "0");
    EXPECT_EQ(viewSettings.angle, 45.0f);
    EXPECT_TRUE(viewSettings.wrapping);
    EXPECT_FALSE(viewSettings.usingBackground);

    // A second reset, and the two other callbacks, change nothing more.
    standin::state().destroyed.clear();
    quillory::panorama.width = 5;
    onNewGame();
    onLoadGame(0, nullptr, 0);
    EXPECT_TRUE(standin::state().destroyed.empty());
    EXPECT_EQ(quillory::panorama.width, 5);  // no background image: left as it is

    // Nothing is drawn until init_mode7 again, even after a new build.
    comment("@load_map_to_texture");
    standin::clearScreen(0x3333);
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(standin::screenPixel(160, 200), 0x3333);
    comment("@init_mode7 1");
    EXPECT_FALSE(frame().empty());
}

}  // namespace

// A character behind the eye has a negative depth, so its foot row and its
// sizes are negative. With the horizon row above the screen (negative) the
// foot row alone lies "below the horizon"; kept to 16 bits the sizes would
// read near 65536 and cover the screen. Nothing is drawn from a wrapped value,
// whatever the horizon row, camera height or scale.
TEST_F(Sprites, NoDrawFromValuesThatWrappedIn16Bits) {
    struct Case {
        int32_t horizonRow;
        float zValue, scale;
    };
    const Case cases[] = {
        {-200, 90.0f, 260.0f},   {-32768, 90.0f, 260.0f}, {INT32_MIN, 90.0f, 260.0f}, {1000000, 90.0f, 260.0f},
        {-200, -90.0f, 260.0f},  {-200, 90.0f, -260.0f},  {-200, 1e-6f, 260.0f},     {-200, 3e38f, 3e38f},
        {50, 0.05f, 1e6f},
    };
    loadMap({{1, 0, 14}, {2, 0, -2}, {3, 5, 10}});
    for (const Case& c : cases) {
        viewSettings.horizonRow = c.horizonRow;
        viewSettings.zValue = c.zValue;
        viewSettings.textureScaleX = viewSettings.textureScaleY = c.scale;
        for (int a = 0; a < 360; a += 45) {
            viewSettings.angle = float(a);
            for (const standin::DrawCall& d : frame()) {
                const std::string what = "horizon " + std::to_string(c.horizonRow) + " z " +
                                         std::to_string(c.zValue) + " angle " + std::to_string(a);
                EXPECT_GE(d.dstWidth, 0) << what;
                EXPECT_GE(d.dstHeight, 0) << what;
                EXPECT_LE(int64_t(d.dstX) + d.dstWidth / 2, 0x7FFF + 0xFFFF) << what;
                const int64_t foot = int64_t(d.dstY) + d.dstHeight;
                EXPECT_GT(foot, int64_t(c.horizonRow)) << what;
                EXPECT_GE(foot, 0) << what;
                EXPECT_LE(foot, 349) << what;
            }
        }
    }
    // With the horizon row raised above the screen, the characters in front
    // of the eye are drawn as at the default row, and the one behind it is not.
    viewSettings = quillory::ViewSettings{};
    const auto atDefault = of(frame(), "CharSet/People.png");
    viewSettings.horizonRow = -200;
    const auto raised = of(frame(), "CharSet/People.png");
    ASSERT_EQ(raised.size(), atDefault.size());
    for (size_t i = 0; i < raised.size(); ++i) EXPECT_EQ(dst(raised[i]), dst(atDefault[i]));
}

// A sprite whose projected width or height is 0 is not drawn at all: no host
// draw with an empty destination, on either backend.
TEST_F(Sprites, SpritesProjectedToNoSizeAreNotDrawn) {
    struct Case {
        const char* what;
        const char* command;
        int dy;             // the event's tiles north of the hero
        bool drawn;
    };
    const Case cases[] = {
        {"no width or height", "@add_sprite s, \"Picture/tree.png\", 0, 0, 1, 1, 1", 0, false},
        {"no width, from a sheet", "@add_sprite s, \"Picture/sheet.png\", 0, 48, 8, 1, 1", 0, false},
        {"no height", "@add_sprite s, \"Picture/tree.png\", 24, 0, 1, 1, 1", 0, false},
        {"1 x 1 beside the hero: 1 x 1", "@add_sprite s, \"Picture/tree.png\", 1, 1, 1, 1, 1", 0, true},
        {"1 x 1 two tiles ahead: 0 x 0", "@add_sprite s, \"Picture/tree.png\", 1, 1, 1, 1, 1", 2, false},
    };
    for (const Case& c : cases) {
        onNewGame();
        loadMap({{1, 0, -c.dy}});
        comment(c.command);
        const auto draws = frame();
        const std::string image = std::strstr(c.command, "sheet") != nullptr ? "Picture/sheet.png" : "Picture/tree.png";
        EXPECT_EQ(of(draws, image).size(), c.drawn ? 1u : 0u) << c.what;
        for (const standin::DrawCall& d : draws) {
            EXPECT_GT(d.dstWidth, 0) << c.what;
            EXPECT_GT(d.dstHeight, 0) << c.what;
        }
        EXPECT_EQ(of(draws, "CharSet/People.png").size(), 1u) << c.what;  // the event itself still is
    }
}

// A parallel-process event that runs load_map_to_texture and add_sprite every
// frame: the list stays as one run of each gives it, and so does each frame's
// drawing. Another sprite name for the same event still adds an entry.
TEST_F(Sprites, CommandsRunEveryFrameDoNotGrowTheList) {
    loadMap({{1, 2, 0}, {2, -2, 0}});
    comment("@change_hero_sprite \"Picture/sheet.png\", 32, 48, 8");
    comment("@add_sprite a, \"Picture/tree.png\", 24, 32, 1, 1, 1");
    const auto once = frame();
    const size_t listed = quillory::spriteList.size(), images = quillory::spriteImages.owned.size();
    ASSERT_EQ(listed, 4u);
    for (int i = 0; i < 10000; ++i) {
        comment("@load_map_to_texture");
        comment("@add_sprite a, \"Picture/tree.png\", 24, 32, 1, 1, 1");
        if (i % 1000 == 0) {
            const auto draws = frame();
            ASSERT_EQ(draws.size(), once.size()) << "frame " << i;
            for (size_t d = 0; d < draws.size(); ++d) ASSERT_EQ(dst(draws[d]), dst(once[d])) << "frame " << i;
        }
    }
    EXPECT_EQ(quillory::spriteList.size(), listed);
    EXPECT_EQ(quillory::spriteImages.owned.size(), images);
    EXPECT_EQ(of(frame(), "Picture/sheet.png").size(), 1u);  // the hero keeps its sheet through the rebuilds
    comment("@add_sprite b, \"Picture/tree.png\", 24, 32, 1, 1, 1");
    EXPECT_EQ(quillory::spriteList.size(), listed + 1);
    EXPECT_EQ(of(frame(), "Picture/tree.png").size(), 2u);
}

// ---------------------------------------------------------------- standing tiles

namespace {

// A database whose chipsets have these terrain lists (162 ids each), written
// byte by byte as the database's format lays them out.
std::vector<uint8_t> databaseWithTerrains(const std::vector<std::pair<int32_t, std::vector<uint16_t>>>& chipsets) {
    std::vector<uint8_t> array;
    standin::putLcfNumber(array, uint32_t(chipsets.size()));
    for (const auto& [id, terrains] : chipsets) {
        standin::putLcfNumber(array, uint32_t(id));
        std::vector<uint8_t> bytes;
        for (const uint16_t t : terrains) {
            bytes.push_back(uint8_t(t & 0xFF));
            bytes.push_back(uint8_t(t >> 8));
        }
        standin::putLcfChunk(array, 0x03, bytes);
        array.push_back(0);
    }
    std::vector<uint8_t> out;
    const std::string header = "LcfDataBase";
    standin::putLcfNumber(out, uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    standin::putLcfChunk(out, 0x14, array);
    return out;
}

// The chipset cell of a plain lower tile 5000 + d and of upper palette tile
// n, as the editor's palettes lay them out: the lower plain tiles fill
// columns 12 to 17, then 18 to 23 (rows 0 to 7); the upper tiles columns 18
// to 23 from row 8, then 24 to 29.
std::pair<int32_t, int32_t> lowerCell(int32_t d) {
    return d < 96 ? std::pair{12 + d % 6, d / 6} : std::pair{18 + d % 6, (d - 96) / 6};
}
std::pair<int32_t, int32_t> upperCell(int32_t n) {
    return n < 48 ? std::pair{18 + n % 6, 8 + n / 6} : std::pair{24 + n % 6, (n - 48) / 6};
}

struct Expected {
    Rect dst, src;
    int32_t footRow;
};

// Where a 16 x 16 tile with its foot at (footX, footY) map pixels is drawn
// at view angle `angle`, the camera focus at (camX, camY), from chipset cell
// `cell`; nothing when it is not drawn. The camera model written out.
std::optional<Expected> plainProjection(double footX, double footY, float angle, double camX, double camY,
                                        std::pair<int32_t, int32_t> cell) {
    const quillory::ViewSettings& v = viewSettings;
    const double rad = double(angle) * 3.14159265358979323846 / 180.0;
    const double sine = float(std::sin(rad)), cosine = float(std::cos(rad));
    const double x = footX - camX + cosine * double(v.rotationalOffset);
    const double y = footY - camY + sine * double(v.rotationalOffset);
    const double depth = float(cosine * x + sine * y + 0.001);
    const double lateral = float(cosine * y - sine * x + 0.001);
    const double foot = double(v.zValue) * double(v.textureScaleY) / depth - double(v.horizonOffset);
    const int32_t footRow = int32_t(std::trunc(foot));
    const int32_t screenX = int32_t(std::trunc(double(v.textureScaleX) / depth * lateral + 160));
    const int32_t size = int32_t(std::trunc(120.0 * 16 / depth));
    if (!(footRow > v.horizonRow && footRow <= 349) || size <= 0) return std::nullopt;
    return Expected{{screenX - size / 2, footRow - size, size, size}, {cell.first * 16, cell.second * 16, 16, 16},
                    footRow};
}

}  // namespace

TEST_F(Sprites, StandingTilesAreDrawnWhereAPlainProjectionPutsThem) {
    // Terrain 5 for plain lower tile 5007; chipset 2 (not the map's) says otherwise.
    std::vector<uint16_t> terrains(162, 1), decoy(162, 5);
    terrains[18 + 7] = 5;
    const std::vector<uint8_t> database = databaseWithTerrains({{2, decoy}, {1, terrains}});
    std::ofstream(folder / "RPG_RT.ldb", std::ios::binary)
        .write(reinterpret_cast<const char*>(database.data()), std::streamsize(database.size()));

    // A row of trees (upper palette tile 60) 3 tiles north of the hero, a
    // standing lower tile under two of them and beside them, and an event
    // in the row.
    standin::LcfMap map = testing_support::plainMap(40, 30, 5000, 10000);
    auto at = [&map](int x, int y) { return size_t(x) + size_t(y) * 40; };
    for (int x = 14; x <= 26; ++x) map.upper[at(x, 12)] = 10060;
    for (int x : {16, 17, 28}) map.lower[at(x, 12)] = 5007;
    map.upper[at(20, 5)] = 10003;  // a tile not chosen
    standin::LcfEvent e;
    e.id = 1;
    e.x = 23;
    e.y = 12;
    e.charset = "People";
    map.events.push_back(e);
    testing_support::installMap(folder, 1, map, "Synth");
    standin::centreScrollOnHero();
    comment("@set_upright_tiles 60, 61");
    comment("@set_upright_terrain 5");
    comment("@load_map_to_texture");
    comment("@init_mode7 true");

    for (const float angle : {270.0f, 250.0f, 300.0f, 90.0f}) {
        comment("@load_map_to_texture");  // the list in its built order: ties keep it
        viewSettings.angle = angle;
        const auto draws = frame();

        // The plain computation: each standing layer's foot point, projected
        // from the hero's foot point.
        std::vector<Expected> expected;
        // In the list's order: the tiles row by row, lower before upper, then the hero and the event.
        struct Standing {
            int x, y;
            std::pair<int32_t, int32_t> cell;
        };
        std::vector<Standing> standing;
        for (int x = 14; x <= 28; ++x) {
            if (x == 16 || x == 17 || x == 28) standing.push_back({x, 12, lowerCell(7)});
            if (x <= 26) standing.push_back({x, 12, upperCell(60)});
        }
        for (const Standing& s : standing)
            if (const auto e = plainProjection(s.x * 16 + 8, s.y * 16 + 16, angle, 20 * 16 + 8, 15 * 16 + 16, s.cell))
                expected.push_back(*e);
        // Sorted by foot row, stable (the standing tiles all share one row here).
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Expected& a, const Expected& b) { return a.footRow < b.footRow; });

        if (angle == 270.0f) {
            EXPECT_EQ(expected.size(), 16u);
        }
        const auto tiles = of(draws, "ChipSet/Synth.png");
        ASSERT_EQ(tiles.size(), expected.size()) << "angle " << angle;
        for (size_t i = 0; i < tiles.size(); ++i) {
            EXPECT_EQ(dst(tiles[i]), expected[i].dst) << "angle " << angle << " tile " << i;
            EXPECT_EQ(src(tiles[i]), expected[i].src) << "angle " << angle << " tile " << i;
        }
        // Among the characters: the event on the trees' row is drawn just after
        // them (an equal foot row keeps the list's order: standing tiles ahead of
        // the characters), and so is the hero, nearer the eye at 270.
        size_t event = SIZE_MAX, lastTile = SIZE_MAX, hero = SIZE_MAX;
        for (size_t i = 0; i < draws.size(); ++i) {
            if (draws[i].imageName == "CharSet/People.png") event = i;
            if (draws[i].imageName == "ChipSet/Synth.png") lastTile = i;
            if (draws[i].imageName == "CharSet/Hero.png") hero = i;
        }
        if (angle == 270.0f) {
            ASSERT_NE(lastTile, SIZE_MAX);
            EXPECT_EQ(event, lastTile + 1);
            EXPECT_EQ(hero, lastTile + 2);
        }
    }

    // On the floor: no standing layer is painted. Tile (16, 12): both layers
    // stand, black; (20, 12): the grass (5000) without its tree; (28, 12): its
    // upper tile 10000 (see-through in a real chipset, not in this one) over black.
    const HostImage* texture = host::image(quillory::mapTexture.texture);
    ASSERT_NE(texture, nullptr);
    const HostImage* chipset = host::image(quillory::mapTexture.chipsetGraphic);
    ASSERT_NE(chipset, nullptr);
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 16; ++j) {
            auto texel = [&](int tx, int ty) { return texture->pixels[(ty * 16 + i) * texture->width + tx * 16 + j]; };
            EXPECT_EQ(texel(16, 12), 0);
            EXPECT_EQ(texel(28, 12), chipset->pixels[(8 * 16 + i) * chipset->width + 18 * 16 + j]);
            EXPECT_EQ(texel(20, 12), chipset->pixels[i * chipset->width + 12 * 16 + j]);
        }

    // Drawn frame after frame, the list does not grow; a reset throws the tiles away.
    const size_t listed = quillory::spriteList.size();
    EXPECT_EQ(listed, 2u + 13u + 3u);
    frame();
    EXPECT_EQ(quillory::spriteList.size(), listed);
    onNewGame();
    EXPECT_TRUE(quillory::spriteList.empty());
    // The choice is a setting: kept through the reset.
    EXPECT_TRUE(viewSettings.upright.upperStands(60));
    EXPECT_TRUE(viewSettings.upright.terrainStands(5));
}

TEST_F(Sprites, UprightCommandsReplaceAndClearTheirSets) {
    struct Case {
        const char* comment;
        std::vector<int32_t> terrains;  // expected, in order
        std::vector<int32_t> tiles;
    };
    const Case cases[] = {
        {"@set_upright_terrain 3, 7, 3", {3, 7}, {}},
        {"@set_upright_terrain 9", {9}, {}},
        {"@set_upright_terrain 0", {}, {}},
        {"@set_upright_terrain -4, 65536, 65535", {65535}, {}},
        {"@set_upright_tiles 0, 1, 143, 144, -1", {65535}, {1, 143}},
        {"@set_upright_tiles 70", {65535}, {70}},
        {"@set_upright_tiles 0", {65535}, {}},
    };
    for (const Case& c : cases) {
        comment(c.comment);
        const quillory::UprightChoice& u = viewSettings.upright;
        EXPECT_EQ(std::vector<int32_t>(u.terrains, u.terrains + u.terrainCount), c.terrains) << c.comment;
        std::vector<int32_t> tiles;
        for (int32_t n = 0; n < quillory::kUpperPaletteTiles; ++n)
            if (u.upperStands(n)) tiles.push_back(n);
        EXPECT_EQ(tiles, c.tiles) << c.comment;
    }
}

TEST_F(Sprites, OnAWrappingMapAStandingTileStandsAtItsNearestCopy) {
    // The hero at the map's east edge looks east (angle 0): a tree at column 1
    // stands 48 pixels ahead of him on a map whose columns repeat, behind him
    // otherwise.
    standin::LcfMap map = testing_support::plainMap(40, 30, 5000, 10000);
    map.upper[size_t(1) + size_t(15) * 40] = 10060;
    standin::hero().record.x = 38;
    testing_support::installMap(folder, 1, map, "Synth");
    standin::centreScrollOnHero();
    comment("@set_upright_tiles 60");
    comment("@rotate_to 0");
    const std::pair<const char*, bool> cases[] = {{"@set_wrapping false", false},
                                                  {"@set_wrapping true", true},
                                                  {"@set_wrapping true, horizontal", true},
                                                  {"@set_wrapping true, vertical", false}};
    for (const auto& [line, wrapping] : cases) {
        SCOPED_TRACE(line);
        comment(line);
        comment("@load_map_to_texture");
        comment("@init_mode7 true");
        const auto tiles = of(frame(), "ChipSet/Synth.png");
        const double camX = host::screenX(host::hero()) + quillory::scrollPixels(host::currentMap()->scrollX);
        const double camY = host::screenY(host::hero()) + quillory::scrollPixels(host::currentMap()->scrollY);
        const auto e = plainProjection(wrapping ? 1 * 16 + 8 + 640 : 1 * 16 + 8, 15 * 16 + 16, 0.0f, camX, camY,
                                       upperCell(60));
        ASSERT_EQ(tiles.size(), e ? 1u : 0u) << wrapping;
        EXPECT_EQ(e.has_value(), wrapping);
        if (e) {
            EXPECT_EQ(dst(tiles[0]), e->dst);
            EXPECT_EQ(src(tiles[0]), e->src);
        }
    }
}
namespace {

// Distance fog on sprites: a one-colour picture on an event is drawn with its
// palette blended by the weight of its own depth, through the host's own
// colour build, and its palette is restored after; whichever byte order the
// host keeps palettes in (found by the plugin's probe) and at any brightness.
class FoggedSprites : public Sprites {
protected:
    static constexpr uint32_t kColour = 0xC08040;  // the picture's one colour, as its file has it
    static constexpr uint32_t kFog[3] = {40, 200, 250};

    void check(bool redLow) {
        standin::state().paletteRedLow = redLow;
        standin::IndexedPng flat;
        flat.width = 12;
        flat.height = 20;
        flat.pixels.assign(size_t(flat.width * flat.height), 1);
        flat.palette[1] = kColour;
        testing_support::writePng(folder / "Picture" / "flat.png", flat);
        loadMap({{1, 0, -4}});
        comment("@add_sprite flat, \"Picture/flat.png\", 12, 20, 1, 1, 1");
        const quillory::SpriteEntry* entry = quillory::spriteList.back().get();
        struct Case {
            const char* fog;  // BEGIN, FULL
        };
        const Case cases[] = {{"0, 1000"}, {"100, 200"}, {"0, 0"}, {"500, 900"}, {"300, 100"}};
        for (const int32_t brightness : {100, 45, 160}) {
            standin::setBrightness(brightness);
            for (const Case& c : cases) {
                comment(std::string("@set_fog true, ") + c.fog + ", 40, 200, 250");
                const auto draws = of(frame(), "Picture/flat.png");
                const std::string what = std::string(redLow ? "red low" : "red high") + ", fog " + c.fog +
                                         ", brightness " + std::to_string(brightness);
                ASSERT_EQ(draws.size(), 1u) << what;
                const int32_t w = reference::fogWeight(double(entry->depth), double(viewSettings.fogBegin),
                                                       double(viewSettings.fogFull));
                uint32_t rgb = 0;
                for (int shift : {16, 8, 0}) {
                    const uint32_t s = (kColour >> shift) & 0xFF, f = kFog[(16 - shift) / 8];
                    rgb |= ((s * uint32_t(256 - w) + f * uint32_t(w) + 128) >> 8) << shift;
                }
                const uint16_t expected = standin::screenColour(rgb, brightness);
                const std::vector<uint16_t> screen = standin::screenPixels();
                const Rect d = dst(draws[0]);
                ASSERT_GT(d.w, 0) << what;
                for (int32_t y = std::max(d.y, 0); y < std::min(d.y + d.h, kScreenHeight); ++y)
                    for (int32_t x = std::max(d.x, 0); x < std::min(d.x + d.w, kScreenWidth); ++x)
                        ASSERT_EQ(screen[size_t(y * kScreenWidth + x)], expected)
                            << what << ", weight " << w << " at " << x << ", " << y;
                // Restored: the palette as loaded, the colours as built from it.
                const HostImage* image = host::image(quillory::imageCache.at("Picture/flat.png"));
                ASSERT_NE(image, nullptr);
                EXPECT_EQ(image->palette[1], standin::storedPaletteEntry(kColour)) << what;
                EXPECT_EQ(image->colours[1], standin::screenColour(kColour, brightness)) << what;
                // Everything at or past FULL: the floor's last row is the plain fog colour.
                if (std::string(c.fog) == "0, 0") {
                    EXPECT_EQ(screen[size_t(239 * kScreenWidth)], standin::screenColour(0x28C8FA, brightness)) << what;
                }
            }
        }
        EXPECT_EQ(quillory::paletteOrder(), redLow ? quillory::PaletteOrder::RedLow : quillory::PaletteOrder::RedHigh);
    }
};

TEST_F(FoggedSprites, BlendedByTheirDepthWithPalettesRedHigh) { check(false); }
TEST_F(FoggedSprites, BlendedByTheirDepthWithPalettesRedLow) { check(true); }

}  // namespace
