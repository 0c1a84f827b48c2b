// Glides against a plain computation of their frames: the value of every
// drawn frame, the short way round, the frame counts at the edges, and how
// a glide ends (its last frame, a new glide, the plain command, the reset).
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

#include "core/state.h"
#include "host/game_data.h"
#include "plugin/exports.h"
#include "support/fixture.h"

using quillory::viewSettings;

namespace {

class Glide : public testing_support::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        standin::setSwitchCount(20);
        comment("@init_mode7 true");  // frames are counted while the view is drawn
    }
};

enum class What { Angle, Z, Scale, Row, Offset, Distance };

double settingOf(What what) {
    const quillory::ViewSettings& v = viewSettings;
    switch (what) {
        case What::Angle: return v.angle;
        case What::Z: return v.zValue;
        case What::Scale: return v.textureScaleX;
        case What::Row: return v.horizonRow;
        case What::Offset: return v.horizonOffset;
        case What::Distance: return v.rotationalOffset;
    }
    return 0;
}

// Whole turns taken one at a time, as the angle rule reads.
float turned(double x) {
    while (x < 0) x += 360;
    while (x > 360) x -= 360;
    return float(x);
}

struct GlideCase {
    const char* setup;    // plain commands run first, ";" between them
    const char* glide;
    What what;
    int frames;
    bool smooth;
    double start, change, target;  // worked out by hand
};

// The value the plain rule gives after frame k of the case.
double expectedAt(const GlideCase& c, int k) {
    if (k >= c.frames) return c.target;
    const double p = double(k) / double(c.frames);
    const double f = c.smooth ? p * p * (3 - 2 * p) : p;
    switch (c.what) {
        case What::Angle: return turned(c.start + c.change * f);
        case What::Row:
        case What::Offset: return c.start + std::trunc(c.change * f);
        default: return float(c.start + c.change * f);
    }
}

TEST_F(Glide, EveryFrameIsThePlainComputation) {
    const GlideCase cases[] = {
        // The angle the short way round, across 0 and 360 either way; half a turn goes clockwise.
        {"@rotate_to 350", "@glide rotate_to, 10, 4", What::Angle, 4, false, 350, 20, 10},
        {"@rotate_to 10", "@glide rotate_to, 350, 5, smooth, 0", What::Angle, 5, true, 10, -20, 350},
        {"@rotate_to 270", "@glide rotate_to, 90, 3", What::Angle, 3, false, 270, 180, 90},
        {"@rotate_to 90", "@glide rotate_to, 270, 3", What::Angle, 3, false, 90, 180, 270},
        {"@rotate_to 0", "@glide rotate_to, 360, 2", What::Angle, 2, false, 0, 0, 360},
        {"@rotate_to 300", "@glide rotate_to, -300, 6, SMOOTH, 0", What::Angle, 6, true, 300, 120, 60},
        // Turning by an amount: whole turns and all.
        {"@rotate_to 270", "@glide rotate_right_by, 720, 8", What::Angle, 8, false, 270, 720, 270},
        {"@rotate_to 30", "@glide rotate_left_by, 45, 7, smooth, 0", What::Angle, 7, true, 30, -45, 345},
        {"@rotate_to 30", "@glide rotate_left_by, 45, 1", What::Angle, 1, false, 30, -45, 345},
        {"@rotate_to 10.5", "@glide rotate_right_by, -0.25, 3", What::Angle, 3, false, 10.5, -0.25, 10.25},
        // The other settings, as their plain commands store them.
        {"", "@glide set_z_value, 200.3, 7, smooth, 0", What::Z, 7, true, 90, double(200.3f) - 90, 200.3f},
        {"", "@glide set_texture_scale, 100, 3", What::Scale, 3, false, 260, -160, 100},
        {"", "@glide set_horizon_row, 120, 6, smooth, 0", What::Row, 6, true, 50, 70, 120},
        {"", "@glide set_horizon_offset, -10.7, 4", What::Offset, 4, false, 25, -35, -10},
        {"@set_horizon 200, 3", "@glide set_horizon_row, 197, 5", What::Row, 5, false, 200, -3, 197},
        {"", "@glide set_rotational_offset, -50, 5", What::Distance, 5, false, 100, -150, -50},
        {"@set_rotational_offset 1e39", "@glide set_rotational_offset, 7, 3", What::Distance, 3, false,
         std::numeric_limits<float>::infinity(), 0, 7},  // from infinity: held, then the target
        // One frame, and none: the next drawn frame, and at once.
        {"", "@glide set_z_value, 120, 1", What::Z, 1, false, 90, 30, 120},
        {"", "@glide set_z_value, 120, 0", What::Z, 0, false, 90, 30, 120},
        {"", "@glide set_horizon_row, 70, -5", What::Row, -5, false, 50, 20, 70},
        {"", "@glide rotate_to, 45, -1e30", What::Angle, 0, false, 270, 135, 45},
    };
    for (const GlideCase& c : cases) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.mode7Enabled = true;
        const std::string setup = c.setup;
        for (size_t from = 0; from < setup.size();) {
            const size_t end = std::min(setup.find(';', from), setup.size());
            comment(setup.substr(from, end - from));
            from = end + 1;
        }
        ASSERT_EQ(settingOf(c.what), c.start) << c.glide;
        EXPECT_FALSE(comment(c.glide));
        // Frames 0 or less: the value at once, before any frame is drawn.
        if (c.frames <= 0) {
            EXPECT_EQ(settingOf(c.what), c.target) << c.glide;
        }
        for (int k = 1; k <= std::max(c.frames, 0) + 2; ++k) {
            drawPicture();
            EXPECT_EQ(settingOf(c.what), expectedAt(c, k)) << c.glide << " after frame " << k;
            EXPECT_EQ(viewSettings.textureScaleY, viewSettings.textureScaleX);
        }
    }
}

// A glide of millions of frames steps as any other, and a count beyond the
// 32-bit range saturates.
TEST_F(Glide, HugeFrameCountsStepSoundly) {
    for (const char* glide : {"@glide set_z_value, 190, 1e300", "@glide set_z_value, 190, 2147483647",
                              "@glide set_z_value, 190, 3000000000"}) {
        viewSettings.zValue = 90;
        comment(glide);
        for (int k = 1; k <= 3; ++k) {
            drawPicture();
            EXPECT_EQ(viewSettings.zValue, float(90.0 + 100.0 * (double(k) / 2147483647.0))) << glide;
        }
    }
    // Infinite and huge values land where the plain command puts them.
    comment("@glide rotate_right_by, 1e300, 2");
    drawPicture();
    drawPicture();
    const float landed = viewSettings.angle;
    comment("@rotate_to 270");
    comment("@rotate_right_by 1e300");
    EXPECT_EQ(landed, viewSettings.angle);
    // To infinity there is no way between: the start holds until the last frame.
    const float start = viewSettings.zValue;
    comment("@glide set_z_value, 1e39, 2");
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, start);
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, std::numeric_limits<float>::infinity());
}

// Frames count only while the view is drawn: not with drawing off, not for
// another picture, not in a battle or the menu.
TEST_F(Glide, CountsOnlyDrawnFrames) {
    comment("@glide set_z_value, 100, 2");
    drawPicture(2);
    comment("@init_mode7 false");
    drawPicture();
    standin::state().scene = kMapScene + 1;
    comment("@init_mode7 true");
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 90.0f);
    standin::state().scene = kMapScene;
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 95.0f);
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 100.0f);
}

TEST_F(Glide, TheSwitchIsOnWhileItRuns) {
    comment("@glide set_z_value, 100, 2, linear, 7");
    EXPECT_TRUE(standin::switchOn(7));
    drawPicture();
    EXPECT_TRUE(standin::switchOn(7));
    drawPicture();  // the last frame
    EXPECT_FALSE(standin::switchOn(7));

    // A new glide of the same setting replaces the running one, from where it stands.
    comment("@glide set_z_value, 190, 4, linear, 7");
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 122.5f);
    comment("@glide set_z_value, 22.5, 2, smooth, 8");
    EXPECT_FALSE(standin::switchOn(7));
    EXPECT_TRUE(standin::switchOn(8));
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 72.5f);
    // Glides of other settings run beside it.
    comment("@glide rotate_to, 280, 2, linear, 9");
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 22.5f);
    EXPECT_EQ(viewSettings.angle, 275.0f);
    EXPECT_FALSE(standin::switchOn(8));
    EXPECT_TRUE(standin::switchOn(9));

    // The plain command ends the glide where it stands.
    comment("@rotate_left_by 1");
    EXPECT_FALSE(standin::switchOn(9));
    drawPicture();
    EXPECT_EQ(viewSettings.angle, 274.0f);

    // SWITCH is read only when the comment has it: a slot left from an
    // earlier comment is not read.
    ParsedComment record = standin::parseComment("@glide set_z_value, 50, 3, smooth, 10");
    record.parameterCount = 4;
    onComment(nullptr, &record);
    EXPECT_FALSE(standin::switchOn(10));
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, float(22.5 + 27.5 * (1.0 / 9 * (3 - 2.0 / 3))));

    // No frames: the switch goes off at once. Past the switch array: it grows.
    standin::state().switchStore[11] = 1;
    comment("@glide set_z_value, 5, 0, linear, 12");
    EXPECT_FALSE(standin::switchOn(12));
    comment("@glide set_z_value, 6, 3, linear, 25");
    EXPECT_EQ(standin::state().switches.count, 25);
    EXPECT_TRUE(standin::switchOn(25));
}

// Each plain command ends the glides of what it sets, and only those.
TEST_F(Glide, ThePlainCommandEndsItsSettingsGlide) {
    const struct {
        const char* glide;
        const char* plain;
        What what;
    } cases[] = {
        {"@glide rotate_to, 300, 9", "@rotate_to 100", What::Angle},
        {"@glide rotate_left_by, 300, 9", "@rotate_right_by 1", What::Angle},
        {"@glide rotate_right_by, 300, 9", "@rotate_left_by 1", What::Angle},
        {"@glide set_z_value, 300, 9", "@set_z_value 10", What::Z},
        {"@glide set_texture_scale, 30, 9", "@set_texture_scale 10", What::Scale},
        {"@glide set_horizon_row, 100, 9", "@set_horizon 70, 5", What::Row},
        {"@glide set_horizon_offset, 100, 9", "@set_horizon 70, 5", What::Offset},
        {"@glide set_rotational_offset, 300, 9", "@set_rotational_offset 10", What::Distance},
    };
    for (const auto& c : cases) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.mode7Enabled = true;
        // A glide of another setting beside it goes on.
        const bool z = c.what == What::Z;
        comment(z ? "@glide rotate_right_by, 90, 9" : "@glide set_z_value, 900, 9");
        comment(std::string(c.glide) + ", linear, 3");
        drawPicture();
        comment(c.plain);
        EXPECT_FALSE(standin::switchOn(3)) << c.plain;
        const double after = settingOf(c.what), other = settingOf(z ? What::Angle : What::Z);
        drawPicture();
        EXPECT_EQ(settingOf(c.what), after) << c.glide << " then " << c.plain;
        EXPECT_NE(settingOf(z ? What::Angle : What::Z), other) << c.glide << " then " << c.plain;
    }
}

// A map change, a new game and a loaded game end every glide where it
// stands and turn its switch off; the settings stay.
TEST_F(Glide, TheResetEndsItMidway) {
    for (const auto& reset : testing_support::gameResets()) {
        viewSettings = quillory::ViewSettings{};
        viewSettings.mode7Enabled = true;
        comment("@glide set_z_value, 100, 4, linear, 5");
        comment("@glide rotate_to, 300, 3, smooth, 6");
        drawPicture();
        reset();
        EXPECT_FALSE(standin::switchOn(5));
        EXPECT_FALSE(standin::switchOn(6));
        EXPECT_EQ(viewSettings.zValue, 92.5f);
        comment("@init_mode7 true");
        drawPicture();
        EXPECT_EQ(viewSettings.zValue, 92.5f);
        const double p = 1.0 / 3.0;
        EXPECT_EQ(viewSettings.angle, turned(270 + 30 * (p * p * (3 - 2 * p))));
    }
}

// A SETTING or an EASING of none of the words, or a number there, does nothing.
TEST_F(Glide, OtherWordsDoNothing) {
    for (const char* glide : {"@glide rotate, 90, 3", "@glide 1, 90, 3", "@glide rotate_to, 90, 3, ease, 4",
                              "@glide rotate_to, 90, 3, 1, 4", "@glide \"set_z\", 90, 3"}) {
        const quillory::ViewSettings before = viewSettings;
        EXPECT_FALSE(comment(glide));
        drawPicture();
        EXPECT_EQ(std::memcmp(&before, &viewSettings, sizeof before), 0) << glide;
        EXPECT_FALSE(standin::switchOn(4)) << glide;
    }
    // Letter case does not matter, in quotes or not.
    comment("@glide \"Set_Z_Value\", 91, 1, \"Smooth\", 0");
    drawPicture();
    EXPECT_EQ(viewSettings.zValue, 91.0f);
}

}  // namespace
