// Settings commands, their conversions, and the host's comment parser.
#include <cmath>
#include <limits>
#include <cstring>
#include <random>

#include "plugin/commands.h"
#include "plugin/exports.h"
#include "plugin/state.h"
#include "support/fixture.h"

using quillory::viewSettings;
using testing_support::PluginTest;

namespace {

class Commands : public PluginTest {};

TEST_F(Commands, DefaultsHoldBeforeAnyCommand) {
    const quillory::ViewSettings& v = viewSettings;
    EXPECT_EQ(v.zValue, 90.0f);
    EXPECT_EQ(v.horizonOffset, 25);
    EXPECT_EQ(v.horizonRow, 50);
    EXPECT_EQ(v.textureScaleX, 260.0f);
    EXPECT_EQ(v.textureScaleY, 260.0f);
    EXPECT_EQ(v.angle, 270.0f);
    EXPECT_EQ(v.rotationalOffset, 100.0f);
    EXPECT_EQ(v.mode7PictureId, 1);
    EXPECT_EQ(v.backgroundWidth, -1);
    EXPECT_EQ(v.backgroundPixelsPerDegree, -1.0f);
    EXPECT_EQ(v.cameraX, 160.0f);
    EXPECT_EQ(v.cameraY, 120.0f);
    EXPECT_TRUE(v.usingBackground);
    EXPECT_FALSE(v.wrapping);
    EXPECT_FALSE(v.mode7Enabled);
    EXPECT_EQ(quillory::mapTexture.chipsetFile, "0");
    EXPECT_EQ(quillory::mapTexture.widthPixels, 0);
    EXPECT_FALSE(quillory::mapTextureImage);
    EXPECT_FALSE(quillory::chipsetImage);
    EXPECT_FALSE(quillory::boundaryTexture);
    EXPECT_FALSE(quillory::backgroundImage);
    EXPECT_EQ(quillory::spriteCount, 0);
}

struct RotationCase {
    float start;
    const char* command;
    float expected;
};

TEST_F(Commands, RotationKeepsTheAngleInZeroTo360) {
    const RotationCase cases[] = {
        {270, "@rotate_to 360", 360},       {270, "@rotate_to 720", 360},     {270, "@rotate_to -360", 0},
        {270, "@rotate_to -90", 270},       {270, "@rotate_to 0", 0},         {350, "@rotate_right_by 20", 10},
        {10, "@rotate_left_by 20", 350},    {0, "@rotate_left_by 0", 0},      {270, "@rotate_to 45.5", 45.5f},
        {90, "@rotate_right_by 1e9", 344},  {0, "@rotate_to -1e12", 216},    {0, "@rotate_to 1e300", 0},
        {100, "@rotate_right_by -1e300", 0}, {0, "@rotate_to 3.6e3", 360},
    };
    for (const RotationCase& c : cases) {
        viewSettings.angle = c.start;
        EXPECT_FALSE(comment(c.command));
        EXPECT_EQ(viewSettings.angle, c.expected) << c.command << " from " << c.start;
    }
}

// The rule read literally: whole turns one at a time, in double precision.
double literalTurns(double x) {
    while (x < 0) x += 360;
    while (x > 360) x -= 360;
    return x;
}

TEST(NormalizeAngle, MatchesTurningOneTurnAtATime) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> magnitude(-8.0, 7.5);
    for (int i = 0; i < 3000; ++i) {
        const double x = (random() & 1 ? 1 : -1) * std::pow(10.0, magnitude(random));
        const float f = static_cast<float>(x);
        ASSERT_EQ(quillory::normalizeAngle(f), static_cast<float>(literalTurns(f))) << "x = " << f;
    }
    // Around and above 2^24, where whole turns are taken at once.
    std::uniform_real_distribution<double> large(16777216.0 - 2000.0, 1e8);
    for (int i = 0; i < 40; ++i) {
        const double x = (i & 1 ? 1 : -1) * large(random);
        ASSERT_EQ(quillory::normalizeAngle(x), static_cast<float>(literalTurns(x))) << "x = " << x;
    }
    for (const double x : {360.0, 720.0, -360.0, -720.0, 16777216.0, -16777216.0, 16777224.0, 16777215.5, 25920000.0}) {
        EXPECT_EQ(quillory::normalizeAngle(x), static_cast<float>(literalTurns(x))) << x;
    }
}

TEST(NormalizeAngle, NonFiniteValuesGiveZero) {
    EXPECT_EQ(quillory::normalizeAngle(std::numeric_limits<double>::infinity()), 0.0f);
    EXPECT_EQ(quillory::normalizeAngle(-std::numeric_limits<double>::infinity()), 0.0f);
    EXPECT_EQ(quillory::normalizeAngle(std::numeric_limits<double>::quiet_NaN()), 0.0f);
    EXPECT_EQ(quillory::normalizeAngle(1e308), quillory::normalizeAngle(std::fmod(1e308, 360.0)));
}

TEST_F(Commands, NumberSettingsConvertAsTheRulesSay) {
    EXPECT_FALSE(comment("@set_horizon 80.9, 30.2"));
    EXPECT_EQ(viewSettings.horizonRow, 80);
    EXPECT_EQ(viewSettings.horizonOffset, 30);
    comment("@set_horizon -3.7 -3.7");
    EXPECT_EQ(viewSettings.horizonRow, -3);
    EXPECT_EQ(viewSettings.horizonOffset, -3);
    comment("@set_horizon 1e20 -1e20");  // saturated to the 32-bit range
    EXPECT_EQ(viewSettings.horizonRow, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(viewSettings.horizonOffset, std::numeric_limits<int32_t>::min());

    comment("@set_texture_scale 128");
    EXPECT_EQ(viewSettings.textureScaleX, 128.0f);
    EXPECT_EQ(viewSettings.textureScaleY, 128.0f);
    comment("@set_z_value 0.1");
    EXPECT_EQ(viewSettings.zValue, 0.1f);
    comment("@set_rotational_offset 1e39");  // beyond the float range
    EXPECT_TRUE(std::isinf(viewSettings.rotationalOffset));
    comment("@set_mode7_picture_id 7.99");
    EXPECT_EQ(viewSettings.mode7PictureId, 7);

    // A parameter missing from the comment reads the host's empty slot.
    comment("@set_z_value");
    EXPECT_EQ(viewSettings.zValue, 0.0f);
}

TEST_F(Commands, NaNIntegerParameterGivesZero) {
    ParsedComment parsed = standin::parseComment("@set_horizon 1 2");
    parsed.parameters[0].number = std::numeric_limits<double>::quiet_NaN();
    parsed.parameters[1].number = std::numeric_limits<double>::infinity();
    onComment(nullptr, &parsed);
    EXPECT_EQ(viewSettings.horizonRow, 0);
    EXPECT_EQ(viewSettings.horizonOffset, std::numeric_limits<int32_t>::max());
}

struct TruthCase {
    const char* parameter;
    bool expected;
};

TEST_F(Commands, TruthValuesFollowKindAndFirstLetter) {
    const TruthCase cases[] = {
        {"yes", true},  {"Yes", true},   {"y", true},     {"T", true},      {"true", true},   {"no", false},
        {"false", false}, {"on", false}, {"\"1\"", false}, {"\"\"", false}, {"0", false},     {"2", true},
        {"1", true},    {"-0.5", true},  {"\"yes\"", true},
    };
    for (const char* word : {"set_wrapping", "init_mode7", "usingBackground"}) {
        for (const TruthCase& c : cases) {
            viewSettings = quillory::ViewSettings{};
            viewSettings.usingBackground = !c.expected;
            viewSettings.wrapping = !c.expected;
            viewSettings.mode7Enabled = !c.expected;
            const std::string text = std::string("@") + word + " " + c.parameter;
            EXPECT_FALSE(comment(text));
            const bool wrapping = viewSettings.wrapping, enabled = viewSettings.mode7Enabled,
                       background = viewSettings.usingBackground;
            const std::string w = word;
            EXPECT_EQ(w == "set_wrapping" ? wrapping : w == "init_mode7" ? enabled : background, c.expected) << text;
            // The other two flags are left alone.
            if (w != "set_wrapping") {
                EXPECT_EQ(wrapping, !c.expected) << text;
            }
            if (w != "init_mode7") {
                EXPECT_EQ(enabled, !c.expected) << text;
            }
            if (w != "usingBackground") {
                EXPECT_EQ(background, !c.expected) << text;
            }
        }
    }
}

TEST_F(Commands, RenderingSwitchReportsWhetherDrawingIsEnabled) {
    standin::setSwitchCount(10);
    comment("@init_mode7 1");
    comment("@is_mode7_rendering 5");
    EXPECT_TRUE(standin::switchOn(5));
    comment("@init_mode7 false");
    comment("@is_mode7_rendering 5");
    EXPECT_FALSE(standin::switchOn(5));

    // Ids below 1 change nothing.
    comment("@init_mode7 true");
    const std::vector<uint8_t> before = standin::state().switchStore;
    comment("@is_mode7_rendering 0");
    comment("@is_mode7_rendering -1");
    EXPECT_EQ(standin::state().switchStore, before);

    // One above the count grows the array by one, the new switch set.
    comment("@is_mode7_rendering 11");
    EXPECT_EQ(standin::state().switches.count, 11);
    EXPECT_TRUE(standin::switchOn(11));
    // Growing further: the new switches in between are off.
    comment("@is_mode7_rendering 20");
    EXPECT_EQ(standin::state().switches.count, 20);
    for (int id = 12; id < 20; ++id) EXPECT_FALSE(standin::switchOn(id)) << id;
    EXPECT_TRUE(standin::switchOn(20));

    // A host that cannot hold that many switches is left as it was.
    comment("@is_mode7_rendering 2147483647");
    EXPECT_EQ(standin::state().switches.count, 20);
}

TEST_F(Commands, OnlyTheNineteenExactWordsAreCommands) {
    const char* words[] = {"rotate_to", "rotate_right_by", "rotate_left_by", "swap_tile", "set_texture_scale",
                           "set_z_value", "set_horizon", "set_rotational_offset", "set_wrapping",
                           "set_mode7_picture_id", "init_mode7", "load_boundary_texture", "is_mode7_rendering",
                           "usingBackground", "change_hero_sprite", "add_sprite", "set_background",
                           "load_map_to_texture", "set_boundary_texture"};
    for (const char* word : words) {
        viewSettings.horizonRow = 50;
        EXPECT_FALSE(comment(std::string("@") + word)) << word;
    }
    viewSettings = quillory::ViewSettings{};
    standin::state().messages.clear();
    for (const char* other : {"Rotate_to", "ROTATE_TO", "rotate", "rotate_to_", "", "usingbackground", "foo"}) {
        EXPECT_TRUE(comment(std::string("@") + other + " 10")) << other;
    }
    EXPECT_EQ(viewSettings.angle, 270.0f);
    EXPECT_TRUE(standin::state().messages.empty());
}

TEST_F(Commands, PlaceholderCommandsChangeNothing) {
    const quillory::ViewSettings before = viewSettings;
    EXPECT_FALSE(comment("@swap_tile 1 2 3"));
    EXPECT_FALSE(comment("@load_boundary_texture 1"));
    EXPECT_EQ(std::memcmp(&before, &viewSettings, sizeof before), 0);
}

TEST(CommentParser, SplitsWordsNumbersAndTexts) {
    const ParsedComment p = standin::parseComment("@add_sprite \"tree \"\"big\"\"\", Picture/a.png,1e1 -2.5,+3 .5 x7");
    EXPECT_STREQ(p.command, "add_sprite");
    ASSERT_EQ(p.parameterCount, 7);
    EXPECT_NE(p.parameters[0].kind, 0);
    EXPECT_STREQ(p.parameters[0].text, "tree \"big\"");
    EXPECT_STREQ(p.parameters[1].text, "Picture/a.png");
    EXPECT_NE(p.parameters[1].kind, 0);
    const double numbers[] = {10.0, -2.5, 3.0, 0.5};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p.parameters[2 + i].kind, 0) << i;
        EXPECT_EQ(p.parameters[2 + i].number, numbers[i]) << i;
    }
    EXPECT_NE(p.parameters[6].kind, 0);
    EXPECT_STREQ(p.parameters[6].text, "x7");
    for (int i = 7; i < kCommentParameterSlots; ++i) {
        EXPECT_EQ(p.parameters[i].number, 0.0);
        EXPECT_STREQ(p.parameters[i].text, "");
    }
}

TEST(CommentParser, CutsLongTextsAtTheLimit) {
    const std::string longWord(500, 'a');
    const ParsedComment p = standin::parseComment("@" + longWord + " \"" + longWord + "\" 1 2 3 4 5 6 7 8 9 10");
    EXPECT_EQ(std::strlen(p.command), size_t(kCommentTextSize - 1));
    EXPECT_EQ(std::strlen(p.parameters[0].text), size_t(kCommentTextSize - 1));
    EXPECT_EQ(p.parameterCount, kCommentParameterSlots);
    EXPECT_EQ(p.parameters[8].number, 8.0);
}

TEST(CommentParser, NumbersOutOfRangeBecomeInfinityOrZero) {
    const ParsedComment p = standin::parseComment("@x 1e999 -1e999 1e-999 1e 1.2.3");
    EXPECT_TRUE(std::isinf(p.parameters[0].number) && p.parameters[0].number > 0);
    EXPECT_TRUE(std::isinf(p.parameters[1].number) && p.parameters[1].number < 0);
    EXPECT_EQ(p.parameters[2].number, 0.0);
    EXPECT_NE(p.parameters[3].kind, 0);
    EXPECT_NE(p.parameters[4].kind, 0);
}

}  // namespace

// A failure inside a callback (here the host running out of memory) does not
// leave it: the game goes on and the view is as a reset leaves it.
TEST_F(Commands, AFailureInsideACallbackLeavesTheViewReset) {
    comment("@init_mode7 true");
    ASSERT_TRUE(viewSettings.mode7Enabled);
    standin::state().failImageCreation = true;
    bool result = true;
    EXPECT_NO_THROW(result = comment("@set_background \"Panorama/sky.png\""));
    EXPECT_FALSE(result);
    EXPECT_FALSE(viewSettings.mode7Enabled);
    EXPECT_FALSE(quillory::backgroundImage);
    standin::state().failImageCreation = false;
    EXPECT_TRUE(drawPicture(1));
}
