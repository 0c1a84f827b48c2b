// Settings commands, their conversions, and the command words as the host delivers them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstring>
#include <random>
#include <string>
#include <utility>

#include "host/limits.h"
#include "plugin/command_table.h"
#include "plugin/commands.h"
#include "plugin/exports.h"
#include "core/numeric.h"
#include "core/state.h"
#include "support/fixture.h"
#include "view/view.h"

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
    EXPECT_EQ(quillory::panorama.width, -1);
    EXPECT_EQ(quillory::panorama.pixelsPerDegree, -1.0f);
    EXPECT_TRUE(v.usingBackground);
    EXPECT_FALSE(v.wrapping);
    EXPECT_FALSE(v.mode7Enabled);
    EXPECT_EQ(quillory::mapTexture.chipsetFile, "0");
    EXPECT_EQ(quillory::mapTexture.widthPixels, 0);
    EXPECT_FALSE(quillory::mapTexture.texture);
    EXPECT_FALSE(quillory::mapTexture.chipsetGraphic);
    EXPECT_FALSE(quillory::boundaryTexture);
    EXPECT_FALSE(quillory::backgroundImage);
    EXPECT_EQ(quillory::spriteList.size(), size_t(0));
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
    comment("@set_horizon -3.7, -3.7");
    EXPECT_EQ(viewSettings.horizonRow, -3);
    EXPECT_EQ(viewSettings.horizonOffset, -3);
    comment("@set_horizon 1e20, -1e20");  // saturated to the 32-bit range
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

    // A parameter missing from the comment reads what the previous comment
    // left in its slot of the host's one record.
    comment("@set_z_value");
    EXPECT_EQ(viewSettings.zValue, 7.99f);

    // A bare word or a text where a number is read gives no number: the
    // command reads the number the slot held, not 0.
    comment("@set_horizon 70, 20");
    comment("@set_horizon sixty, \"10\"");
    EXPECT_EQ(viewSettings.horizonRow, 70);
    EXPECT_EQ(viewSettings.horizonOffset, 20);
    comment("@rotate_to 45");
    comment("@rotate_to ninety");
    EXPECT_EQ(viewSettings.angle, 45.0f);
}

TEST_F(Commands, NaNIntegerParameterGivesZero) {
    ParsedComment parsed = standin::parseComment("@set_horizon 1, 2");
    parsed.parameters[0].number = std::numeric_limits<double>::quiet_NaN();
    parsed.parameters[1].number = std::numeric_limits<double>::infinity();
    onComment(nullptr, &parsed);
    EXPECT_EQ(viewSettings.horizonRow, 0);
    EXPECT_EQ(viewSettings.horizonOffset, std::numeric_limits<int32_t>::max());
}

// set_wrapping's AXES, read only when the comment has it: each comment from
// axes left at horizontal by an earlier one, so that ON alone is seen to
// bring back both ways.
TEST_F(Commands, WrappingAxesAreReadOnlyWhenGiven) {
    using quillory::WrapAxes;
    struct Case {
        const char* text;
        bool wrapping;
        WrapAxes axes;
    };
    const Case cases[] = {
        {"@set_wrapping true", true, WrapAxes::Both},
        {"@set_wrapping yes", true, WrapAxes::Both},
        {"@set_wrapping false", false, WrapAxes::Both},
        {"@set_wrapping true, horizontal", true, WrapAxes::Horizontal},
        {"@set_wrapping true, vertical", true, WrapAxes::Vertical},
        {"@set_wrapping 1, \"Vertical\"", true, WrapAxes::Vertical},
        {"@set_wrapping true, both", true, WrapAxes::Both},
        {"@set_wrapping false, vertical", false, WrapAxes::Vertical},
        {"@set_wrapping true, sideways", true, WrapAxes::Both},  // any other AXES: as ON alone
        {"@set_wrapping true, 2", true, WrapAxes::Both},
        {"@set_wrapping true, vertical, 5", true, WrapAxes::Vertical},
    };
    for (const Case& c : cases) {
        viewSettings = quillory::ViewSettings{};
        EXPECT_FALSE(comment("@set_wrapping true, horizontal"));
        ASSERT_EQ(viewSettings.wrapAxes, WrapAxes::Horizontal);
        EXPECT_FALSE(comment(c.text));
        EXPECT_EQ(viewSettings.wrapping, c.wrapping) << c.text;
        EXPECT_EQ(viewSettings.wrapAxes, c.axes) << c.text;
    }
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

// The runtime keeps at most 2^20 switches: the highest id is written, one
// above it is not, and the command table says so.
TEST_F(Commands, RenderingSwitchesAboveTheRuntimesCapAreNotWritten) {
    comment("@init_mode7 true");
    const struct {
        int32_t id;
        bool written;
    } cases[] = {{host::kMaxSwitches, true}, {host::kMaxSwitches + 1, false}, {1 << 24, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        standin::setSwitchCount(10);
        comment("@is_mode7_rendering " + std::to_string(c.id));
        EXPECT_EQ(standin::state().switches.count, c.written ? c.id : 10);
        EXPECT_EQ(standin::switchOn(c.id), c.written);
    }
    const quillory::CommandInfo* command = quillory::findCommand("is_mode7_rendering");
    ASSERT_NE(command, nullptr);
    EXPECT_NE(command->effect.find("SWITCH above " + std::to_string(host::kMaxSwitches) + " (2^20"), std::string::npos)
        << command->effect;
}

// The plugin's own matching, on records as a host may deliver them: exact
// words only.
bool deliver(const char* word, bool withParameter) {
    ParsedComment record{};
    std::strncpy(record.command, word, kCommentTextSize - 1);
    record.parameterCount = withParameter ? 1 : 0;
    record.parameters[0].number = withParameter ? 10.0 : 0.0;
    return onComment(nullptr, &record);
}

TEST_F(Commands, OnlyTheExactCommandWordsAreCommands) {
    // Each row's word, as written and lowered as the loader hands it over.
    for (const quillory::CommandInfo& c : quillory::commandTable()) {
        std::string lowered(c.word);
        for (char& ch : lowered) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        for (const std::string& word : {std::string(c.word), lowered}) {
            viewSettings.horizonRow = 50;
            EXPECT_FALSE(deliver(word.c_str(), false)) << word;
        }
    }
    viewSettings = quillory::ViewSettings{};
    standin::state().messages.clear();
    for (const char* other : {"Rotate_to", "ROTATE_TO", "rotate", "rotate_to_", "", "UsingBackground",
                              "usingBACKGROUND", "foo", "load_map_to_texture\r\n@init_mode7"}) {
        EXPECT_TRUE(deliver(other, true)) << other;
    }
    EXPECT_EQ(viewSettings.angle, 270.0f);
    EXPECT_TRUE(standin::state().messages.empty());
}

// Through the host's parser, as the game delivers them: the loader lowers
// every command word, so "@usingBackground" arrives as "usingbackground".
TEST_F(Commands, CommandsWorkAsTheGameDeliversThem) {
    EXPECT_FALSE(comment("@usingBackground false"));
    EXPECT_FALSE(viewSettings.usingBackground);
    EXPECT_FALSE(comment("@UsingBackground TRUE"));
    EXPECT_TRUE(viewSettings.usingBackground);
    EXPECT_FALSE(comment("@Rotate_To 90"));
    EXPECT_EQ(viewSettings.angle, 90.0f);

    // Spaces do not separate parameters: one number, 5025, and the offset
    // from what the previous comment left in the second slot.
    comment("@set_z_value 1, 7");
    EXPECT_FALSE(comment("@set_horizon 50 25"));
    EXPECT_EQ(viewSettings.horizonRow, 5025);
    EXPECT_EQ(viewSettings.horizonOffset, 7);
    comment("@set_horizon 50, 25");
    EXPECT_EQ(viewSettings.horizonRow, 50);
    EXPECT_EQ(viewSettings.horizonOffset, 25);

    // A command word with no parameters takes in the comment's next line.
    standin::state().variables[4] = 1;
    EXPECT_TRUE(comment("@init_mode7\r\nV4"));
    EXPECT_FALSE(viewSettings.mode7Enabled);
    EXPECT_FALSE(comment("@init_mode7 \r\nV4"));
    EXPECT_TRUE(viewSettings.mode7Enabled);
}

TEST_F(Commands, PlaceholderCommandsChangeNothing) {
    const quillory::ViewSettings before = viewSettings;
    EXPECT_FALSE(comment("@swap_tile 1, 2, 3"));
    EXPECT_FALSE(comment("@load_boundary_texture 1"));
    EXPECT_EQ(std::memcmp(&before, &viewSettings, sizeof before), 0);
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

// The camera in degrees: set_camera writes the four settings by the formulas
// its row states, computed here plainly, and the floor it gives looks down at
// the pitch at the screen's centre row with the field of view across it.
namespace {

ParsedComment cameraComment(double pitch, double fov, double height) {
    ParsedComment c;
    std::strcpy(c.command, "set_camera");
    c.parameterCount = 3;
    c.parameters[0].number = pitch;
    c.parameters[1].number = fov;
    c.parameters[2].number = height;
    return c;
}

struct Camera {
    float z, scale;
    int32_t row, offset;
};

// The row's formulas, written out.
Camera plainCamera(double pitch, double fov, double height) {
    const double degree = std::atan(1.0) / 45.0;
    pitch = pitch < 0 ? 0 : pitch > 89 ? 89 : pitch;
    fov = fov < 1 ? 1 : fov > 179 ? 179 : fov;
    Camera c;
    c.z = quillory::toFloat32(height);  // as set_z_value rounds it
    c.scale = float(160.0 / std::tan(fov / 2 * degree));
    const double offset = double(c.scale) * std::tan(pitch * degree) - 120.0;
    c.offset = int32_t(offset < 0 ? -std::floor(0.5 - offset) : std::floor(offset + 0.5));
    c.row = 1 - c.offset < 0 ? 0 : 1 - c.offset;
    return c;
}

TEST_F(Commands, SetCameraWritesTheSettingsOfItsFormulas) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double pitch, fov, height;
        float z, scale;         // by hand where given (scale 0: only the plain computation)
        int32_t row, offset;
    };
    const Case cases[] = {
        {0, 90, 64, 64, 160, 121, -120},       // level: the horizon line on the centre row
        {45, 90, 90, 90, 160, 0, 40},          // the centre row 45 degrees down: 120 + 40 = 160
        {29.1, 63.2, 90, 90, 0, 0, 25},        // near the settings at load
        {90, 90, 48, 48, 160, 0, 9046},        // as 89
        {-30, 90, 48, 48, 160, 121, -120},     // as 0
        {30, 0, 48, 48, 0, 0, 0},              // as FOV 1
        {30, 180, 48, 48, 0, 0, 0},            // as FOV 179
        {inf, -inf, 1e300, std::numeric_limits<float>::infinity(), 0, 0, 0},
        {-inf, inf, -5, -5, 0, 121, -120},
        {10, 120, 0.5, 0.5f, 0, 0, 0},
        {60, 30, 200, 200, 0, 0, 0},
        {1e308, 1e-308, 16, 16, 0, 0, 0},
    };
    for (const Case& k : cases) {
        const quillory::ViewSettings before = viewSettings;
        EXPECT_FALSE(quillory::interpretComment(cameraComment(k.pitch, k.fov, k.height)));
        const Camera want = plainCamera(k.pitch, k.fov, k.height);
        const quillory::ViewSettings& v = viewSettings;
        const std::string what = std::to_string(k.pitch) + ", " + std::to_string(k.fov) + ", " + std::to_string(k.height);
        EXPECT_EQ(v.zValue, want.z) << what;
        EXPECT_EQ(v.zValue, k.z) << what;
        EXPECT_EQ(v.textureScaleX, want.scale) << what;
        EXPECT_EQ(v.textureScaleY, want.scale) << what;
        if (k.scale != 0) {
            EXPECT_EQ(v.textureScaleX, k.scale) << what;
        }
        EXPECT_EQ(v.horizonOffset, want.offset) << what;
        EXPECT_EQ(v.horizonRow, want.row) << what;
        if (k.offset != 0) {
            EXPECT_EQ(v.horizonOffset, k.offset) << what;
            EXPECT_EQ(v.horizonRow, k.row) << what;
        }
        // The other settings stay.
        EXPECT_EQ(v.angle, before.angle);
        EXPECT_EQ(v.rotationalOffset, before.rotationalOffset);
        EXPECT_EQ(v.wrapping, before.wrapping);
    }
    // A PITCH or FOV that is not a number does nothing; a HEIGHT that is not one is set, as set_z_value sets it.
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    comment("@set_camera 30, 60, 70");
    for (const auto& [pitch, fov] : {std::pair{nan, 60.0}, std::pair{30.0, nan}}) {
        const quillory::ViewSettings before = viewSettings;
        EXPECT_FALSE(quillory::interpretComment(cameraComment(pitch, fov, 12)));
        EXPECT_EQ(std::memcmp(&before, &viewSettings, sizeof before), 0);
    }
    EXPECT_FALSE(quillory::interpretComment(cameraComment(30, 60, nan)));
    EXPECT_TRUE(std::isnan(viewSettings.zValue));
    EXPECT_EQ(viewSettings.horizonOffset, plainCamera(30, 60, 1).offset);
}

TEST_F(Commands, SetCameraCentreRowLooksDownAtThePitch) {
    const double degree = std::atan(1.0) / 45.0;
    std::mt19937 random(22);
    std::uniform_real_distribution<double> pitches(0, 89), fovs(1, 179), heights(1, 400);
    for (int n = 0; n < 200; ++n) {
        const double pitch = pitches(random), fov = fovs(random), height = heights(random);
        EXPECT_FALSE(quillory::interpretComment(cameraComment(pitch, fov, height)));
        const quillory::FrameView frame = quillory::makeFrameView(float(n), 300, 200, 0, 0);
        // The floor's quantities: row 120 lies D = k * SCALE ahead of the eye, k map pixels a column apart.
        const quillory::FloorRow q = quillory::floorRowQuantities(120, frame, true);
        const double k = std::hypot(q.dX, q.dY), ahead = k * double(viewSettings.textureScaleX);
        const double scale = viewSettings.textureScaleX;
        // The offset is a whole number: up to half a row, 0.5 / SCALE radians, off the pitch.
        EXPECT_NEAR(std::atan(double(viewSettings.zValue) / ahead), pitch * degree, 0.5 / scale + 1e-6)
            << pitch << ", " << fov << ", " << height;
        // The 160 columns either side of the centre span half the field of view, on every row (here the
        // last: the centre row of a camera looking nearly level lies on the horizon line, infinitely far).
        const quillory::FloorRow last = quillory::floorRowQuantities(239, frame, true);
        const double lastK = std::hypot(last.dX, last.dY);
        EXPECT_NEAR(2 * std::atan(160 * lastK / (lastK * scale)), fov * degree, 1e-5) << pitch << ", " << fov;
        // The first floor row lies just below the horizon line (or the screen's top row).
        EXPECT_EQ(viewSettings.horizonRow, std::max(0, 1 - viewSettings.horizonOffset));
    }
}

}  // namespace
