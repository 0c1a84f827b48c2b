// quillory-lint: the loader's reading of a comment, the checks on a fixture
// game with one seeded mistake per event page, the command line, and the
// real game folder (which holds no commands of ours).
#include <fstream>
#include <map>
#include <set>
#include <random>

#include "core/state.h"
#include "sprites/sprites.h"
#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "support/world.h"
#include "plugin/exports.h"
#include "tools/lint/lint.h"
#include "tools/lint/test_play.h"

namespace {

namespace fs = std::filesystem;
using lint::Kind;

// ---------------------------------------------------------------- the loader's reading

struct ReadCase {
    // The comment as the loader receives it, with "\r\n" between its lines. It need not start with
    // "@": the last case of the table has none and must read as no command.
    const char* text;
    // The command word expected after reading, in lower case: "@Init_Mode7 True" gives
    // "init_mode7". It stays empty both for a lone "@" and for text that is no command, so
    // isCommand is what tells the two apart.
    const char* word;
    std::vector<std::pair<Kind, std::string>> parameters;  // kind, and the number or text it gives
};

// Turns a read parameter into text, so one string column in the table can hold numbers, texts and
// tokens alike. Seventeen significant digits tell any two doubles apart, so equal strings mean
// equal numbers, while 5025 still prints as "5025", 0.5 as "0.5" and an overflow as "inf".
std::string given(const lint::LoaderParameter& p) {
    if (p.kind != Kind::Number) return p.text;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", p.number);
    return buffer;
}

// Runs the table below through readAsLoader, then checks the flags that say how a parameter came
// about and the limit on how many are kept. The other tests build on these rules: a finding such
// as "reads as one number, 5025" is right only if the reading itself is.
TEST(LoaderReading, FollowsTheLoadersRules) {
    // Spaces and line breaks inside an unquoted parameter vanish, so "50 25" is 5025 and "Very
    // Good" is "verygood". A comma ends a parameter, and one at the very end adds none. In quotes
    // a doubled quote stands for one, and what follows the closing quote up to the comma is
    // dropped. A number is read as far as it goes: "12abc" is 12, "1e" is 1 and "-" is 0. The word
    // runs to the first space, so a line break before that space becomes part of the word.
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
    // Each case is read on its own. The trace prints the comment's text with a failure, which
    // matters because the checks below name at most an index.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.text);
        const lint::LoaderComment read = lint::readAsLoader(c.text);
        // The first character alone decides whether a comment is a command, so a lone "@" counts
        // as one although its word is empty.
        EXPECT_EQ(read.isCommand, c.text[0] == '@');
        EXPECT_EQ(read.word, c.word);
        // An ASSERT, because the loop below indexes both lists with the same i and would run past
        // the shorter one if the counts differed.
        ASSERT_EQ(read.parameters.size(), c.parameters.size());
        for (size_t i = 0; i < c.parameters.size(); ++i) {
            EXPECT_EQ(read.parameters[i].kind, c.parameters[i].first) << i;
            EXPECT_EQ(given(read.parameters[i]), c.parameters[i].second) << i;
        }
    }
    // Three parameters, one for each way of joining: "50 25" is joined over a space, "7" is not
    // joined, and "8\r\n9" is joined over a line break. The space after the first comma stands
    // before the 7 and not inside it, so it must not set spacesJoined on the second parameter.
    const lint::LoaderComment joined = lint::readAsLoader("@x 50 25, 7,8\r\n9");
    EXPECT_TRUE(joined.parameters[0].spacesJoined);
    EXPECT_FALSE(joined.parameters[0].linesJoined);
    EXPECT_FALSE(joined.parameters[1].spacesJoined);
    EXPECT_TRUE(joined.parameters[2].linesJoined);
    // The table above sees V5 just as the number 5 and N2 just as an empty text. These two flags
    // keep the knowledge that the value comes from a variable or an actor's name, which is not
    // known until the game runs.
    EXPECT_TRUE(lint::readAsLoader("@x V5").parameters[0].variable);
    EXPECT_TRUE(lint::readAsLoader("@x N5").parameters[0].actorName);
    // At most 99 parameters.
    std::string many = "@x 0";
    // Builds 120 parameters, 0 to 119, so that the reader has 21 more than it may keep.
    for (int i = 1; i < 120; ++i) many += ", " + std::to_string(i);
    EXPECT_EQ(lint::readAsLoader(many).parameters.size(), 99u);
}

// closestWord compares whole spellings: a letter wrong or left out, or a missing underscore, still
// finds our word, and a word spelt right comes back as itself. An empty result means nothing is
// close enough. "rotate" must give nothing, though it begins three of our words, because another
// plugin may own it.
TEST(LoaderReading, CloseWordsOnlyGetASuggestion) {
    const std::pair<const char*, const char*> cases[] = {
        {"set_horizen", "set_horizon"},   {"sethorizon", "set_horizon"},
        {"set_horizon", "set_horizon"},   {"initmode7", "init_mode7"},
        {"rotate_too", "rotate_to"},      {"usingbackround", "usingBackground"},
        {"set_boundry_texture", "set_boundary_texture"},
        {"show_message", ""},             {"rotate", ""},
        {"zoom", ""},                     {"", ""},
    };
    // The word is the trace of a failure here, since the loop sets no SCOPED_TRACE.
    for (const auto& [word, expected] : cases) EXPECT_EQ(lint::closestWord(word), expected) << word;
}

// Words near ours by their parts, and words of other plugins that share a
// part with ours but not the rest: each with the one finding it gives ("" none).
TEST(LoaderReading, WordPartsNameOurWordsAndLeaveOtherPluginsAlone) {
    // The second column is a part of the message wanted. A leading "warning: " asks for a warning,
    // its absence asks for an error, and an empty string asks for no finding. When a command is
    // added, words of other plugins that share a part with it belong in the last group, so that
    // the new command does not start claiming them.
    const std::pair<const char*, const char*> cases[] = {
        // Joining parts left out, parts shortened or swapped: errors.
        {"@rotate_right 5", "unknown word; did you mean rotate_right_by?"},
        {"@rotate_left 5", "unknown word; did you mean rotate_left_by?"},
        {"@load_map_texture", "unknown word; did you mean load_map_to_texture?"},
        {"@set_wrap true", "unknown word; did you mean set_wrapping?"},
        {"@set_tile_anim true", "unknown word; did you mean set_tile_animation?"},
        {"@is_mode7_render 1", "unknown word; did you mean is_mode7_rendering?"},
        {"@set_bg \"Panorama/Sky.png\"", "unknown word; did you mean set_background?"},
        {"@mode7_init true", "unknown word; did you mean init_mode7?"},
        {"@bg_set \"Panorama/Sky.png\"", "unknown word; did you mean set_background?"},
        {"@set_rot_offset 50", "unknown word; did you mean set_rotational_offset?"},
        {"@texture_scale_set 50", "unknown word; did you mean set_texture_scale?"},
        {"@Rotate_Right 5", "unknown word; did you mean rotate_right_by?"},
        // A parameter run into the word.
        {"@init_mode7true", "so the loader reads \"init_mode7true\": write a space after init_mode7"},
        {"@init_mode7_true", "so the loader reads \"init_mode7_true\": write a space after init_mode7"},
        {"@initmode7false", "write a space after init_mode7"},
        {"@set_wrappingyes", "write a space after set_wrapping"},
        {"@set_tile_animationtrue", "write a space after set_tile_animation"},
        {"@rotate_tov5", "write a space after rotate_to"},
        {"@set_horizon_50, 25", "write a space after set_horizon"},
        // Parts of ours left out, the rest written out: a guess, a warning.
        {"@load_texture", "warning: unknown word; did you mean load_map_to_texture or load_boundary_texture?"},
        {"@set_scale 200", "warning: unknown word; did you mean set_texture_scale?"},
        {"@is_rendering 3", "warning: unknown word; did you mean is_mode7_rendering?"},
        {"@change_hero \"Hero.png\", 24, 32, 8", "warning: unknown word; did you mean change_hero_sprite?"},
        // Other plugins' words: a part that is none of a command's, too few of
        // its letters, one part alone, or a tail that reads as no parameter.
        {"@play_movie \"Intro.avi\"", ""},
        {"@show_text 1, \"Hello\"", ""},
        {"@set_text 1, \"Hello\"", ""},
        {"@clear_text 1", ""},
        {"@set_pixel 1, 2, 3", ""},
        {"@rotate_picture 3, 45", ""},
        {"@set_picture_angle 3, 45", ""},
        {"@load_picture 3", ""},
        {"@erase_picture 3", ""},
        {"@move_picture 3, 10, 10", ""},
        {"@show_picture_ex 3 4", ""},
        {"@change_hero_name 1", ""},
        {"@set_bgm \"Town\"", ""},
        {"@load_map 5", ""},
        {"@set_offset 3", ""},
        {"@set_mode 2", ""},
        {"@rotate 90", ""},
        {"@zoom 2", ""},
        {"@init", ""},
        {"@set_background_music \"Town\"", ""},
        {"@set_backgroundmusic \"Town\"", ""},
        {"@add_sprite_layer 2", ""},
        {"@call_event 5", ""},
    };
    // Every text gets a new ListState and an empty context. No earlier comment, game folder or map
    // can then add a finding, and the one that is left is about the word itself. That is why
    // "Hero.png" and "Panorama/Sky.png" need not exist here.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        std::vector<lint::Finding> findings;
        lint::ListState list;
        lint::checkComment(text, {}, list, "x", findings);
        // The stream after EXPECT_TRUE is evaluated just on failure, so findings[0] is read only
        // when there is a finding to read.
        if (expected[0] == '\0') {
            EXPECT_TRUE(findings.empty()) << lint::formatFinding(findings[0]);
            continue;
        }
        // The message is taken from findings[0] below, so the test must stop here if the list is
        // empty. A second finding is a failure too: one wrong word must not be reported twice.
        ASSERT_EQ(findings.size(), 1u);
        const std::string want = expected;
        // The severity is a flag of the finding and not part of its message, so it is put in front
        // here to match the form of the table.
        const std::string got = (findings[0].error ? "" : "warning: ") + findings[0].message;
        EXPECT_NE(got.find(want), std::string::npos) << got;
        // The search above cannot see a wrong severity: "unknown word; did you mean ..." is also
        // found inside "warning: unknown word; did you mean ...". Comparing the two prefixes
        // catches an error reported as a warning.
        EXPECT_EQ(got.starts_with("warning: "), want.starts_with("warning: ")) << got;
    }
    // A comment of two lines whose word names ours by its parts: the line break is named.
    std::vector<lint::Finding> findings;
    lint::ListState list;
    // With no space before the line break the word reads as "rotate_right\r\n5". The message has
    // to explain the line break, as a suggestion of rotate_right_by alone would not tell the user
    // why the 5 was lost.
    lint::checkComment("@rotate_right\r\n5", {}, list, "x", findings);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_NE(findings[0].message.find("the comment's next line is taken into the command word"), std::string::npos);
}

// ---------------------------------------------------------------- seeded fixtures

struct Seeded {
    // The lines run in order as one list, so an earlier line can change what a later one gives.
    // "@set_horizon 20, 25" before "@set_z_value 90", for instance, moves the horizon the hero is
    // then judged against.
    std::vector<std::string> lines;        // the page's comments; "\n" inside one joins lines of one comment
    // The number of entries must equal the number of findings, so an empty list states that the
    // page is free of them. Each entry is searched for as a part of the message, and may therefore
    // stop before details that do not matter to the case.
    std::vector<std::string> expected;     // a part of each finding's message, in order; "warning: ..." for warnings
};

// Event 1 "Cases": one page per case. Event 2 "Setup" loads the map; events
// 3 and 4 exist. The map is 20 x 15.
const std::vector<Seeded>& seededCases() {
    // The place in this list is the page number: case i becomes page i + 1 of event 1. Other tests
    // name pages by number, so a case put in the middle shifts them; new cases are best added at
    // the end. The numbers in the messages follow from the fixture: cells 32 pixels wide on the 64
    // pixel strip leave cells 3 and 4 of 4 outside, and a walking sheet of 8 rows of 4 cells at 16
    // x 16 needs 64 x 128.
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
        // Where the hero lands on the screen, by the projection, with the settings of the page so far.
        {{"@set_z_value 30"}, {"warning: the hero stands on the horizon: its feet fall on screen row 52, 2 rows below "
                               "the floor's first row 50, and it is 38 rows tall (z 30, scale 260, horizon 50, 25, "
                               "rotational offset 100)"}},
        {{"@set_z_value 20"}, {"warning: the hero is not drawn: its feet fall on screen row 26, not below the floor's "
                               "first row 50"}},
        {{"@set_z_value 20", "@set_horizon 20, 25", "@set_z_value 90"},
         {"warning: the hero is not drawn", "warning: the hero stands on the horizon: its feet fall on screen row 26, "
                                            "6 rows below the floor's first row 20"}},
        {{"@set_horizon 200, 25"}, {"warning: the hero stands on the horizon: its feet fall on screen row 208"}},
        {{"@set_rotational_offset 20"}, {"warning: the hero is below the screen: its feet fall on screen row 1144"}},
        {{"@set_rotational_offset -50"}, {"warning: the hero is not drawn"}},
        {{"@set_texture_scale 130", "@set_z_value 45"},
         {"warning: the hero is not drawn: its feet fall on screen row 33, not below the floor's first row 50 (z 45, "
          "scale 130"}},
        {{"@change_hero_sprite \"Picture/Strip.png\", 16, 100, 4", "@set_z_value 50"},
         {"warning: the hero stands on the horizon: its feet fall on screen row 104, 54 rows below the floor's first "
          "row 50, and it is 119 rows tall"}},
        {{"@set_z_value 90", "@set_horizon 60, 25", "@set_rotational_offset 150", "@set_texture_scale 200"}, {}},
        // Cells of a rotating sheet past its image (Strip.png is 64 pixels wide).
        {{"@add_sprite s, \"Picture/Strip.png\", 32, 64, 4, 1, 3"},
         {"warning: cells 3 to 4 of 4 lie past the image (4 x 32 pixels; \"Picture/Strip.png\" is 64 pixels wide): "
          "the plugin skips such a cell, so the sprite vanishes at those angles"}},
        {{"@change_hero_sprite \"picture/strip\", 24, 32, 3"}, {"warning: cell 3 of 3 lies past the image"}},
        {{"@change_hero_sprite \"Picture/Strip.png\", 80, 32, 1"}, {"warning: no cell lies inside the image"}},
        {{"@add_sprite s, \"Picture/Strip.png\", 32, 64, 2, 1, 3", "@add_sprite s, \"Picture/Strip.png\", 100, 64, 1, 1, 3",
          "@add_sprite s, \"Picture/Strip.png\", 100, 64, 3, 2, 3", "@change_hero_sprite \"Picture/Strip.png\", 16, 32, 4"},
         {"warning: ROWS 2"}},
        // Walking sheets (Strip.png is 64 x 16 pixels): 4 or 8 rows, and the image holding them.
        {{"@add_sprite w, \"Picture/Strip.png\", 16, 4, 4, 4, 3", "@add_sprite w, \"Picture/Strip.png\", 21, 2, 3, 8, 3",
          "@change_hero_sprite \"Picture/Strip.png\", 16, 4, 4, 4", "@change_hero_sprite \"Picture/Strip.png\", 16, 16, 4"},
         {}},
        {{"@add_sprite w, \"Picture/Strip.png\", 16, 16, 4, 8, 3"},
         {"warning: the walking sheet (8 rows of 4 cells, 16 x 16 pixels each) needs 64 x 128 pixels; "
          "\"Picture/Strip.png\" is 64 x 16: the plugin skips a cell that runs past the image"}},
        {{"@change_hero_sprite \"Picture/Strip.png\", 24, 4, 4, 4"}, {"warning: the walking sheet (4 rows of 4 cells"}},
        {{"@change_hero_sprite \"Picture/Strip.png\", 16, 16, 4, 3"},
         {"warning: ROWS 3: a sprite with other than 1, 4 or 8 rows is not drawn"}},
        // The camera in degrees: its ranges, its height, and the settings it writes judged as set_horizon's.
        {{"@set_camera 30, 60, 90", "@set_camera 35, 65, 100", "@set_camera 89, 179, V3"}, {}},
        {{"@set_camera -5, 200, 90"},
         {"warning: PITCH -5 is below 0: the camera looks level (PITCH 0)",
          "warning: FOV 200 is above 179: the field of view is 179 degrees",
          // Looking level, the hero ahead stands on the horizon line.
          "warning: the hero is not drawn: its feet fall on screen row 121, not below the floor's first row 121"}},
        {{"@set_camera 95, 0.5, 90"},
         {"warning: PITCH 95 is above 89", "warning: FOV 0.5 is below 1: the field of view is 1 degree",
          "warning: the hero is not drawn"}},
        {{"@set_camera 30, 60, 0"}, {"parameter 3 (HEIGHT) 0 leaves the view unusable"}},
        {{"@change_hero_sprite \"Picture/Strip.png\", 16, 100, 4", "@set_camera 0, 60, 90"},
         {"warning: the hero is below the screen: its feet fall on screen row 369 and it is 119 rows tall"}},
        // set_wrapping's AXES: its words, and what a mistake in it does.
        {{"@set_wrapping true, horizontal", "@set_wrapping yes, Vertical", "@set_wrapping 1, \"both\""}, {}},
        {{"@set_wrapping true, horizontl"},
         {"parameter 2 (AXES) \"horizontl\" is none of the words it takes (both, horizontal or vertical; did you "
          "mean horizontal?): the command reads as ON alone (both axes)"}},
        {{"@set_wrapping true, 2"},
         {"parameter 2 (AXES) \"2\" is a number where a word is read: write both, horizontal or vertical; the "
          "command reads as ON alone (both axes)"}},
        {{"@set_wrapping false, vertical"},
         {"warning: parameter 2 (AXES) is not used while ON is false: the map repeats neither way"}},
        // Glides: the words of SETTING and EASING, the frames and the switch.
        {{"@glide rotate_to, 90, 30", "@glide Set_Z_Value, 120, 60, SMOOTH, 12", "@glide \"set_horizon_row\", 80, 0",
          "@glide rotate_right_by, V3, V4, linear, V5", "@glide rotate_to, 90, 30, smooth"},
         {}},
        {{"@glide rotate_too, 90, 30"},
         {"parameter 1 (SETTING) \"rotate_too\" is none of the words it takes (rotate_to, rotate_right_by, "
          "rotate_left_by, set_z_value, set_texture_scale, set_horizon_row, set_horizon_offset or "
          "set_rotational_offset; did you mean rotate_to?): the command does nothing"}},
        {{"@glide 3, 90, 30"}, {"parameter 1 (SETTING) \"3\" is a number where a word is read: write rotate_to"}},
        {{"@glide rotate_to, 90, 30, ease, 0"},
         {"parameter 4 (EASING) \"ease\" is none of the words it takes (linear or smooth): the command does nothing"}},
        {{"@glide set_z_value, 90 30"}, {"reads as one number, 9030"}},
        // Water and animated tiles moving: a truth value.
        {{"@set_tile_animation true", "@set_tile_animation 0"}, {}},
        {{"@set_tile_animation on"}, {"\"on\" is a text and reads false"}},
        {{"@glide rotate_to, 90, -2"}, {"warning: FRAMES -2 is below 0: the setting takes VALUE at once"}},
        // A glide's VALUE judged as the plain command's parameter is.
        {{"@glide set_z_value, 0, 30"}, {"parameter 2 (VALUE) 0 leaves the view unusable"}},
        {{"@glide \"Set_Texture_Scale\", -5, 30"}, {"parameter 2 (VALUE) -5 leaves the view unusable"}},
        {{"@glide set_horizon_row, 300, 30"}, {"VALUE 300 is below the screen"}},
        {{"@glide set_horizon_row, 239.5, 30", "@glide set_horizon_offset, 300, 30", "@glide rotate_to, -500, 3"}, {}},
        {{"@glide rotate_to, 90, 2, linear, 2000000"},
         {"warning: SWITCH 2000000 is above 1048576, the most switches the game keeps: no switch reports the glide"}},
        // The floor's samples: 1, 2 or 4 along each side; other counts draw the plain floor.
        {{"@set_floor_samples 1", "@set_floor_samples 2", "@set_floor_samples 4", "@set_floor_samples 4.5"}, {}},
        {{"@set_floor_samples 3", "@set_floor_samples 0", "@set_floor_samples 16", "@set_floor_samples 1e999"},
         {"warning: SAMPLES 3 is none of 1, 2 and 4: the floor is drawn plain, as with 1", "warning: SAMPLES 0",
          "warning: SAMPLES 16", "parameter 1 (SAMPLES) is not a finite number"}},
        // Fog: its colour channels brought into 0 to 255.
        {{"@set_fog true, 100, 400, 200, 210, 230", "@set_fog false, 0, 0, 0, 0, 0", "@set_fog yes, V1, V2, 0, 255, 9"},
         {}},
        {{"@set_fog true, 100, 400, 300, -2, 255.9"},
         {"warning: RED 300 is above 255: the channel is 255", "warning: GREEN -2 is below 0: the channel is 0"}},
        // BEGIN at or past FULL while the fog is on: a step, no fade.
        {{"@set_fog true, 400, 400, 0, 0, 0", "@set_fog yes, 500, 100, 0, 0, 0"},
         {"warning: parameter 2 (BEGIN) 400 is at or past FULL 400: no fog before it, all fog from it (a step, no fade); "
          "give BEGIN below FULL to fade",
          "warning: parameter 2 (BEGIN) 500 is at or past FULL 100"}},
        {{"@is_mode7_rendering 1048576", "@is_mode7_rendering 1048577", "@is_mode7_rendering 4e9"},
         {"warning: SWITCH 1048577 is above 1048576, the most switches the game keeps: the command does nothing",
          "warning: SWITCH 4000000000 is above 1048576"}},
        // The upright sets: any number of parameters, each judged as the row's repeated one.
        {{"@set_upright_terrain 3, 7, 12, 40, 41, 42, 43, 44, 45, 46, 47", "@set_upright_tiles 60, 61, 143",
          "@set_upright_terrain 0", "@set_upright_tiles 0"},
         {}},
        {{"@set_upright_terrain 3, -2"},
         {"TERRAIN -2 is no terrain id (the database's terrains count from 1): no tile stands for it"}},
        {{"@set_upright_terrain 70000"}, {"TERRAIN 70000 is no terrain id (the database keeps them in 16 bits)"}},
        {{"@set_upright_tiles 12, 1, 144"}, {"NUMBER 144 is past 143, the upper palette's last tile"}},
        {{"@set_upright_tiles 12, sixty"},
         {"parameter 2 (NUMBER) \"sixty\" is a word where a number is read"}},
    };
    // The list is static, so the reference stays valid and the game writer and the tests see the
    // same cases in the same order.
    return cases;
}

// Encodes a page's comments as the bytes of an event command list, which putEvent stores as the
// page's script.
std::vector<uint8_t> commentCommands(const std::vector<std::string>& comments) {
    std::vector<standin::LcfEventCommand> commands;
    for (const std::string& comment : comments) {
        // A comment is handed over whole, with any "\n" still in it, so that its lines stay one
        // comment in the file and are not taken for several.
        standin::appendLcfComment(commands, comment);
        // This command takes a row of its own. In a page of "plain" and "@rotate_to 1 2 3 4 5" the
        // second comment therefore stands on row 3, not 2, and the expected places count on that.
        commands.push_back({10, 0, "", {}});  // an empty line between comments
    }
    return standin::writeLcfCommands(commands);
}

// Copies the characters as they are, without a terminator or a length. It serves for names inside
// chunks as well as for whole scene files.
std::vector<uint8_t> textBytes(const std::string& s) { return {s.begin(), s.end()}; }

// An event with one page per command list.
void putEvent(std::vector<uint8_t>& events, int32_t id, const std::string& name,
              const std::vector<std::vector<std::string>>& pages) {
    // An event is its id, then its chunks, then a zero byte that ends it. The order is the file
    // format's, so a new chunk has to go in before that last zero.
    standin::putLcfNumber(events, uint32_t(id));
    standin::putLcfChunk(events, 0x01, textBytes(name));
    std::vector<uint8_t> array;
    // The page list starts with its count and is built in a buffer of its own, because putLcfChunk
    // takes the payload as a finished whole.
    standin::putLcfNumber(array, uint32_t(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i) {
        // Pages are numbered from 1, which is what makes case i show up as "page i + 1" in a
        // finding's place.
        standin::putLcfNumber(array, uint32_t(i + 1));
        standin::putLcfChunk(array, 0x34, commentCommands(pages[i]));
        // A zero ends the page's chunks. Without it the next page's number would be read as a
        // further chunk of this page.
        array.push_back(0);
    }
    standin::putLcfChunk(events, 0x05, array);
    events.push_back(0);
}

// Writes the smallest game the tests need: map 1 with four events, a database with one chipset and
// one common event, and the graphics the seeded comments name. Tests that need a different file
// overwrite it after this call.
void writeSeededGame(const fs::path& folder) {
    std::vector<uint8_t> map;
    // The map's header is a length followed by the name; 10 is the number of letters in
    // "LcfMapUnit".
    standin::putLcfNumber(map, 10);
    for (const char c : std::string("LcfMapUnit")) map.push_back(uint8_t(c));
    // Two bytes for each tile: 20 * 15 * 2 = 600 bytes for a layer, all zero. No width or height
    // is written, and the findings still speak of a map of 20 x 15 tiles, so the layers have to be
    // sized for that.
    std::vector<uint8_t> layer(20 * 15 * 2, 0);
    standin::putLcfChunk(map, 0x47, layer);
    standin::putLcfChunk(map, 0x48, layer);
    // One page for each seeded case, in the list's order, so that a finding's page number leads
    // back to its case.
    std::vector<std::vector<std::string>> pages;
    for (const Seeded& c : seededCases()) pages.push_back(c.lines);
    std::vector<uint8_t> events;
    // The count comes before the events and must match the number of putEvent calls below.
    standin::putLcfNumber(events, 4);
    putEvent(events, 1, "Cases", pages);
    // Set up in the right order, loading first and switching on after, so that this event gives no
    // finding of its own. The seeded test fails on a finding at any place it does not expect.
    putEvent(events, 2, "Setup", {{"@load_map_to_texture", "@init_mode7 true"}});
    // Events 3 and 4 carry no comments. They exist so that an add_sprite naming them is right,
    // while one naming event 9 is an error.
    putEvent(events, 3, "Obelisk", {{}});
    putEvent(events, 4, "Tree", {{}});
    standin::putLcfChunk(map, 0x51, events);
    map.push_back(0);
    // The file's name gives the map its number: the messages say "map 1 has no event 9".
    testing_support::writeBytes(folder / "Map0001.lmu", map);

    standin::LcfDatabase db;
    db.chipsets[1] = {"World", "World"};
    // writeLcfDatabase gives plain bytes, which lets the common event be appended below as one
    // more chunk.
    std::vector<uint8_t> database = standin::writeLcfDatabase(db);
    std::vector<uint8_t> common;
    // A list of one common event, whose id is 5. The place in its finding reads "common event 5".
    standin::putLcfNumber(common, 1);
    standin::putLcfNumber(common, 5);
    standin::putLcfChunk(common, 0x01, textBytes("Turn"));
    // No map context here: the event id and the tile are not checked.
    standin::putLcfChunk(common, 0x16,
                         commentCommands({"@rotate_right_by 5", "@set_boundary_texture 99, 99", "@rotate_rigth_by 5"}));
    common.push_back(0);
    // Chunk 0x19 goes after the bytes already written, once the common event is complete with its
    // closing zero.
    standin::putLcfChunk(database, 0x19, common);
    testing_support::writeBytes(folder / "RPG_RT.ldb", database);
    // One byte is enough for a file that is just looked up by name. Obelisk.png below is no
    // readable image either, so pages that use it with 8 cells of 32 pixels expect no finding
    // about its width. Writing a real picture there would change what those pages give.
    testing_support::writeBytes(folder / "Panorama" / "Sky.png", {1});
    testing_support::writeBytes(folder / "Picture" / "Obelisk.png", {1});
    // A real image, since the cases on sheet cells and walking sheets are judged by its size of 64
    // x 16.
    testing_support::writePng(folder / "Picture" / "Strip.png", testing_support::syntheticImage(64, 16));
    testing_support::writePng(folder / "ChipSet" / "World.png", testing_support::syntheticImage(480, 256));
}

// Shares the temporary folder of PluginTest and adds a short way to lint a scene given as text.
class LintFixture : public testing_support::PluginTest {
protected:
    // The lint's findings on `scene`, written as h.scene in the folder, each after the folder.
    std::vector<std::string> sceneFindings(const std::string& scene) {
        // The same file name is used again for every scene, so each call replaces the scene before
        // it.
        testing_support::writeBytes(folder / "h.scene", textBytes(scene));
        std::vector<lint::Finding> findings;
        std::string error;
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function that returns
        // a list cannot do. After a failure the caller gets whatever findings there are.
        EXPECT_TRUE(lint::checkSceneFile(folder / "h.scene", findings, error)) << error;
        std::vector<std::string> got;
        // A finding starts with the path it was given. Cutting the folder's length plus one for
        // the separator leaves "h.scene:4: ...", which does not depend on where the temporary
        // folder lies.
        for (const lint::Finding& f : findings) got.push_back(lint::formatFinding(f).substr(folder.string().size() + 1));
        return got;
    }
};

// A parallel process or an autostart page runs over and over until
// something ends it: load_map_to_texture or add_sprite there, outside any
// branch and with no Erase Event, builds the map or the sprite anew every
// frame. Pages that run once, and other plugins' words, give nothing.
TEST_F(LintFixture, BuildingInAPageThatRunsEveryFrameIsAWarning) {
    // The trigger and the command list together decide the outcome: the same load_map_to_texture
    // is a warning in a parallel process and nothing under the action key.
    struct Case {
        const char* what;
        int32_t trigger;
        std::vector<standin::LcfEventCommand> commands;  // comments in their place, by indent
        bool warned;
    };
    // Makes a comment command for a script. In this test the name hides the comment() that other
    // tests call to run a comment in the plugin. The indent matters, as a command inside a branch
    // stands at 1 instead of 0.
    const auto comment = [](const std::string& text, int32_t indent) {
        return standin::LcfEventCommand{standin::kCommentCode, indent, text, {}};
    };
    const standin::LcfEventCommand erase{standin::kEraseEventCode, 0, "", {}};
    // Names event 1, the one event of the map, and a picture of exactly one 32 x 64 cell, so the
    // comment itself is right and the page's trigger is what is judged.
    const std::string sprite = "@add_sprite tree, \"Picture/Obelisk.png\", 32, 64, 1, 1, 1";
    const Case cases[] = {
        {"a parallel process", standin::kParallelTrigger, {comment("@load_map_to_texture", 0)}, true},
        {"an autostart page", standin::kAutorunTrigger, {comment(sprite, 0)}, true},
        {"an autostart page that erases itself", standin::kAutorunTrigger,
         {comment("@load_map_to_texture", 0), comment(sprite, 0), erase}, false},
        {"in a branch on a switch", standin::kParallelTrigger,
         {{12010, 0, "", {0, 1, 0}}, comment("@load_map_to_texture", 1), {10, 1, "", {}}}, false},
        {"the action key", 0, {comment("@load_map_to_texture", 0)}, false},
        {"other words", standin::kParallelTrigger, {comment("@rotate_right_by 5", 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case installs map 1 anew over the one before, so a round sees just its own event.
        standin::LcfMap map = testing_support::plainMap(20, 15, 5000, 0xFFFF);
        standin::LcfEvent e;
        e.id = 1;
        e.name = "Setup";
        e.hasPage = true;
        e.trigger = c.trigger;
        e.commands = c.commands;
        // The closing command that ends a page's list. It is added here so that the cases can
        // leave it out.
        e.commands.push_back({0, 0, "", {}});
        map.events.push_back(e);
        testing_support::installMap(folder, 1, map, "World");
        standin::LcfDatabase db;
        db.chipsets[1] = {"World", "World"};
        testing_support::writeBytes(folder / "RPG_RT.ldb", standin::writeLcfDatabase(db));
        testing_support::writePng(folder / "ChipSet" / "World.png", testing_support::syntheticImage(480, 256));
        testing_support::writePng(folder / "Picture" / "Obelisk.png", testing_support::syntheticImage(32, 64));
        std::vector<lint::Finding> findings;
        lint::Totals totals;
        std::string error;
        ASSERT_TRUE(lint::checkGameFolder(folder, findings, totals, error)) << error;
        // Other findings may occur and are not judged; just those about a page that runs again and
        // again are counted.
        size_t warned = 0;
        for (const lint::Finding& f : findings)
            if (f.message.find("that nothing ends runs again and again") != std::string::npos) {
                ++warned;
                // The page may be meant that way, so this must stay a warning and not make the
                // tool exit as for an error.
                EXPECT_FALSE(f.error);
                EXPECT_NE(f.message.find(c.trigger == standin::kAutorunTrigger ? "an autostart page" : "a parallel process"),
                          std::string::npos)
                    << f.message;
            }
        // One warning for the page and no more. The page that erases itself holds two building
        // comments and still must give none.
        EXPECT_EQ(warned, c.warned ? 1u : 0u);
    }
}

// Lints the whole seeded game and takes the findings apart by page. A page must give exactly its
// expected findings, in their order, and a finding left over at another place is a failure as
// well.
TEST_F(LintFixture, ReportsEverySeededMistakeAndNothingElse) {
    writeSeededGame(folder);
    std::vector<lint::Finding> findings;
    lint::Totals totals;
    std::string error;
    ASSERT_TRUE(lint::checkGameFolder(folder, findings, totals, error)) << error;
    // Keyed by the place without its row: "Map0001.lmu: event 1 \"Cases\" page 2". Several
    // findings of a page then gather under one key, in the order they were reported.
    std::map<std::string, std::vector<std::string>> byPlace;
    for (const lint::Finding& f : findings) {
        const std::string line = lint::formatFinding(f);
        // A formatted finding is the place, ": ", the comment, ": " and the message, so the 4
        // stands for the two separators. What remains starts with "warning: " for a warning, or
        // with the message itself for an error.
        byPlace[f.where.substr(0, f.where.find(" line "))].push_back(line.substr(f.where.size() + f.comment.size() + 4));
    }
    const std::vector<Seeded>& cases = seededCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string place = "Map0001.lmu: event 1 \"Cases\" page " + std::to_string(i + 1);
        SCOPED_TRACE(place + ": " + cases[i].lines[0]);
        // For a page without findings operator[] adds an empty list, so the size check works for
        // clean pages too.
        const std::vector<std::string>& got = byPlace[place];
        // Stops before the loop reads an expected entry that does not exist. The message guards
        // against an empty list, since got[0] would not be there.
        ASSERT_EQ(got.size(), cases[i].expected.size()) << (got.empty() ? "nothing" : got[0]);
        for (size_t k = 0; k < got.size(); ++k) {
            const std::string& want = cases[i].expected[k];
            EXPECT_NE(got[k].find(want), std::string::npos) << got[k];
            // The text search alone would accept a warning where an error is expected, as the
            // message is contained in both.
            EXPECT_EQ(got[k].starts_with("warning: "), want.starts_with("warning: ")) << got[k];
        }
        // A checked place is taken out, also one that operator[] has just added as empty. The last
        // loop can then treat whatever remains as unexpected and read messages[0] without asking
        // whether it exists. The reference got is invalid from here on.
        byPlace.erase(place);
    }
    // The common event: only the misspelt word.
    const std::string common = "RPG_RT.ldb: common event 5 \"Turn\"";
    // The common event holds three comments. The tile 99, 99 would be outside map 1, but a common
    // event belongs to no map, so one finding is left.
    ASSERT_EQ(byPlace[common].size(), 1u);
    // The whole text is compared, so this also checks that the misspelt word is an error: a
    // warning would begin with "warning: ".
    EXPECT_EQ(byPlace[common][0], "unknown word; did you mean rotate_right_by?");
    byPlace.erase(common);
    for (const auto& [place, messages] : byPlace) ADD_FAILURE() << "unexpected: " << place << ": " << messages[0];
    EXPECT_EQ(totals.maps, 1u);
    EXPECT_EQ(totals.commonEvents, 1u);
}

// Test play's reports (quillory.dll's) hold the lint's rules: each seeded
// page's comments, each checked on the game as the plugin has it when the
// comment runs (the plugin's settings, whether it painted the map, the map's
// size and events, the graphics the host finds) and then run, give what the
// lint finds on the page as one list. Where the two look for graphics is
// named in their own words.
TEST_F(LintFixture, TestPlayFindsWhatTheLintFinds) {
    // The game is written for its graphics; the comments themselves come straight from the list of
    // cases and not from the map file.
    writeSeededGame(folder);
    // mapContext takes the events to know which ids exist, so ids 1 to 4 are filled in and the
    // rest stays at its defaults.
    std::vector<standin::LcfEvent> events(4);
    for (int32_t id = 1; id <= 4; ++id) events[size_t(id - 1)].id = id;
    // Cuts a message where it starts to tell which folders were searched. '"Panorama/Nowhere.png"
    // is not in the game folder: ...' becomes '"Panorama/Nowhere.png"', and a message without such
    // a part stays whole. The lint looks in a folder and the game asks its host, so those endings
    // may differ.
    auto comparable = [](const std::string& message) {
        for (const char* searched : {" is not in ", " (searched "})
            if (const size_t at = message.find(searched); at != std::string::npos) return message.substr(0, at);
        return message;
    };
    const std::vector<Seeded>& cases = seededCases();
    size_t compared = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(i + 1) + ": " + cases[i].lines[0]);
        // A page is judged as a list of its own, so the settings and the host are put back before
        // each one. Otherwise the horizon or the height left by one page would decide where the
        // hero lands on the next.
        onNewGame();
        quillory::viewSettings = quillory::ViewSettings{};
        standin::resetHost();
        // The same size and event ids as in the lint's context below. If the two differed, checks
        // such as "map 1 has no event 9" would disagree for a reason that has nothing to do with
        // the rules.
        standin::setMap(1, 20, 15);
        for (int32_t id = 1; id <= 4; ++id) standin::addEvent(id, 0, 0);
        standin::state().variables[12] = 90;  // what "@set_z_value V12" reads in the game: the height at load
        lint::Context context;
        context.files = lint::folderFiles(folder);
        context.map = lint::mapContext(1, 20, 15, events);
        // Each side keeps its own state over the page's comments, as the order checks and the
        // hero's place depend on what ran earlier. They are separate so that neither side can lean
        // on what the other has noted.
        lint::ListState lintList, gameList;
        std::vector<lint::Finding> linted, reported;
        for (size_t k = 0; k < cases[i].lines.size(); ++k) {
            // The seeded lines write a line break as "\n", while a comment in the game has "\r\n"
            // between its lines.
            std::string text;
            for (const char ch : cases[i].lines[k]) text += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            lint::checkComment(text, context, lintList, "x", linted);
            // The report is asked for before the comment runs. Afterwards the plugin would already
            // have changed: a load_map_to_texture would have painted the map, and the settings
            // would be the new ones instead of those the comment met.
            for (lint::Finding& f : lint::gameFindings(text, {1, 1, int32_t(i + 1), int32_t(k)}, gameList))
                reported.push_back(std::move(f));
            // Run even when it has a finding, so that the next comment meets the game in the state
            // a real page would leave it in.
            comment(text);
        }
        // Lists both sides in full when the counts differ, since the index of the first difference
        // would not say which finding is missing.
        auto listed = [](const std::vector<lint::Finding>& findings) {
            std::string s;
            for (const lint::Finding& f : findings) s += "\n  " + lint::formatFinding(f);
            return s;
        };
        ASSERT_EQ(reported.size(), linted.size()) << "reported:" << listed(reported) << "\nlinted:" << listed(linted);
        for (size_t k = 0; k < linted.size(); ++k) {
            EXPECT_EQ(reported[k].error, linted[k].error) << linted[k].message;
            EXPECT_EQ(reported[k].comment, linted[k].comment);
            EXPECT_EQ(comparable(reported[k].message), comparable(linted[k].message));
            // The 21 characters are exactly "map 1, event 1, page ". The rest of the place is left
            // out of the comparison.
            EXPECT_EQ(reported[k].where.substr(0, 21), "map 1, event 1, page ");
            ++compared;
        }
    }
    // Guards against a test that passes because both sides found nothing: the pages together must
    // have given more findings than there are pages.
    EXPECT_GT(compared, cases.size());
}

// A place in a game names the comment's row in its page (a comment's
// further lines are rows too, as the editor lists them) and its first words.
TEST_F(LintFixture, PlacesNameTheRowAndTheFirstWords) {
    // Each case is a page with one mistake, and the end of the place its finding must carry.
    struct Case {
        std::vector<std::string> page;
        std::string where;
    };
    const std::string a(60, 'a');
    // The words are those of the comment's first row, at most four, with "..." when something
    // follows: "@rotate_to 1 2 3 ..." leaves out 4 and 5, and "@init_mode7 ..." leaves out the
    // second row. Three words are shown whole. A single long word is cut as well, here after 32 of
    // its 60 letters.
    const Case cases[] = {
        {{"@set_horizen 50, 25"}, "page 1 line 1 (\"@set_horizen 50, 25\")"},
        {{"plain", "@rotate_to 1 2 3 4 5"}, "page 2 line 3 (\"@rotate_to 1 2 3 ...\")"},
        {{"@init_mode7\non"}, "page 3 line 1 (\"@init_mode7 ...\")"},
        {{"@set_horizon 50 25"}, "page 4 line 1 (\"@set_horizon 50 25\")"},
        {{"@set_horizon " + a + ", 1"}, "page 5 line 1 (\"@set_horizon " + a.substr(0, 32) + "...\")"},
    };
    // The same map layout as in writeSeededGame, written by hand because the pages differ: a
    // header, two layers for 20 x 15 tiles, the events and a closing zero.
    std::vector<uint8_t> map;
    standin::putLcfNumber(map, 10);
    for (const char c : std::string("LcfMapUnit")) map.push_back(uint8_t(c));
    const std::vector<uint8_t> layer(20 * 15 * 2, 0);
    standin::putLcfChunk(map, 0x47, layer);
    standin::putLcfChunk(map, 0x48, layer);
    std::vector<std::vector<std::string>> pages;
    // The page numbers inside the expected places follow this order, so a case moved in the list
    // needs its number changed.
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
    // Just the places are collected. A page may give several findings at the same row, and the
    // messages are the business of other tests.
    std::set<std::string> places;
    for (const lint::Finding& f : findings) places.insert(f.where);
    for (const Case& c : cases)
        EXPECT_TRUE(places.contains("Map0001.lmu: event 1 \"E\" " + c.where)) << c.where << "\n" << *places.begin();
}

// Runs the tool as a program: first on a game folder, for the form of its lines, then with one set
// of arguments after another, for what it prints and the status it ends with.
TEST_F(LintFixture, CommandLineFormatsFindingsAndExitsOnErrors) {
    writeSeededGame(folder);
    const testing_support::ToolRun run = testing_support::runProgram(QUILLORY_LINT, folder.string());
    // The seeded game contains errors, and one is enough for status 1.
    EXPECT_EQ(run.status, 1) << run.output;
    // A place in the game names the comment's row in the page and its first words, as the editor lists it.
    EXPECT_NE(run.output.find("Map0001.lmu: event 1 \"Cases\" page 2 line 1 (\"@set_horizen 50, 25\"): @set_horizen 50, 25: "
                              "unknown word; "
                              "did you mean set_horizon?\nMap0001"),
              std::string::npos)
        << run.output;
    // Page 29 is the place in seededCases() of the comment that joins load_map_to_texture and
    // init_mode7. A case put in before it moves this number. The comment's line break is printed
    // as " / ", so that a finding stays on one line.
    EXPECT_NE(run.output.find("Map0001.lmu: event 1 \"Cases\" page 29 line 1 (\"@load_map_to_texture ...\"): "
                              "@load_map_to_texture / @init_mode7 true: "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("quillory-lint: "), std::string::npos);

    // The expected text is searched for anywhere in the output, so a case names just the part that
    // proves its point.
    struct Case {
        std::string arguments;
        std::string input;           // standard input, when the arguments read it
        int status;
        std::string expected;
    };
    // The first bytes of a PNG, zero bytes among them: something that exists but must be refused
    // as a scene file instead of being read line by line.
    testing_support::writeBytes(folder / "shot.png", {0x89, 'P', 'N', 'G', 0, 0, 0, 13});
    // Spaces at both ends, so that it can be put in front of further arguments.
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
        {(folder / "Map0001.lmu").string(), "", 2,
         (folder / "Map0001.lmu").string() + " is a map file: a game folder or a scene file is expected; give the "
         "folder that holds it, " + folder.string()},
        {(folder / "RPG_RT.ldb").string(), "", 2, "RPG_RT.ldb is the game's database: a game folder or a scene file"},
        {(folder / "shot.png").string(), "", 2, "shot.png is not a text file"},
        {"--game " + (folder / "Map0001.lmu").string() + " -", "", 2, "Map0001.lmu is a map file: a game folder is expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Standard input is passed just when the case has some; otherwise the null pointer says
        // there is none.
        const testing_support::ToolRun r =
            testing_support::runProgram(QUILLORY_LINT, c.arguments, c.input.empty() ? nullptr : &c.input);
        EXPECT_EQ(r.status, c.status) << r.output;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

// Plays a scene's statements through the lint: map, event, event_command and map_size each change
// what the comments after them are judged against.
TEST_F(LintFixture, SceneFilesUseTheirMapsAndStatements) {
    writeSeededGame(folder);
    // Replaces the chipset with a file that is no image. The expected list has no finding about
    // it, so painting the map counts as done for the order checks all the same.
    testing_support::writeBytes(folder / "ChipSet" / "World.png", {1});
    // The numbers in the expected findings are line numbers of this text, counted from 1 with the
    // "# a scene" line, so a line put in here shifts them. The byte order mark and the "\r\n"
    // endings are there to show that neither disturbs the reading.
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
    // The complete lists are compared, so a finding too many or in another order fails too.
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
    // Stops here when the count is wrong, as got[0] and got[1] are read below.
    ASSERT_EQ(got.size(), 2u) << testing::PrintToString(got);
    // rfind with position 0 finds the text at the very start or not at all, so this is a test of
    // the beginning. The line named is the one with the "@", not the continuation below it.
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

// A scene's statements are read as the previewer reads them: a game folder
// in quotes (with spaces in its name), a map id in hexadecimal.
TEST_F(LintFixture, SceneStatementsAreReadAsThePreviewerReadsThem) {
    // The folder's name has a space in it, so the scene must give it in quotes, and it is looked
    // for beside the scene file.
    writeSeededGame(folder / "My Game");
    // Event 12 is not among the map's four. The finding therefore shows that the folder and the
    // map were truly found: without the map's events there would be nothing to miss.
    const std::string sprite = "@add_sprite b, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12\n";
    // "0x1" must lead to the same finding as "1", with the map named in decimal. In the third
    // scene the event statement adds event 12 to those of the map file, and nothing is left to
    // report.
    const struct {
        std::string scene;
        std::vector<std::string> expected;  // each finding, after the folder
    } cases[] = {
        {"game \"My Game\"\nmap 1\n@load_map_to_texture\n" + sprite,
         {"h.scene:4: @add_sprite b, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12: map 1 has no event 12"}},
        {"game \"My Game\"\nmap 0x1\n@load_map_to_texture\n" + sprite,
         {"h.scene:4: @add_sprite b, \"Picture/Obelisk.png\", 32, 64, 8, 1, 12: map 1 has no event 12"}},
        {"game \"My Game\"\nmap 1\nevent 12 3 3\n@load_map_to_texture\n" + sprite, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(sceneFindings(c.scene), c.expected);
    }
}

// A scene's hero without a charset is drawn as the chipset's blank upper tile:
// a warning at the first hero statement that leaves it so.
TEST_F(LintFixture, ASceneHeroWithoutACharsetIsNamed) {
    writeSeededGame(folder);
    // Two hero statements without a charset give one warning, at the first. A charset once given
    // stays when a later statement leaves it out, so "hero 5 5" after "hero 3 4 2 Folk 0" is
    // right. A hero that has a sprite sheet from change_hero_sprite needs no charset, and a scene
    // with no hero statement is not judged.
    const struct {
        const char* scene;
        std::vector<std::string> expected;  // each finding, after the folder
    } cases[] = {
        {"map_size 20 15\nhero 3 4\ndraw\n",
         {"h.scene:2: hero 3 4: warning: the hero has no charset, so it is not drawn: write hero X Y DIR CHARSET INDEX "
          "(CharSet/CHARSET.png, block INDEX)"}},
        {"hero 3 4 2\nhero 5 5\n", {"h.scene:1: hero 3 4 2: warning: the hero has no charset"}},
        {"hero 3 4 2 Folk 0\nhero 5 5\n", {}},
        {"hero 3 4 2 \"\" 5\n", {}},
        {"@load_map_to_texture\n@change_hero_sprite \"Picture/Obelisk.png\", 32, 64, 8\nhero 3 4\n", {}},
        {"event 3 1 1\nmap_size 20 15\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::vector<std::string> got = sceneFindings(c.scene);
        ASSERT_EQ(got.size(), c.expected.size()) << testing::PrintToString(got);
        // The expected text is compared with the beginning of the finding, so the second case can
        // leave out the advice that the first one spells out.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i].rfind(c.expected[i], 0), 0u) << got[i];
    }
}

// The lint's place of the hero against the plugin's own projection: many
// random settings, sent to both as comments; the plugin's hero entry after a
// frame gives the row, the height and whether it is drawn, bit for bit.
TEST_F(LintFixture, TheHerosPlaceIsThePluginsOwn) {
    // Sends the same random settings to the lint and to the plugin and compares the hero's place
    // after every frame. A change to the plugin's projection has to be made in lint::heroPlace as
    // well, or this fails.
    testing_support::writeSyntheticChipset(folder, "Synth");
    testing_support::writePng(folder / "CharSet" / "Hero.png", testing_support::syntheticImage(288, 256));
    testing_support::writePng(folder / "Picture" / "sheet.png", testing_support::syntheticImage(8 * 32, 48));
    standin::Character& hero = standin::hero();
    // Tile 20, 15 is the middle of the 40 x 30 map.
    hero.record.x = 20;
    hero.record.y = 15;
    standin::setCharset(hero, "Hero", 0);
    testing_support::installMap(folder, 1, testing_support::plainMap(40, 30, 5000, 0xFFFF), "Synth");
    // The scroll follows from where the hero stands, so the position has to be set before this
    // call.
    standin::centreScrollOnHero();
    // Loading comes before switching on, since nothing is drawn until the map is painted.
    comment("@load_map_to_texture");
    comment("@init_mode7 true");
    // A fixed seed gives the same numbers on every run, so a round named in a failure can be
    // played again.
    std::mt19937 random(29);
    // Picks one of the listed values. One that is written twice, such as 90 or 260, comes up twice
    // as often, which keeps the view near its usual settings for part of the rounds.
    auto pick = [&](std::initializer_list<double> values) {
        return *(values.begin() + std::ptrdiff_t(random() % values.size()));
    };
    int drawn = 0, lost = 0;
    // One state for all rounds: settings pile up on both sides, and a round tests the new one
    // together with those left from before.
    lint::ListState list;
    for (int round = 0; round < 3000; ++round) {
        char line[128];
        // Five of the seven outcomes change something at random and two put one setting back.
        // Without those two the view would drift to extremes and the hero would rarely be drawn.
        switch (random() % 7) {
        case 0:
            // The factor runs from 1 to 1.999, so 90 becomes something between 90 and 179.91.
            // Uneven values like these bring out differences in rounding that whole numbers would
            // hide.
            std::snprintf(line, sizeof line, "@set_z_value %.9g", pick({1, 20, 30, 45.5, 90, 90, 150, 300, 1e6}) *
                                                                      (1 + double(random() % 1000) / 1000));
            break;
        case 1:
            std::snprintf(line, sizeof line, "@set_texture_scale %.9g", pick({1, 130, 260, 260, 400, 1000, 1e30}) *
                                                                            (1 + double(random() % 1000) / 1000));
            break;
        case 2:
            // ROW is 0 to 239 and OFFSET is -100 to 199, so their sum can fall below zero: 10 and
            // -50 give -40, which the lint calls an error and the check further down leaves out.
            std::snprintf(line, sizeof line, "@set_horizon %d, %d", int(random() % 240), int(random() % 300) - 100);
            break;
        case 3:
            // The list holds values below zero, close to zero and, with 1e39, beyond the range of
            // a 32-bit float, so the two sides must also agree where the arithmetic overflows.
            std::snprintf(line, sizeof line, "@set_rotational_offset %.9g",
                          pick({-50, 0, 0.001, 3, 20, 60, 100, 100, 150, 400, 1e39}) * (1 + double(random() % 1000) / 1000));
            break;
        case 4:
        case 5: {  // back to the values at load, one setting at a time
            static const char* const kAtLoad[] = {"@set_z_value 90", "@set_texture_scale 260", "@set_horizon 50, 25",
                                                  "@set_rotational_offset 100"};
            std::snprintf(line, sizeof line, "%s", kAtLoad[random() % 4]);
            break;
        }
        default:
            // The cell's height runs from 1 to 200 while the image is 48 rows tall, so the height
            // of the hero varies a good deal as well.
            std::snprintf(line, sizeof line, "@change_hero_sprite \"Picture/sheet.png\", 32, %d, 8",
                          int(random() % 200) + 1);
        }
        std::vector<lint::Finding> findings;
        // An empty context leaves out the checks on files and map; what is wanted from this call
        // is the view it keeps in list.
        lint::checkComment(line, {}, list, "x", findings);
        // A comment the lint calls unusable is not sent: the hero's place is then of no matter.
        if (std::any_of(findings.begin(), findings.end(), [](const lint::Finding& f) { return f.error; })) continue;
        // Not reached for a comment the lint calls an error. The two sides then stay in step only
        // as long as checkComment leaves list.view alone for such a comment.
        comment(line);
        // The hero's entry is worked out while drawing, so a frame has to come between the comment
        // and the comparison.
        drawPicture(1);
        SCOPED_TRACE(std::string(line) + " (round " + std::to_string(round) + ")");
        // Looked up anew in every round, after the frame, and not kept over a change_hero_sprite.
        const quillory::SpriteEntry& entry = *quillory::heroEntry;
        const lint::HeroPlace place = lint::heroPlace(list.view);
        // An ASSERT, because after the first disagreement the following rounds would build on the
        // same difference and just repeat it.
        ASSERT_EQ(place.drawn, entry.visible);
        // For a hero that is not drawn, the row and the height in the entry are of no use, so they
        // are compared just when it is visible.
        if (entry.visible) {
            // The lint's numbers are narrowed to 16 bits first, so a row too large for that wraps:
            // 65540 compares as 4.
            EXPECT_EQ(uint16_t(place.footRow), entry.footRow);
            EXPECT_EQ(uint16_t(place.height), entry.drawHeight);
        }
        (entry.visible ? drawn : lost) += 1;
    }
    // Both ways, many times.
    EXPECT_GT(drawn, 300);
    // Agreement would prove little if the hero were nearly always drawn or nearly always lost, so
    // both outcomes must come up more than 300 times in the 3000 rounds.
    EXPECT_GT(lost, 300);
}

// The cells of a rotating sheet the lint says lie past the image are the
// ones the plugin never draws, whatever the angle.
TEST_F(LintFixture, SheetCellsPastTheImageAreThoseThePluginSkips) {
    // Turns the view through a full circle for sheets of many widths, collects the cells the
    // plugin draws, and compares them with the cells the lint says fit into the image.
    testing_support::writeSyntheticChipset(folder, "Synth");
    testing_support::writePng(folder / "Picture" / "sheet.png", testing_support::syntheticImage(200, 48));
    standin::Character& hero = standin::hero();
    hero.record.x = 20;
    hero.record.y = 15;
    testing_support::installMap(folder, 1, testing_support::plainMap(40, 30, 5000, 0xFFFF), "Synth");
    standin::centreScrollOnHero();
    std::mt19937 random(31);
    lint::Context context;
    // The lint has to read the image's width here, so it gets the folder's files, unlike in the
    // test above.
    context.files = lint::folderFiles(folder);
    for (int round = 0; round < 40; ++round) {
        // The first four rounds take the edges on a sheet 200 pixels wide: 200 fits exactly once,
        // 201 not at all, 100 twice, and 1 leaves room for every cell. Later rounds take widths
        // from 1 to 120.
        const int width = round < 4 ? std::array{200, 201, 100, 1}[round] : 1 + int(random() % 120);
        const int cells = 1 + int(random() % 12);
        const std::string line =
            "@change_hero_sprite \"Picture/sheet.png\", " + std::to_string(width) + ", 48, " + std::to_string(cells);
        SCOPED_TRACE(line);
        // Loaded afresh in every round before the hero gets its new sheet, so the frames below
        // show the sheet of this round.
        comment("@load_map_to_texture");
        comment(line);
        comment("@init_mode7 true");
        std::set<int32_t> drawnCells;
        for (int angle = 0; angle < 360; angle += 5) {  // each of at most 12 cells spans 30 degrees
            comment("@rotate_to " + std::to_string(angle));
            // The draw calls pile up from frame to frame, so the list is emptied before each one
            // and holds just what this angle drew.
            standin::state().draws.clear();
            drawPicture(1);
            // Of all the frame's draws those from the hero's sheet count. The cell's number is the
            // source column divided by the cell's width: with cells of 60 pixels, column 120 is
            // cell 2, counted from 0.
            for (const standin::DrawCall& d : standin::state().draws)
                if (d.imageName == "Picture/sheet.png") drawnCells.insert(d.srcX / width);
        }
        std::vector<lint::Finding> findings;
        lint::ListState list;
        // The lint sees this line alone, without the load_map_to_texture the plugin was given, so
        // the order of commands is not to be judged.
        list.checkOrder = false;
        lint::checkComment(line, context, list, "x", findings);
        // Whole cells that fit: for cells of 60 pixels 200 / 60 is 3, so of 5 cells 0, 1 and 2 are
        // inside. The division rounds down, so a cell that is partly outside counts as outside. A
        // width of 201 gives 0.
        const int inside = std::min(cells, 200 / width);
        std::set<int32_t> expected;
        for (int k = 0; k < inside; ++k) expected.insert(k);
        // Equal in both directions: no cell beyond the image is drawn, and every cell inside it
        // shows up at some angle.
        EXPECT_EQ(drawnCells, expected);
        // When all cells fit there must be no finding, and there is no message to compare.
        if (inside == cells) {
            EXPECT_TRUE(findings.empty()) << lint::formatFinding(findings[0]);
            continue;
        }
        ASSERT_EQ(findings.size(), 1u);
        // Messages count cells from 1: with 3 of 5 inside it is "cells 4 to ", with 4 of 5 inside
        // "cell 5 of ". The case of none inside has to be asked first, as a single cell that does
        // not fit also meets inside + 1 == cells.
        const std::string want = inside == 0             ? "no cell lies inside the image"
                                 : inside + 1 == cells ? "cell " + std::to_string(cells) + " of "
                                                       : "cells " + std::to_string(inside + 1) + " to ";
        EXPECT_EQ(findings[0].message.rfind(want, 0), 0u) << findings[0].message;
    }
}

// A game that uses none of our commands must give no findings, which checks the word rules against
// comments nobody wrote for this test.
TEST(LintRealGame, FindsNothingInTheTestGame) {
    const fs::path game = QUILLORY_TEST_GAME;
    // The game folder is not present on every machine, so its absence skips the test instead of
    // failing it.
    if (!fs::is_directory(game)) GTEST_SKIP() << "no game folder at " << game;
    const testing_support::ToolRun run = testing_support::runProgram(QUILLORY_LINT, game.string());
    EXPECT_EQ(run.status, 0) << run.output;
    // The count of maps belongs to this one game folder and changes with it. It shows that the
    // maps were really read, as a run that read nothing would report no findings too.
    EXPECT_EQ(run.output.rfind("quillory-lint: no findings (72 maps, ", 0), 0u) << run.output;
}

}  // namespace

namespace {

// Feeds shortened and altered files to the readers, and the comments that still come out of them
// to the lint. What counts is that each call returns; the results are mostly not looked at.
TEST_F(LintFixture, CutAndGarbledScriptsGiveAnErrorNotACrash) {
    writeSeededGame(folder);
    std::vector<uint8_t> map, database;
    ASSERT_TRUE(standin::readFile((folder / "Map0001.lmu").string(), map));
    ASSERT_TRUE(standin::readFile((folder / "RPG_RT.ldb").string(), database));
    std::mt19937 random(13);
    int refused = 0;
    for (int round = 0; round < 3000; ++round) {
        // Every third round starts from the database and the others from the map. Each round takes
        // a fresh copy, so damage does not add up.
        std::vector<uint8_t> bytes = round % 3 == 2 ? database : map;
        // Even rounds cut the file to a random length, from nothing up to one byte less than the
        // whole, and odd rounds overwrite bytes in place.
        if (round % 2 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            // The limit is drawn again at each step of the loop. At least one byte is overwritten
            // and at most eight, with small numbers of them more likely. The new byte may by
            // chance equal the old one.
            for (int i = 0; i < 1 + int(random() % 8); ++i) bytes[random() % bytes.size()] = uint8_t(random());
        }
        std::string error;
        std::vector<standin::LcfEventScripts> events;
        std::vector<standin::LcfCommonEvent> common;
        standin::LcfMapTree tree;
        standin::LcfParty party;
        // All four readers get the same bytes, whichever file they came from, so each one also
        // meets data that was never of its kind. Only the map reader's refusals are counted.
        refused += !standin::readLcfMapScripts(bytes, events, error);
        standin::readLcfCommonEvents(bytes, common, error);
        standin::readLcfMapTree(bytes, tree, error);
        standin::readLcfParty(bytes, party, error);
        // Goes through whatever events were filled in, also after a refusal, so that half-read
        // texts reach checkComment too. Their findings are dropped.
        for (const standin::LcfEventScripts& e : events)
            for (const standin::LcfPageScript& page : e.pages)
                for (const standin::LcfEventCommand& c : page.commands) {
                    std::vector<lint::Finding> findings;
                    lint::ListState list;
                    lint::checkComment(c.text, {}, list, "x", findings);
                }
    }
    // The database takes 1000 of the 3000 rounds. Refusing those alone would give exactly 1000, so
    // a larger number proves that damaged map files are refused as well.
    EXPECT_GT(refused, 1000);
}

}  // namespace

namespace {

// The example game carries each scene's set-up as comments of its map (the
// example scene's on map 1, the tour's on map 2): the lint reads every one of
// them and finds nothing to say.
TEST_F(LintFixture, ExampleGameCarriesTheScenesSetUpAsMapComments) {
    // Compares three counts of the same commands: those in the example's maps, those in the scene
    // files, and those the lint says it has read. A set-up changed in a scene has to be changed in
    // the example game too.
    const fs::path game = folder / "game";
    ASSERT_EQ(testing_support::runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    // Pairs each map file with the scene whose set-up it carries.
    const std::pair<const char*, const char*> scenes[] = {{"Map0001.lmu", QUILLORY_EXAMPLE_SCENE},
                                                          {"Map0002.lmu", QUILLORY_TOUR_SCENE}};
    size_t commands = 0;
    for (const auto& [mapFile, scenePath] : scenes) {
        SCOPED_TRACE(mapFile);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(standin::readFile((game / mapFile).string(), bytes));
        std::vector<standin::LcfEventScripts> events;
        std::string error;
        ASSERT_TRUE(standin::readLcfMapScripts(bytes, events, error)) << error;
        // Takes the comments that start with "@" in the order of events, pages and commands, so
        // the comparison below also holds the maps to the order of the scene.
        std::vector<std::string> inMap;
        for (const standin::LcfEventScripts& e : events)
            for (const standin::LcfPageScript& page : e.pages)
                for (const standin::LcfEventCommand& c : page.commands)
                    if (c.code == standin::kCommentCode && c.text.starts_with("@")) inMap.push_back(c.text);

        // The scene's comment lines up to its first draw or repeat.
        std::ifstream scene(scenePath);
        // The guard is written in the map but not in the scene, so the expected list starts with
        // it; it counts as a command in the total as well.
        std::vector<std::string> inScene = {"@is_mode7_rendering 1"};  // the map's guard before its set-up
        // Stops at the first line that is exactly "draw" or starts with "repeat ": comments after
        // that belong to the scene's play and not to its set-up.
        for (std::string line; std::getline(scene, line) && line != "draw" && !line.starts_with("repeat ");)
            if (line.starts_with("@")) inScene.push_back(line);
        EXPECT_EQ(inMap, inScene);
        commands += inScene.size();
    }

    std::vector<lint::Finding> findings;
    lint::Totals totals;
    std::string error;
    ASSERT_TRUE(lint::checkGameFolder(game, findings, totals, error)) << error;
    // Reports every finding as a failure of its own, so one run shows them all.
    for (const lint::Finding& f : findings) ADD_FAILURE() << lint::formatFinding(f);
    // Finding nothing could also mean that little was read. The lint's own count must equal the
    // sum over both scenes, guards included, so it has seen every one, and the game holds no
    // further commands.
    EXPECT_EQ(totals.commands, commands);
}

}  // namespace
