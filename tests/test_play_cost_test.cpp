// What test play's reports cost a comment, counted in allocations: every
// operator new of this program is counted. A normal start allocates nothing
// for any comment, nor does a comment already checked at its place or one
// that is no command, nor anything with Reports=off; in test play a right
// comment that names no graphic allocates nothing even when it is checked.
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "support/fixture.h"
#include "tools/lint/test_play.h"

namespace {
std::atomic<size_t> allocations{0};
}  // namespace

// Not inlined: the compiler would take the free() of a pointer from operator new for a mismatch.
[[gnu::noinline]] void* operator new(size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](size_t size) { return operator new(size); }
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

// Right comments, words of other plugins, mistakes of each kind and a comment that is no command.
const char* const kComments[] = {
    "@set_horizon 50, 25",  "@rotate_right_by 5",  "@set_background \"Panorama/Sky.png\"", "@show_picture_ex 3 4",
    "@set_horizen 50, 25",  "@set_horizon 50 25",  "@init_mode7 on",   "@set_z_value 0",
    "@add_sprite a, \"Mine/A.png\", 0, 64, 8, 2, 3", "@load_map_to_texture\r\n@init_mode7 true",
    "a plain comment of the designer's, long enough not to fit in a short string",
};

class TestPlayCost : public testing_support::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        standin::setMap(12, 20, 15);
        standin::addEvent(3, 1, 1);
        reports = std::make_unique<lint::TestPlayReports>();
    }

    // The allocations of the reports of every comment, each at line i.
    size_t reportAll() {
        const size_t before = allocations.load();
        for (int32_t i = 0; i < int32_t(std::size(kComments)); ++i) reports->comment(kComments[i], {12, 3, 1, i});
        return allocations.load() - before;
    }

    std::unique_ptr<lint::TestPlayReports> reports;
};

TEST_F(TestPlayCost, ANormalStartAllocatesNothing) {
    standin::state().commandLine = "RPG_RT.exe NormalPlay ShowTitle Window";
    for (int round = 0; round < 3; ++round) EXPECT_EQ(reportAll(), 0u) << round;
    EXPECT_TRUE(standin::state().messages.empty());
}

TEST_F(TestPlayCost, ReportsOffAllocatesNothing) {
    standin::state().commandLine = "RPG_RT.exe TestPlay";
    testing_support::writeBytes(folder / "DynRPG.ini", {'[', 'q', 'u', 'i', 'l', 'l', 'o', 'r', 'y', ']', '\n', 'R',
                                                        'e', 'p', 'o', 'r', 't', 's', '=', 'o', 'f', 'f', '\n'});
    reportAll();  // the first reads DynRPG.ini
    for (int round = 0; round < 3; ++round) EXPECT_EQ(reportAll(), 0u) << round;
    EXPECT_TRUE(standin::state().messages.empty());
}

TEST_F(TestPlayCost, ACommentCheckedBeforeAllocatesNothing) {
    standin::state().commandLine = "RPG_RT.exe TestPlay";
    EXPECT_GT(reportAll(), 0u);  // each checked once
    const size_t shown = standin::state().messages.size();
    EXPECT_GT(shown, 0u);
    for (int round = 0; round < 3; ++round) EXPECT_EQ(reportAll(), 0u) << round;
    EXPECT_EQ(standin::state().messages.size(), shown);
    // No command: nothing to check, nothing allocated, even the first time.
    const size_t before = allocations.load();
    reports->comment("another plain comment, never seen before, and long", {12, 3, 1, 99});
    EXPECT_EQ(allocations.load() - before, 0u);
}

// Right comments naming no graphic, ours and other plugins' (a graphic is
// looked up by the host, which allocates as it likes).
const char* const kRight[] = {
    "@set_horizon 50, 25",      "@rotate_right_by 5",         "@Init_Mode7 False",        "@usingBackground false",
    "@set_wrapping no",         "@set_horizon 60,\r\n25",     "@is_mode7_rendering 3",    "@set_mode7_picture_id 1",
    "@rotate_to 270",           "@set_texture_scale 260",     "@set_rotational_offset 100", "@swap_tile",
    "@load_boundary_texture",   "@set_z_value 90",            "@show_picture_ex 3 4",     "@zoom_in 5",
    "@battle_hud_layout 1, 2, 3", "@my_plugin_says \"hello there, with a long text in quotes\", 12345678901234567",
    "@a_long_word_of_another_plugin_that_runs_on_and_on V5, N2, token", "@",
};

TEST_F(TestPlayCost, ARightCommentsCheckAllocatesNothing) {
    standin::state().commandLine = "RPG_RT.exe TestPlay";
    reports->comment("@", {12, 3, 1, 0});  // the start: the command line, DynRPG.ini, room to read comments in
    for (int round = 0; round < 2; ++round)
        for (int32_t i = 0; i < int32_t(std::size(kRight)); ++i) {
            const size_t before = allocations.load();
            reports->comment(kRight[i], {12, 3, 2 + round, i});  // a place of its own: checked
            EXPECT_EQ(allocations.load() - before, 0u) << kRight[i];
            comment(kRight[i]);
        }
    EXPECT_TRUE(standin::state().messages.empty());
    EXPECT_FALSE(fs::exists(folder / "quillory-report.txt"));
}

}  // namespace
