// quillory-lint: the loader's reading of a comment, the checks on a fixture
// game with one seeded mistake per event page, the command line, and the
// real game folder (which holds no commands of ours).
#include <fstream>
#include <map>
#include <set>
#include <random>

#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "support/world.h"
#include "tools/lint/lint.h"

namespace {

namespace fs = std::filesystem;
using lint::Kind;

// ---------------------------------------------------------------- the loader's reading

struct ReadCase {
    const char* text;
    const char* word;
    std::vector<std::pair<Kind, std::string>> parameters;  // kind, and the number or text it gives
};

std::string given(const lint::LoaderParameter& p) {
    if (p.kind != Kind::Number) return p.text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", p.number);
    return buffer;
}

TEST(LoaderReading, FollowsTheLoadersRules) {
    const ReadCase cases[] = {
        {"@set_horizon 50, 25", "set_horizon", {{Kind::Number, "50"}, {Kind::Number, "25"}}},
        {"@set_horizon 50 25", "set_horizon", {{Kind::Number, "5025"}}},
        {"@Init_Mode7 True", "init_mode7", {{Kind::Token, "true"}}},
        {"@x \"He said \"\"hi\"\"\"", "x", {{Kind::Text, "He said \"hi\""}}},
        {"@x \"a, b\"dropped, 2", "x", {{Kind::Text, "a, b"}, {Kind::Number, "2"}}},
        {"@x -3.5e2,.5,1e,12abc,-", "x",
         {{Kind::Number, "-350"}, {Kind::Number, "0.5"}, {Kind::Number, "1"}, {Kind::Number, "12"}, {Kind::Number, "0"}}},
        {"@x V5, vv7, N2, Very Good", "x",
         {{Kind::Number, "5"}, {Kind::Number, "7"}, {Kind::Text, ""}, {Kind::Token, "verygood"}}},
        {"@x 1e999", "x", {{Kind::Number, "inf"}}},
        {"@x 50\r\n25", "x", {{Kind::Number, "5025"}}},
        {"@x 50,\r\n25", "x", {{Kind::Number, "50"}, {Kind::Number, "25"}}},
        {"@load_map_to_texture\r\n@init_mode7 true", "load_map_to_texture\r\n@init_mode7", {{Kind::Token, "true"}}},
        {"@x 1,", "x", {{Kind::Number, "1"}}},
        {"@", "", {}},
        {"no command", "", {}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const lint::LoaderComment read = lint::readAsLoader(c.text);
        EXPECT_EQ(read.isCommand, c.text[0] == '@');
        EXPECT_EQ(read.word, c.word);
        ASSERT_EQ(read.parameters.size(), c.parameters.size());
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            EXPECT_EQ(read.parameters[i].kind, c.parameters[i].first) << i;
            EXPECT_EQ(given(read.parameters[i]), c.parameters[i].second) << i;
        }
    }
    const lint::LoaderComment joined = lint::readAsLoader("@x 50 25, 7,8\r\n9");
    EXPECT_TRUE(joined.parameters[0].spacesJoined);
    EXPECT_FALSE(joined.parameters[0].linesJoined);
    EXPECT_FALSE(joined.parameters[1].spacesJoined);
    EXPECT_TRUE(joined.parameters[2].linesJoined);
    EXPECT_TRUE(lint::readAsLoader("@x V5").parameters[0].variable);
    EXPECT_TRUE(lint::readAsLoader("@x N5").parameters[0].actorName);
    // At most 99 parameters.
    std::string many = "@x 0";
    for (int i = 1; i < 120; ++i) many += ", " + std::to_string(i);
    EXPECT_EQ(lint::readAsLoader(many).parameters.size(), 99u);
}

TEST(LoaderReading, CloseWordsOnlyGetASuggestion) {
    const std::pair<const char*, const char*> cases[] = {
        {"set_horizen", "set_horizon"},   {"sethorizon", "set_horizon"},
        {"set_horizon", "set_horizon"},   {"initmode7", "init_mode7"},
        {"rotate_too", "rotate_to"},      {"usingbackround", "usingBackground"},
        {"set_boundry_texture", "set_boundary_texture"},
        {"show_message", ""},             {"rotate", ""},
        {"zoom", ""},                     {"", ""},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(lint::closestWord(word), expected) << word;
}

// ---------------------------------------------------------------- seeded fixtures

struct Seeded {
    std::vector<std::string> lines;        // the page's comments; "\n" inside one joins lines of one comment
    std::vector<std::string> expected;     // a part of each finding's message, in order; "warning: ..." for warnings
};

// Event 1 "Cases": one page per case. Event 2 "Setup" loads the map; events
// 3 and 4 exist. The map is 20 x 15.
const std::vector<Seeded>& seededCases() {
    static const std::vector<Seeded> cases = {
        // Lines that are right, and words of other plugins: nothing.
        {{"@set_horizon 50, 25", "@rotate_to 90", "@Init_Mode7 True", "@usingBackground false", "@set_wrapping no",
          "@set_background \"Panorama/Sky.png\"", "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 3",
          "@add_sprite tree, \"picture/obelisk.PNG\", 32, 64, 1, 1, 4, -8, 0", "@set_boundary_texture 19, 14",
          "@show_picture_ex 3 4", "plain comment", "@set_z_value V12", "@set_horizon 60,\n25"},
         {}},
        {{"@set_horizen 50, 25"}, {"unknown word; did you mean set_horizon?"}},
        {{"@sethorizon 50, 25"}, {"did you mean set_horizon?"}},
        {{"@set_horizon 50 25"}, {"parameter 1 (ROW) \"50 25\" reads as one number, 5025: the loader drops spaces; "
                                  "separate parameters with commas: @set_horizon 50, 25"}},
        {{"@set_horizon 50\n25"}, {"reads as one number, 5025 (across the line break)"}},
        {{"@set_horizon 50"}, {"missing OFFSET: a parameter left out reads what the previous comment left"}},
        {{"@add_sprite a, \"Picture/Obelisk.png\", 32, 64, 8, 1, 3, 5"}, {"missing OFFSET_Y"}},
        {{"@rotate_to ninety"}, {"parameter 1 (DEGREES) \"ninety\" is a word where a number is read: it gives no "
                                  "number, and the command reads the number an earlier comment left in its slot"}},
        {{"@rotate_to \"90\""}, {"is a text where a number is read: it gives no number, and the command reads the "
                                "number an earlier comment left in its slot"}},
        {{"@rotate_to 90deg"}, {"warning: parameter 1 (DEGREES) \"90deg\" reads as 90"}},
        {{"@init_mode7 on"}, {"\"on\" is a text and reads false"}},
        {{"@set_wrapping enabled"}, {"\"enabled\" is a text and reads false"}},
        {{"@usingBackground \"1\""}, {"parameter 1 (ON) \"1\" is a text and reads false"}},
        {{"@set_background 5"}, {"is a number where a text is read"}},
        {{"@set_background Panorama/Sky.png"}, {"warning: parameter 1 (FILE) \"Panorama/Sky.png\" is a bare word"}},
        {{"@set_z_value 0"}, {"HEIGHT) 0 leaves the view unusable"}},
        {{"@set_texture_scale -5"}, {"SCALE) -5 leaves the view unusable"}},
        {{"@set_horizon 300, 25"}, {"ROW 300 is below the screen"}},
        {{"@set_horizon -4, 25"}, {"ROW -4 is above the screen"}},
        {{"@set_horizon 20, -30"}, {"ROW + OFFSET is -10"}},
        {{"@rotate_right_by 1e999"}, {"parameter 1 (DEGREES) is not a finite number"}},
        {{"@init_mode7 true", "@load_map_to_texture"}, {"warning: init_mode7 true before load_map_to_texture"}},
        {{"@set_boundary_texture 0, 0", "@load_map_to_texture"},
         {"warning: set_boundary_texture before load_map_to_texture"}},
        {{"@add_sprite a, \"Picture/Obelisk.png\", 32, 64, 8, 1, 9"}, {"map 1 has no event 9"}},
        {{"@set_boundary_texture 20, 3"}, {"tile 20, 3 is outside the map (20 x 15 tiles"}},
        {{"@set_boundary_texture 1, 2, 3"}, {"needs exactly 2 parameters"}},
        {{"@set_background \"Panorama/Nowhere.png\""}, {"warning: \"Panorama/Nowhere.png\" is not in the game folder: "
                                                        "it loads only if it is a file of the RTP's Panorama folder"}},
        {{"@add_sprite a, \"Mine/Obelisk.png\", 32, 64, 8, 1, 3"}, {"\"Mine/Obelisk.png\" is not in the game folder"}},
        {{"@load_map_to_texture\n@init_mode7 true"}, {"the comment's next line is taken into the command word"}},
        {{"@rotate_to,90"}, {"so the loader reads \"rotate_to,90\": write a space after rotate_to"}},
        {{"@add_sprite a, \"Picture/Obelisk.png\", 0, 64, 8, 2, 3"},
         {"parameter 3 (WIDTH) 0 must be 1 or more", "warning: ROWS 2"}},
        {{"@rotate_to 90, 5"}, {"warning: 2 parameters given; rotate_to reads 1"}},
    };
    return cases;
}

std::vector<uint8_t> commentCommands(const std::vector<std::string>& comments) {
    std::vector<standin::LcfEventCommand> commands;
    for (const std::string& comment : comments) {
        standin::appendLcfComment(commands, comment);
        commands.push_back({10, 0, "", {}});  // an empty line between comments
    }
    return standin::writeLcfCommands(commands);
}

std::vector<uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

// An event with one page per command list.
void putEvent(std::vector<uint8_t>& events, int32_t id, const std::string& name,
              const std::vector<std::vector<std::string>>& pages) {
    standin::putLcfNumber(events, uint32_t(id));
    standin::putLcfChunk(events, 0x01, textBytes(name));
    std::vector<uint8_t> array;
    standin::putLcfNumber(array, uint32_t(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        standin::putLcfNumber(array, uint32_t(i + 1));
        standin::putLcfChunk(array, 0x34, commentCommands(pages[i]));
        array.push_back(0);
    }
    standin::putLcfChunk(events, 0x05, array);
    events.push_back(0);
}

void writeSeededGame(const fs::path& folder) {
    std::vector<uint8_t> map;
    standin::putLcfNumber(map, 10);
    for (const char c : std::string("LcfMapUnit")) map.push_back(uint8_t(c));
    std::vector<uint8_t> layer(20 * 15 * 2, 0);
    standin::putLcfChunk(map, 0x47, layer);
    standin::putLcfChunk(map, 0x48, layer);
    std::vector<std::vector<std::string>> pages;
    for (const Seeded& c : seededCases()) pages.push_back(c.lines);
    std::vector<uint8_t> events;
    standin::putLcfNumber(events, 4);
    putEvent(events, 1, "Cases", pages);
    putEvent(events, 2, "Setup", {{"@load_map_to_texture", "@init_mode7 true"}});
    putEvent(events, 3, "Obelisk", {{}});
    putEvent(events, 4, "Tree", {{}});
    standin::putLcfChunk(map, 0x51, events);
    map.push_back(0);
    testing_support::writeBytes(folder / "Map0001.lmu", map);

    standin::LcfDatabase db;
    db.chipsets[1] = {"World", "World"};
    std::vector<uint8_t> database = standin::writeLcfDatabase(db);
    std::vector<uint8_t> common;
    standin::putLcfNumber(common, 1);
    standin::putLcfNumber(common, 5);
    standin::putLcfChunk(common, 0x01, textBytes("Turn"));
    // No map context here: the event id and the tile are not checked.
    standin::putLcfChunk(common, 0x16,
                         commentCommands({"@rotate_right_by 5", "@set_boundary_texture 99, 99", "@rotate_rigth_by 5"}));
    common.push_back(0);
    standin::putLcfChunk(database, 0x19, common);
    testing_support::writeBytes(folder / "RPG_RT.ldb", database);
    testing_support::writeBytes(folder / "Panorama" / "Sky.png", {1});
    testing_support::writeBytes(folder / "Picture" / "Obelisk.png", {1});
}

class LintFixture : public testing_support::PluginTest {};

TEST_F(LintFixture, ReportsEverySeededMistakeAndNothingElse) {
    writeSeededGame(folder);
    std::vector<lint::Finding> findings;
    lint::Totals totals;
    std::string error;
    ASSERT_TRUE(lint::checkGameFolder(folder, findings, totals, error)) << error;
    std::map<std::string, std::vector<std::string>> byPlace;
    for (const lint::Finding& f : findings) {
        const std::string line = lint::formatFinding(f);
        byPlace[f.where.substr(0, f.where.find(" line "))].push_back(line.substr(f.where.size() + f.comment.size() + 4));
    }
    const std::vector<Seeded>& cases = seededCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string place = "Map0001.lmu: event 1 \"Cases\" page " + std::to_string(i + 1);
        SCOPED_TRACE(place + ": " + cases[i].lines[0]);
        const std::vector<std::string>& got = byPlace[place];
        ASSERT_EQ(got.size(), cases[i].expected.size()) << (got.empty() ? "nothing" : got[0]);
        for (size_t k = 0; k < got.size(); ++k) {
            const std::string& want = cases[i].expected[k];
            EXPECT_NE(got[k].find(want), std::string::npos) << got[k];
            EXPECT_EQ(got[k].starts_with("warning: "), want.starts_with("warning: ")) << got[k];
        }
        byPlace.erase(place);
    }
    // The common event: only the misspelt word.
    const std::string common = "RPG_RT.ldb: common event 5 \"Turn\"";
    ASSERT_EQ(byPlace[common].size(), 1u);
    EXPECT_EQ(byPlace[common][0], "unknown word; did you mean rotate_right_by?");
    byPlace.erase(common);
    for (const auto& [place, messages] : byPlace) ADD_FAILURE() << "unexpected: " << place << ": " << messages[0];
    EXPECT_EQ(totals.maps, 1u);
    EXPECT_EQ(totals.commonEvents, 1u);
}

// A place in a game names the comment's row in its page (a comment's
// further lines are rows too, as the editor lists them) and its first words.
TEST_F(LintFixture, PlacesNameTheRowAndTheFirstWords) {
    struct Case {
        std::vector<std::string> page;
        std::string where;
    };
    const std::string a(60, 'a');
    const Case cases[] = {
        {{"@set_horizen 50, 25"}, "page 1 line 1 (\"@set_horizen 50, 25\")"},
        {{"plain", "@rotate_to 1 2 3 4 5"}, "page 2 line 3 (\"@rotate_to 1 2 3 ...\")"},
        {{"@init_mode7\non"}, "page 3 line 1 (\"@init_mode7 ...\")"},
        {{"@set_horizon 50 25"}, "page 4 line 1 (\"@set_horizon 50 25\")"},
        {{"@set_horizon " + a + ", 1"}, "page 5 line 1 (\"@set_horizon " + a.substr(0, 32) + "...\")"},
    };
    std::vector<uint8_t> map;
    standin::putLcfNumber(map, 10);
    for (const char c : std::string("LcfMapUnit")) map.push_back(uint8_t(c));
    const std::vector<uint8_t> layer(20 * 15 * 2, 0);
    standin::putLcfChunk(map, 0x47, layer);
    standin::putLcfChunk(map, 0x48, layer);
    std::vector<std::vector<std::string>> pages;
    for (const Case& c : cases) pages.push_back(c.page);
    std::vector<uint8_t> events;
    standin::putLcfNumber(events, 1);
    putEvent(events, 1, "E", pages);
    standin::putLcfChunk(map, 0x51, events);
    map.push_back(0);
    testing_support::writeBytes(folder / "Map0001.lmu", map);
    standin::LcfDatabase db;
    db.chipsets[1] = {"World", "World"};
    testing_support::writeBytes(folder / "RPG_RT.ldb", standin::writeLcfDatabase(db));

    std::vector<lint::Finding> findings;
    lint::Totals totals;
    std::string error;
    ASSERT_TRUE(lint::checkGameFolder(folder, findings, totals, error)) << error;
    std::set<std::string> places;
    for (const lint::Finding& f : findings) places.insert(f.where);
    for (const Case& c : cases)
        EXPECT_TRUE(places.contains("Map0001.lmu: event 1 \"E\" " + c.where)) << c.where << "\n" << *places.begin();
}

TEST_F(LintFixture, CommandLineFormatsFindingsAndExitsOnErrors) {
    writeSeededGame(folder);
    const testing_support::ToolRun run = testing_support::runProgram(QUILLORY_LINT, folder.string());
    EXPECT_EQ(run.status, 1) << run.output;
    // A place in the game names the comment's row in the page and its first words, as the editor lists it.
    EXPECT_NE(run.output.find("Map0001.lmu: event 1 \"Cases\" page 2 line 1 (\"@set_horizen 50, 25\"): @set_horizen 50, 25: "
                              "unknown word; "
                              "did you mean set_horizon?\nMap0001"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("Map0001.lmu: event 1 \"Cases\" page 29 line 1 (\"@load_map_to_texture ...\"): "
                              "@load_map_to_texture / @init_mode7 true: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("quillory-lint: "), std::string::npos);

    struct Case {
        std::string arguments;
        std::string input;           // standard input, when the arguments read it
        int status;
        std::string expected;
    };
    const std::string game = " --game " + folder.string() + " --map 1 ";
    const Case cases[] = {
        {"--set \"@set_horizon 50, 25\" --set \"@init_mode7 true\"", "", 0, "quillory-lint: no findings\n"},
        {"--set \"@set_horizon 50 25\"", "", 1, "--set 1: @set_horizon 50 25: parameter 1 (ROW)"},
        {"--set \"@rotate_to 90deg\"", "", 0, "--set 1: @rotate_to 90deg: warning: "},
        {game + "--set \"@set_boundary_texture 25, 0\"", "", 1, "is outside the map (20 x 15 tiles"},
        {game + "-", "\xEF\xBB\xBF@set_boundary_texture 0, 0\r\n\r\n@load_map_to_texture\r\n", 0,
         "<stdin>:1: @set_boundary_texture 0, 0: warning: set_boundary_texture before load_map_to_texture"},
        {"-", "@init_mode7 on\n", 1, "<stdin>:1: @init_mode7 on: parameter 1 (ON)"},
        {"", "", 2, "quillory-lint: nothing to check"},
        {folder.string() + " -", "", 2, "give one of"},
        {(folder / "missing").string(), "", 2, "no game folder or scene file at"},
        {"--map 1 --set \"@rotate_to 1\"", "", 2, "--map needs --game"},
        {"--game " + folder.string() + " --map 7 -", "", 2, "no map 7 in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const testing_support::ToolRun r =
            testing_support::runProgram(QUILLORY_LINT, c.arguments, c.input.empty() ? nullptr : &c.input);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

TEST_F(LintFixture, SceneFilesUseTheirMapsAndStatements) {
    writeSeededGame(folder);
    testing_support::writeBytes(folder / "ChipSet" / "World.png", {1});
    const std::string scene =
        "\xEF\xBB\xBF# a scene\r\n"
        "map 1\r\n"
        "@init_mode7 true\r\n"
        "@load_map_to_texture\r\n"
        "@add_sprite a, \"Picture/Obelisk.png\", 32, 64, 8, 1, 4\r\n"
        "@add_sprite b, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12\r\n"
        "event 12 3 3\r\n"
        "@add_sprite c, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12\r\n"
        "event_command 10810\r\n"
        "@set_boundary_texture 1, 1\r\n"
        "map_size 5 5\r\n"
        "@load_map_to_texture\r\n"
        "@set_boundary_texture 6, 1\r\n";
    testing_support::writeBytes(folder / "s.scene", std::vector<uint8_t>(scene.begin(), scene.end()));
    std::vector<lint::Finding> findings;
    std::string error;
    ASSERT_TRUE(lint::checkSceneFile(folder / "s.scene", findings, error)) << error;
    std::vector<std::string> got;
    for (const lint::Finding& f : findings) got.push_back(lint::formatFinding(f).substr(folder.string().size() + 1));
    const std::vector<std::string> expected = {
        "s.scene:3: @init_mode7 true: warning: init_mode7 true before load_map_to_texture on this map: nothing is "
        "drawn until the map is painted; run load_map_to_texture first",
        "s.scene:6: @add_sprite b, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12: map 1 has no event 12",
        "s.scene:10: @set_boundary_texture 1, 1: warning: set_boundary_texture before load_map_to_texture on this map "
        "does nothing; run it after",
        "s.scene:13: @set_boundary_texture 6, 1: tile 6, 1 is outside the map (5 x 5 tiles: columns 0 to 4, rows 0 to "
        "4); the command does nothing",
    };
    EXPECT_EQ(got, expected);
}

TEST_F(LintFixture, SceneCommentsOfSeveralLinesAreOneComment) {
    // A ":" line continues the comment above it, as a comment of several lines in the game.
    const std::string scene =
        "map_size 20 15\n"
        "@load_map_to_texture\n"
        "@set_horizon 50,\n"
        "  : 25\n"
        "@set_horizon 50\n"
        ": 25\n"
        "@load_map_to_texture\n"
        ":@init_mode7 true\n";
    testing_support::writeBytes(folder / "m.scene", std::vector<uint8_t>(scene.begin(), scene.end()));
    std::vector<lint::Finding> findings;
    std::string error;
    ASSERT_TRUE(lint::checkSceneFile(folder / "m.scene", findings, error)) << error;
    std::vector<std::string> got;
    for (const lint::Finding& f : findings) got.push_back(lint::formatFinding(f).substr(folder.string().size() + 1));
    ASSERT_EQ(got.size(), 2u) << testing::PrintToString(got);
    EXPECT_EQ(got[0].rfind("m.scene:5: @set_horizon 50 / 25: parameter 1 (ROW) \"50 / 25\" reads as one number, "
                           "5025 (across the line break)",
                           0),
              0u)
        << got[0];
    EXPECT_EQ(got[1].rfind("m.scene:7: @load_map_to_texture / @init_mode7 true: the comment's next line is taken into "
                           "the command word",
                           0),
              0u)
        << got[1];
}

TEST(LintRealGame, FindsNothingInTheTestGame) {
    const fs::path game = QUILLORY_TEST_GAME;
    if (!fs::is_directory(game)) GTEST_SKIP() << "no game folder at " << game;
    const testing_support::ToolRun run = testing_support::runProgram(QUILLORY_LINT, game.string());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("quillory-lint: no findings (72 maps, ", 0), 0u) << run.output;
}

}  // namespace

namespace {

TEST_F(LintFixture, CutAndGarbledScriptsGiveAnErrorNotACrash) {
    writeSeededGame(folder);
    std::vector<uint8_t> map, database;
    ASSERT_TRUE(standin::readFile((folder / "Map0001.lmu").string(), map));
    ASSERT_TRUE(standin::readFile((folder / "RPG_RT.ldb").string(), database));
    std::mt19937 random(13);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> bytes = round % 3 == 2 ? database : map;
        if (round % 2 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int i = 0; i < 1 + int(random() % 8); ++i) bytes[random() % bytes.size()] = uint8_t(random());
        }
        std::string error;
        std::vector<standin::LcfEventScripts> events;
        std::vector<standin::LcfCommonEvent> common;
        standin::LcfMapTree tree;
        standin::LcfParty party;
        refused += !standin::readLcfMapScripts(bytes, events, error);
        standin::readLcfCommonEvents(bytes, common, error);
        standin::readLcfMapTree(bytes, tree, error);
        standin::readLcfParty(bytes, party, error);
        for (const standin::LcfEventScripts& e : events)
            for (const standin::LcfPageScript& page : e.pages)
                for (const standin::LcfEventCommand& c : page.commands) {
                    std::vector<lint::Finding> findings;
                    lint::ListState list;
                    lint::checkComment(c.text, {}, list, "x", findings);
                }
    }
    EXPECT_GT(refused, 1000);
}

}  // namespace

namespace {

// The example game carries the example scene's set-up as comments of its
// map: the lint reads every one of them and finds nothing to say.
TEST_F(LintFixture, ExampleGameCarriesTheSceneSetUpAsMapComments) {
    const fs::path game = folder / "game";
    ASSERT_EQ(testing_support::runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(standin::readFile((game / "Map0001.lmu").string(), bytes));
    std::vector<standin::LcfEventScripts> events;
    std::string error;
    ASSERT_TRUE(standin::readLcfMapScripts(bytes, events, error)) << error;
    std::vector<std::string> inMap;
    for (const standin::LcfEventScripts& e : events)
        for (const standin::LcfPageScript& page : e.pages)
            for (const standin::LcfEventCommand& c : page.commands)
                if (c.code == standin::kCommentCode && c.text.starts_with("@")) inMap.push_back(c.text);

    // The scene's comment lines up to its first draw.
    std::ifstream scene(QUILLORY_EXAMPLE_SCENE);
    std::vector<std::string> inScene = {"@is_mode7_rendering 1"};  // the map's guard before its set-up
    for (std::string line; std::getline(scene, line) && line != "draw";)
        if (line.starts_with("@")) inScene.push_back(line);
    EXPECT_EQ(inMap, inScene);

    std::vector<lint::Finding> findings;
    lint::Totals totals;
    ASSERT_TRUE(lint::checkGameFolder(game, findings, totals, error)) << error;
    for (const lint::Finding& f : findings) ADD_FAILURE() << lint::formatFinding(f);
    EXPECT_EQ(totals.commands, inScene.size());
}

}  // namespace
