// quillory.dll's reports in test play, on the stand-in host: the command
// line's word, DynRPG.ini's setting, where a comment stands, and what a run
// of comments shows and writes: each mistake once, the message limit and its
// last message, the report file written whole, nothing in a normal start.
#include <fstream>
#include <memory>

#include "support/fixture.h"
#include "tools/lint/test_play.h"

namespace {

namespace fs = std::filesystem;

TEST(TestPlay, TheEditorsWordAmongTheArguments) {
    // The word counts only as a whole argument after the program's name, in any letter case, with
    // or without quotes, and after a space or a tab. A longer word that merely contains it does
    // not count.
    const std::pair<const char*, bool> cases[] = {
        {"RPG_RT.exe TestPlay ShowTitle Window", true},
        {"\"C:\\My Game\\RPG_RT.exe\" testplay", true},
        {"RPG_RT.exe TESTPLAY", true},
        {"RPG_RT.exe \"TestPlay\"", true},
        {"RPG_RT.exe\tNormalPlay\tTestPlay", true},
        {"RPG_RT.exe", false},
        {"RPG_RT.exe NormalPlay ShowTitle Window", false},
        {"TestPlay.exe", false},               // the program's own name is no argument
        {"RPG_RT.exe TestPlayer", false},
        {"RPG_RT.exe --TestPlay", false},
        {"", false},
    };
    for (const auto& [line, testPlay] : cases) EXPECT_EQ(lint::isTestPlay(line), testPlay) << line;
}

TEST(TestPlay, ReportsSettingReadsThreeWords) {
    // Letter case is ignored, and an empty or unknown value falls back to Messages, so a misspelt
    // setting does not silence the reports.
    const std::pair<const char*, lint::ReportTo> cases[] = {
        {"messages", lint::ReportTo::Messages}, {"Messages", lint::ReportTo::Messages},
        {"file", lint::ReportTo::File},         {"FILE", lint::ReportTo::File},
        {"off", lint::ReportTo::Off},           {"Off", lint::ReportTo::Off},
        {"", lint::ReportTo::Messages},         {"none", lint::ReportTo::Messages},
    };
    for (const auto& [value, to] : cases) EXPECT_EQ(lint::reportSetting(value), to) << value;
}

TEST(TestPlay, SitesNameTheMapEventPageAndLine) {
    const std::pair<lint::CommentSite, const char*> cases[] = {
        {{12, 3, 1, 4}, "map 12, event 3, page 1, line 5"},
        {{2, -4, 0, 1}, "map 2, common event 4, line 2"},
        {{7, 0, 2, 0}, "map 7, battle event, page 2, line 1"},
        {{1, INT32_MIN, 0, INT32_MAX}, "map 1, common event 2147483648, line 2147483648"},
    };
    for (const auto& [site, name] : cases) EXPECT_EQ(lint::siteName(site), name);
}

class TestPlayFixture : public testing_support::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // run always reports on map 12, and the tests place their comments in event 3, so both
        // have to exist on the host for the sites to match it.
        standin::setMap(12, 20, 15);
        standin::addEvent(3, 1, 1);
        reports = std::make_unique<lint::TestPlayReports>();
    }

    void start(const std::string& commandLine, const std::string& ini = "") {
        standin::state().commandLine = commandLine;
        // Without an ini text no file is written here, so such a test runs on the default setting.
        if (!ini.empty()) writeText(folder / "DynRPG.ini", ini);
    }

    static void writeText(const fs::path& path, const std::string& text) {
        testing_support::writeBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // Runs the comment as the game does: reported, then run by the plugin.
    void run(const std::string& text, int32_t event, int32_t page, int32_t line) {
        reports->comment(text, {12, event, page, line});
        comment(text);
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> texts;
        for (const standin::Message& m : standin::state().messages) {
            // The caption is checked here, so each test that reads the messages checks it too.
            EXPECT_EQ(m.caption, "Quillory");
            texts.push_back(m.text);
        }
        return texts;
    }

    std::string reportFile() const {
        // Binary mode keeps the CR LF line ends that joinedLines expects. A file that does not
        // exist reads as an empty string.
        std::ifstream in(folder / "quillory-report.txt", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<lint::TestPlayReports> reports;
};

// The seeded mistakes of a page, one a kind the lint knows; the words of
// other plugins and right comments among them.
const char* const kSeeded[] = {
    "@set_horizen 50, 25", "@set_horizon 50 25", "@init_mode7 on", "@set_horizon 50", "@zoom_in 5",
    "@set_z_value 0",      "plain text",         "@set_boundary_texture 0, 0",      "@rotate_to 90",
};
const char* const kSeededMessages[] = {
    "Quillory: map 12, event 3, page 1, line 1: @set_horizen 50, 25: unknown word; did you mean set_horizon?",
    "Quillory: map 12, event 3, page 1, line 2: @set_horizon 50 25: parameter 1 (ROW) \"50 25\" reads as one number, "
    "5025: the loader drops spaces; separate parameters with commas: @set_horizon 50, 25",
    "Quillory: map 12, event 3, page 1, line 3: @init_mode7 on: parameter 1 (ON) \"on\" is a text and reads false: a "
    "text is true only when it starts with T, t, Y or y; write true or 1",
    "Quillory: map 12, event 3, page 1, line 4: @set_horizon 50: missing OFFSET: a parameter left out reads what the "
    "previous comment left in its slot; write @set_horizon ROW, OFFSET",
    "Quillory: map 12, event 3, page 1, line 6: @set_z_value 0: parameter 1 (HEIGHT) 0 leaves the view unusable: "
    "the floor needs a value above 0",
    "Quillory: map 12, event 3, page 1, line 8: @set_boundary_texture 0, 0: warning: set_boundary_texture before "
    "load_map_to_texture on this map does nothing; run it after",
};

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

TEST_F(TestPlayFixture, SeededMistakesInTestPlayGiveTheirMessagesAndTheFile) {
    start("RPG_RT.exe TestPlay ShowTitle Window");
    for (int32_t i = 0; i < int32_t(std::size(kSeeded)); ++i) run(kSeeded[i], 3, 1, i);
    const std::vector<std::string> expected(std::begin(kSeededMessages), std::end(kSeededMessages));
    EXPECT_EQ(messages(), expected);
    // The file holds the same texts as the message boxes, in the same order, each ended by CR LF.
    EXPECT_EQ(reportFile(), joinedLines(expected));
    EXPECT_EQ(reports->reportTo(), lint::ReportTo::Messages);
    // A .part file still present would mean that the report had not fully moved to its final name.
    EXPECT_FALSE(fs::exists(folder / "quillory-report.txt.part"));
}

TEST_F(TestPlayFixture, ANormalStartReportsNothing) {
    // The setting asks for messages, so the silence can come only from the command line.
    start("RPG_RT.exe NormalPlay ShowTitle Window", "[quillory]\nReports=messages\n");
    for (int32_t i = 0; i < int32_t(std::size(kSeeded)); ++i) run(kSeeded[i], 3, 1, i);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(fs::exists(folder / "quillory-report.txt"));
    EXPECT_TRUE(standin::state().writtenFiles.empty());
}

TEST_F(TestPlayFixture, EachSettingDoesWhatItSays) {
    // Section, key and value are matched in any letter case and with spaces around them. A Reports
    // key under another section does not count, and a missing section or key gives the default of
    // messages and file.
    const struct {
        const char* ini;
        bool messages, file;
    } cases[] = {
        {"[quillory]\nReports=messages\n", true, true},
        {"[Quillory]\r\n  reports = FILE \r\n", false, true},
        {"[quillory]\nReports=off\n", false, false},
        {"[other]\nReports=off\n[quillory]\nReports=file\n", false, true},
        {"[quillory]\nOther=1\n", true, true},
        {"; nothing of ours\n", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // The first case uses the SetUp that the test framework has already run. Each later one
        // needs a fresh fixture, or the earlier case's messages and the places already checked
        // would spoil its counts. The framework's own TearDown closes the last case.
        if (&c != &cases[0]) {
            TearDown();
            SetUp();
        }
        start("RPG_RT.exe TestPlay", c.ini);
        run("@set_horizon 50 25", 3, 1, 0);
        EXPECT_EQ(messages().size(), c.messages ? 1u : 0u);
        EXPECT_EQ(fs::exists(folder / "quillory-report.txt"), c.file);
        // DynRPG.ini is read, never written.
        std::ifstream in(folder / "DynRPG.ini", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.ini);
    }
}

TEST_F(TestPlayFixture, ACommentRepeatedEveryFrameReportsOnce) {
    start("RPG_RT.exe TestPlay");
    for (int frame = 0; frame < 200; ++frame) {
        run("@set_horizon 50 25", 3, 1, 0);  // a parallel process's first line
        run("@rotate_right_by 5", 3, 1, 1);
        drawPicture();
    }
    ASSERT_EQ(messages().size(), 1u);
    // One entry after 200 frames shows that a comment already reported does not cause the file to
    // be written again.
    EXPECT_EQ(standin::state().writtenFiles.size(), 1u);
    // The same comment at another line is another mistake.
    run("@set_horizon 50 25", 3, 1, 7);
    EXPECT_EQ(messages().size(), 2u);
}

TEST_F(TestPlayFixture, TheLimitHoldsAndTheLastMessageSaysHowManyMoreAndWhere) {
    start("RPG_RT.exe TestPlay");
    // Nine mistakes of one finding each, then one comment of three findings, then more.
    for (int32_t i = 0; i < 9; ++i) run("@rotate_to ninety", 3, 1, i);
    // This comment straddles the limit. Nine messages are out and its three findings make twelve;
    // one still fits and two do not, which is where the "2 more" of the last message comes from.
    run("@add_sprite a, \"Picture/Nowhere.png\", 0, 64, 8, 2, 3", 3, 1, 9);
    // These thirty come after the closing message, so they add lines to the file but no further
    // message.
    for (int32_t i = 10; i < 40; ++i) run("@rotate_to ninety", 3, 1, i);
    const std::vector<std::string> shown = messages();
    // The extra one is the closing message, which does not count towards the limit.
    ASSERT_EQ(shown.size(), lint::kMessageLimit + 1);
    const std::string last = shown.back();
    EXPECT_TRUE(last.starts_with("Quillory: 2 more mistakes found; no more messages in this test play. Every mistake "
                                 "found, these and any found later, is written to quillory-report.txt in the game "
                                 "folder "))
        << last;
    // The file holds every one: 9 + 3 + 30.
    const std::string file = reportFile();
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 42);
}

TEST_F(TestPlayFixture, AFolderThatCannotBeWrittenStillGivesTheMessages) {
    start("RPG_RT.exe TestPlay");
    fs::create_directories(folder / "quillory-report.txt.part");  // no file can be made there
    // Twelve mistakes are enough to pass the limit and bring up the closing message, which must
    // then tell of the failed write instead of pointing to the file.
    for (int32_t i = 0; i < 12; ++i) run("@rotate_to ninety", 3, 1, i);
    const std::vector<std::string> shown = messages();
    ASSERT_EQ(shown.size(), lint::kMessageLimit + 1);
    EXPECT_NE(shown.back().find("quillory-report.txt could not be written in the game folder"), std::string::npos)
        << shown.back();
    EXPECT_FALSE(fs::exists(folder / "quillory-report.txt"));
}

TEST_F(TestPlayFixture, TheMapIsJudgedOnlyWhenThereIsOne) {
    start("RPG_RT.exe TestPlay");
    // Column 30 lies outside the map of 20 x 15, and the next comment ends in 9, while the only
    // event added is 3. Each gives one finding about the map.
    run("@set_boundary_texture 30, 3", 3, 1, 0);
    run("@add_sprite a, \"Mine/A.png\", 32, 64, 1, 1, 9", 3, 1, 1);
    // The id stays 12 and only the size becomes 0, so the same two kinds of mistake must now pass
    // without a finding about the map.
    standin::setMap(12, 0, 0);  // no map
    run("@set_boundary_texture 30, 4", 3, 1, 2);
    run("@add_sprite a, \"Mine/A.png\", 32, 64, 1, 1, 8", 3, 1, 3);
    size_t outside = 0, noEvent = 0;
    for (const std::string& m : messages()) {
        // Each comparison adds 0 or 1. The counts run over the messages of both halves, so a total
        // of 1 means that the second half added none.
        outside += m.find("is outside the map") != std::string::npos;
        noEvent += m.find("map 12 has no event") != std::string::npos;
    }
    EXPECT_EQ(outside, 1u);
    EXPECT_EQ(noEvent, 1u);
}

TEST_F(TestPlayFixture, ALongCommentsReportIsCut) {
    start("RPG_RT.exe TestPlay");
    run("@set_horizen " + std::string(5000, '7'), 3, 1, 0);
    ASSERT_EQ(messages().size(), 1u);
    // The limit covers the whole message, with the place in front and the three dots at the end.
    EXPECT_EQ(messages()[0].size(), lint::kReportLength);
    EXPECT_TRUE(messages()[0].starts_with("Quillory: map 12, event 3, page 1, line 1: @set_horizen 777"));
    EXPECT_TRUE(messages()[0].ends_with("7..."));
}

TEST_F(TestPlayFixture, TheNextTestPlayReplacesTheFile) {
    start("RPG_RT.exe TestPlay");
    run("@set_horizon 50 25", 3, 1, 0);
    run("@rotate_to ninety", 3, 1, 1);
    reports = std::make_unique<lint::TestPlayReports>();  // the game started again
    run("@init_mode7 on", 3, 1, 2);
    // The host still holds the messages of the first run, so only the last one belongs to the new
    // run, and the file must hold that line alone.
    EXPECT_EQ(reportFile(), joinedLines({messages().back()}));
}

}  // namespace
