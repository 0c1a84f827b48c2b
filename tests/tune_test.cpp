// quillory-tune: its keys against the key map, its printed lines against a
// scene that runs them, and the window against quillory-preview (with SDL's
// offscreen driver, when the tool is built).

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "plugin/command_table.h"
#include "plugin/exports.h"
#include "core/state.h"
#include "plugin/readout.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "support/fixture.h"
#include "support/picture.h"
#include "support/tool.h"
#include "support/world.h"
#include "harness/harness.h"
#include "tools/tune/tune.h"

namespace {

namespace fs = std::filesystem;

// Paths with '/' for '\\': Windows joins a folder and a name with either.
std::string slashes(std::string text) {
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// Commands run through the system's shell: sh, or cmd on Windows.
#ifdef _WIN32
const char* const kQuiet = " >NUL 2>&1";
#else
// Appended to a command line: standard output is dropped first, then error output is sent to the
// same place. The other order would leave error output on the console.
const char* const kQuiet = " >/dev/null 2>&1";
#endif

// The example game, with a second panorama for the panorama key to turn to,
// written once per test program and removed at its end.
fs::path exampleGame() {
    // Builds the folder in its constructor and removes it in its destructor. `root` is the
    // temporary folder and `game` the finished game inside it. An early return leaves `game`
    // empty, which is how callers learn that a step failed.
    struct Folder {
        fs::path root, game;
        Folder() {
            root = testing_support::newTempFolder("quillory-tune-game-");
            if (root.empty()) return;
            const fs::path made = root / "game";
            const std::string command = std::string(QUILLORY_MAKE_EXAMPLE) + " " + made.string() + kQuiet;
            // On a failed command `game` stays empty but `root` is set, so the destructor still
            // clears whatever the command had written.
            if (std::system(command.c_str()) != 0) return;
            // Dusk.png is a byte-for-byte copy of Sky.png, so turning from one to the other cannot
            // be seen in the pixels. The tests have to tell them apart by name.
            fs::copy_file(made / "Panorama" / "Sky.png", made / "Panorama" / "Dusk.png");
            // Set last, so a `game` that is not empty means the command and the copy both
            // succeeded.
            game = made;
        }
        ~Folder() {
            // The overload with an error code does not throw when a file cannot be removed. An
            // exception leaving a destructor would end the program.
            std::error_code ignored;
            if (!root.empty()) fs::remove_all(root, ignored);
        }
    };
    // A static local is built on the first call and destroyed at program exit. Later calls return
    // the same path, so a test that changes a game file must first copy the game into its own
    // folder.
    static const Folder folder;
    return folder.game;
}

// Reads in binary mode so that Windows does not translate line ends, which would spoil comparisons
// of PNG and map files. A file that cannot be opened comes back as an empty string, not as an
// error.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Shared by the in-process tests and by the command lines of the tools. It holds quotes, spaces
// and commas, so on a command line it has to pass through quoted() to arrive as one argument.
const char* const kSpriteLine = "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5";

// A start with every setting away from its default, a boundary tile and a sprite.
tune::Setup busySetup(const fs::path& shots) {
    tune::Setup setup;
    setup.game = exampleGame();
    setup.map = 1;
    setup.heroX = 20;
    setup.heroY = 22;
    setup.heroCharset = "Folk";
    // These run in order. Two of them matter to helpers elsewhere: the boundary tile 0, 0 is the
    // one tile editMap leaves alone, and picture id 2 is why sceneOfLines has to read the picture
    // number from the printed lines instead of assuming 1.
    setup.sets = {"@rotate_to 10",        "@set_z_value 70",           "@set_horizon 60, 30",
                  "@set_texture_scale 200", "@set_rotational_offset 80", "@set_wrapping true",
                  "@usingBackground false", "@set_mode7_picture_id 2",   "@set_boundary_texture 0, 0",
                  "@set_sky_turn true",      "@set_floor_samples 2",      "@set_fog true, 150, 500, 90, 110, 130",
                  kSpriteLine};
    setup.shotFolder = shots;
    return setup;
}

class Tune : public testing_support::PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so a missing example game
        // gives this one message instead of a string of file errors.
        ASSERT_FALSE(exampleGame().empty()) << "the example game could not be written";
    }

    // The plugin as at load and a fresh host, as a new run of the tool has them.
    void freshProcess() {
        // Three layers are reset: the plugin through its own new-game export, the global view
        // settings back to their defaults, and the host. Leaving one out would let an earlier
        // case's settings, switches or hero position reach the next one.
        onNewGame();
        quillory::viewSettings = quillory::ViewSettings{};
        standin::resetHost();
    }
};

// Gives the image as a string of width times height bytes, one byte a pixel, so that aspects can
// compare it like its other values. An invalid handle or an image without pixels gives "none", so
// an image that appears or vanishes counts as a change too.
std::string pixelsOf(ImageHandle handle) {
    const HostImage* image = host::image(handle);
    if (image == nullptr || image->pixels == nullptr) return "none";
    return std::string(reinterpret_cast<const char*>(image->pixels), size_t(image->width) * size_t(image->height));
}

// The map file edited as a designer may: every lower tile but the first (the
// boundary tile of busySetup) made the one at (x, y).
void editMap(const fs::path& game, int32_t x, int32_t y) {
    // The ASSERT lines return from this helper alone. The calling test goes on, although it is
    // already marked as failed.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(standin::readFile((game / "Map0001.lmu").string(), bytes));
    standin::LcfMap map;
    std::string error;
    ASSERT_TRUE(standin::readLcfMap(bytes, map, error)) << error;
    // The lower layer is stored row by row, so the index is y times the width plus x: on a map 100
    // tiles wide, (20, 22) is 22 * 100 + 20 = 2220. The value is copied out before the fill below
    // overwrites the layer.
    const uint16_t tile = map.lower.at(size_t(y) * size_t(map.width) + size_t(x));
    // Starting at index 1 spares tile (0, 0). If that tile changed as well, the "boundary" aspect
    // would change along with "map texture", and the reload key would seem to do more than the key
    // map says.
    std::fill(map.lower.begin() + 1, map.lower.end(), tile);
    testing_support::writeBytes(game / "Map0001.lmu", standin::writeLcfMap(map));
}

// Everything a key may change, by the names the key map uses.
std::map<std::string, std::string> aspects(const tune::Tuner& t) {
    // Reads the live plugin settings and host state and flattens them into text, one entry for
    // each name. Two snapshots can then be compared name by name without knowing the types behind
    // them.
    const quillory::ViewSettings& v = quillory::readout::settings();
    const HostCharacter& h = standin::hero().record;
    // The whole switch store goes into one string, so a change to whichever switch a key sets
    // shows up under the single name "switch".
    std::string switches;
    for (const int32_t s : standin::state().switchStore) switches += std::to_string(s) + " ";
    // Takes a double so that the booleans, integers and floats below can share it. std::to_string
    // prints six decimals, so a change smaller than that would go unseen.
    auto n = [](double x) { return std::to_string(x); };
    // The same names are returned on each call, which the comparison of two snapshots relies on.
    // "panorama" joins the background line with the width because the example game's two panoramas
    // have the same pixels. "shots" also carries a mark for a window shot that is still pending,
    // since such a request is not yet in the count.
    return {
        {"hero", n(h.x) + "," + n(h.y) + "," + n(h.direction)},
        {"angle", n(v.angle)},
        {"step", n(t.turnStep())},
        {"z", n(v.zValue)},
        {"horizon row", n(v.horizonRow)},
        {"horizon offset", n(v.horizonOffset)},
        {"scale", n(v.textureScaleX) + "," + n(v.textureScaleY)},
        {"rotational offset", n(v.rotationalOffset)},
        {"wrapping", n(v.wrapping) + "," + n(double(v.wrapAxes))},
        {"floor samples", n(v.floorSamples)},
        {"background shown", n(v.usingBackground)},
        {"sky turn", n(v.skyTurnsWithFloor)},
        {"upright", n(double(v.upright.upperTiles[0])) + "," + n(double(v.upright.upperTiles[1])) + "," +
                        n(double(v.upright.upperTiles[2])) + "," + n(v.upright.terrainCount)},
        {"fog", n(v.fogOn) + "," + n(v.fogBegin) + "," + n(v.fogFull) + "," + n(v.fogRed) + "," + n(v.fogGreen) + "," +
                    n(v.fogBlue)},
        {"mode7", n(v.mode7Enabled)},
        {"switch", switches},
        {"picture", n(v.mode7PictureId)},
        {"map texture", pixelsOf(quillory::readout::mapTexture())},
        {"boundary", pixelsOf(quillory::readout::boundaryTile())},
        {"panorama", quillory::readout::background() ? t.backgroundLine() + " " + n(quillory::readout::panorama().width) : "none"},
        {"sprites", n(double(quillory::readout::spriteImageCount())) + "/" + n(double(quillory::readout::spriteCount()))},
        {"shots", n(t.shotsWritten()) + (t.windowShotPending() ? "+window" : "")},
        {"printed", n(t.timesPrinted())},
        {"key map", n(t.keyMapShown())},
        {"running", n(t.running())},
        {"fade", n(t.fadeFramesLeft()) + "," + n(standin::state().brightness)},
    };
}

// Splits the key map's list at the commas and strips leading spaces, so "angle, step" gives the
// names angle and step. An empty list gives an empty set, which stands for a key that changes
// nothing. Trailing spaces stay in a name and would make the lookup in aspects fail.
std::set<std::string> declared(const char* changes) {
    std::set<std::string> names;
    std::stringstream list(changes);
    std::string name;
    while (std::getline(list, name, ',')) {
        name.erase(0, name.find_first_not_of(' '));
        names.insert(name);
    }
    return names;
}

// Each key is pressed once, with and without Shift, in a view started afresh, and the aspects that
// differ afterwards are collected. The set must equal the declared one, so the test fails both for
// a change the key map leaves out and for a declared change that does not happen.
TEST_F(Tune, EveryKeyChangesWhatTheKeyMapSaysAndNothingElse) {
    const fs::path game = folder / "game";
    fs::copy(exampleGame(), game, fs::copy_options::recursive);
    // Kept so that each round can put the original map back, since the round for the reload key
    // rewrites the file.
    const std::string mapFile = bytesOf(game / "Map0001.lmu");
    for (const tune::Binding& binding : tune::keyMap()) {
        const std::set<std::string> says = declared(binding.changes);
        for (const char* key : binding.keys) {
            // A null entry is an unused slot in the binding's key list.
            if (key == nullptr) continue;
            // Both forms are held to the same declaration: Shift may alter how a key changes its
            // aspects, but not which ones it changes.
            for (const bool shift : {false, true}) {
                SCOPED_TRACE(std::string(shift ? "Shift+" : "") + key);
                freshProcess();
                tune::Tuner tuner;
                std::ostringstream printed;
                // Sends what the tuner prints into a string, so that the print key does not write
                // to the test's console.
                tuner.out = &printed;
                std::string error;
                tune::Setup setup = busySetup(folder);
                setup.game = game;
                // The temporary stream closes at the end of this statement, so the file is
                // complete on disk before start reads it.
                std::ofstream(game / "Map0001.lmu", std::ios::binary) << mapFile;
                ASSERT_TRUE(tuner.start(setup, error)) << error;
                // Draws before the first snapshot as well as before the second, so that both are
                // taken just after a frame. Anything that settles with the first frame is then not
                // blamed on the key.
                tuner.draw();
                const auto before = aspects(tuner);
                // What the map texture key is for: the map edited while the tuner runs.
                if (binding.act == &tune::Tuner::reloadMap) editMap(game, 20, 22);
                // A name aspects does not know is reported here as a mistake in the key map.
                // Further down it would only look like a change that never came.
                for (const std::string& name : says) ASSERT_TRUE(before.count(name)) << "the key map names " << name;
                EXPECT_TRUE(tuner.press(key, shift));
                // A glide takes its steps on drawn frames, so the key that starts one would show
                // no change of angle if the snapshot were taken straight after the press.
                tuner.draw();
                const auto after = aspects(tuner);
                std::set<std::string> changed;
                for (const auto& [name, value] : before)
                    if (after.at(name) != value) changed.insert(name);
                EXPECT_EQ(changed, says) << "the key map says: " << binding.changes;
            }
        }
    }
    tune::Tuner tuner;
    // A key outside the key map is reported by a false return. The tuner has not been started
    // here, so press must be able to answer this without a view.
    EXPECT_FALSE(tuner.press("F7", false));
    // Key names match whatever their case, and Shift on its own is not a key: it is passed to
    // press as a flag.
    EXPECT_TRUE(tune::inKeyMap("escape") && tune::inKeyMap("LEFT") && !tune::inKeyMap("Shift"));
    for (const std::string& line : tune::keyMapLines()) EXPECT_LE(line.size(), size_t(tune::kTextColumns)) << line;
}

// The key map names the commands by the command table's words: a key that
// sends a command shows its row's word first, the rest of its text after it.
TEST(TuneKeyMap, NamesTheCommandsByTheTablesWords) {
    // Counts the bindings that send a command. Without the check at the end, a key map in which no
    // binding had a command would pass with the table never looked at.
    size_t commands = 0;
    for (const tune::Binding& b : tune::keyMap()) {
        SCOPED_TRACE(b.keys[0]);
        // The first character of the text shows whether it continues a command word. A space, a
        // colon or a slash means it does, and this must agree with whether the binding has a
        // command at all.
        const char first = b.text[0];
        const bool continues = first == ' ' || first == ':' || first == '/';
        EXPECT_EQ(b.command.empty(), !continues) << "the text \"" << b.text << "\" follows no command word";
        if (b.command.empty()) continue;
        ++commands;
        const quillory::CommandInfo* row = quillory::findCommand(b.command);
        ASSERT_NE(row, nullptr) << b.command;
        // Finding a row is not enough: its word must be spelled just as the binding has it,
        // because the shown text is built from the row's word.
        EXPECT_EQ(row->word, b.command);
        EXPECT_TRUE(tune::bindingText(b).starts_with(std::string(row->word) + b.text));
    }
    EXPECT_GT(commands, 0u);
}

// The tuner starts only where quillory-preview's quick mode would: --set lines
// the game would not run as written and a chipset the runtime cannot read
// stop it with the reason; warnings are kept for the console.
TEST_F(Tune, StartRefusesWhatQuickModeRefuses) {
    const fs::path game = folder / "game";
    fs::copy(exampleGame(), game, fs::copy_options::recursive);
    // A second copy of the game, so that spoiling its chipset leaves the other cases with one that
    // can be read.
    fs::copy(exampleGame(), folder / "rgb", fs::copy_options::recursive);
    std::string error;
    // Replaces the chipset with a true-colour PNG of 2 by 2 pixels. At three bytes a pixel that
    // takes 2 * 2 * 3 = 12 bytes, the length of the vector. The picture is a valid PNG, so the
    // refusal must come from its colour type and not from a damaged file.
    ASSERT_TRUE(standin::writeRgbPng((folder / "rgb" / "ChipSet" / "Meadow.png").string(), 2, 2,
                                     std::vector<uint8_t>(12, 200), error))
        << error;
    struct Case {
        fs::path game;
        std::vector<std::string> sets;
        const char* error;                  // "": starts
        std::vector<std::string> warnings;  // the start of each warning
    };
    // The number in "--set 2" is the line's place in the list, counted from 1, so the good line in
    // front of "@init_mode7 on" moves the report to 2. "@set_horizon 50 25" fails for want of a
    // comma: the two numbers arrive as one parameter. The sixth case shows the milder group, where
    // the start succeeds and each odd line leaves a warning.
    const Case cases[] = {
        {game, {"@set_horizon 50, 25", "@rotate_to 90"}, "", {}},
        {game, {"@set_horizon 50 25"}, "--set 1: @set_horizon 50 25: parameter 1 (ROW) \"50 25\" reads as one number", {}},
        {game, {"@rotate_to 90", "@init_mode7 on"}, "--set 2: @init_mode7 on: parameter 1 (ON)", {}},
        {game, {"@rotate_right 5"}, "--set 1: @rotate_right 5: unknown word; did you mean rotate_right_by?", {}},
        {game, {"@set_boundary_texture 99, 0"}, "tile 99, 0 is outside the map", {}},
        {game, {"@rotate_to 90deg", "@load_texture"}, "",
         {"--set 1: @rotate_to 90deg: warning: ", "--set 2: @load_texture: warning: unknown word"}},
        {folder / "rgb", {}, "the chipset of map 1 is not a 256-colour (paletted) PNG", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.game.filename().string() + " " + testing::PrintToString(c.sets));
        freshProcess();
        tune::Tuner tuner;
        tune::Setup setup;
        setup.game = c.game;
        setup.map = 1;
        setup.sets = c.sets;
        // The string is shared by all cases, so text left by an earlier one must not turn up in
        // this one's messages.
        error.clear();
        const bool started = tuner.start(setup, error);
        EXPECT_EQ(started, c.error[0] == '\0') << error;
        if (!started) {
            // Looked for anywhere in the message, so the table can hold just the telling part of a
            // longer reason.
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        // Fatal on purpose: the loop below indexes the warnings by the expected count and would
        // read past the end of a shorter list.
        ASSERT_EQ(tuner.startWarnings().size(), c.warnings.size());
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(tuner.startWarnings()[i].rfind(c.warnings[i], 0), 0u) << tuner.startWarnings()[i];
    }
}

// The "# hero" line names the hero's charset, and says when it has none
// (a game without a party leader's charset): then the hero is not drawn.
// Quick mode's lines for a map without a set-up of its own: wrapping along
// the axes its scroll type loops, the top-left tile unless it loops both ways.
TEST(QuickStart, WrapsAlongTheMapsLoopAxes) {
    // Scroll type 1 loops vertically, 2 horizontally and 3 both ways. Other values except 0, here
    // 7 and -1, count as both ways. The boundary line is missing where both axes loop, since a
    // floor that repeats in both directions has no outside to fill.
    const std::pair<int32_t, std::vector<std::string>> cases[] = {
        {0, {"@load_map_to_texture", "@set_boundary_texture 0, 0", "@init_mode7 true"}},
        {1, {"@load_map_to_texture", "@set_wrapping true, vertical", "@set_boundary_texture 0, 0", "@init_mode7 true"}},
        {2, {"@load_map_to_texture", "@set_wrapping true, horizontal", "@set_boundary_texture 0, 0", "@init_mode7 true"}},
        {3, {"@load_map_to_texture", "@set_wrapping true", "@init_mode7 true"}},
        {7, {"@load_map_to_texture", "@set_wrapping true", "@init_mode7 true"}},  // as any value but 0 did before
        {-1, {"@load_map_to_texture", "@set_wrapping true", "@init_mode7 true"}},
    };
    for (const auto& [scrollType, expected] : cases) {
        harness::GameMap map;
        map.scrollType = scrollType;
        std::string note;
        EXPECT_EQ(harness::quickStartLines(fs::path("."), map, {}, note), expected) << "scroll type " << scrollType;
    }
}

// Runs the four ways a hero can get his looks: the game's party leader, a charset given by hand,
// none at all, and a sprite set by a command. The hero line and the start warnings are checked
// together, as both must tell the same story.
TEST_F(Tune, TheHeroLineNamesTheCharset) {
    fs::copy(exampleGame(), folder / "noparty", fs::copy_options::recursive);
    // A database with nothing in it but the chipset entry. It names no party leader, so the hero
    // ends up without a charset, while the map still has a chipset to start with.
    standin::LcfDatabase db;
    db.chipsets[1] = {"Meadow", "Meadow"};
    testing_support::writeBytes(folder / "noparty" / "RPG_RT.ldb", standin::writeLcfDatabase(db));
    struct Case {
        fs::path game;
        std::string charset;                // --charset NAME 1, when not empty
        std::vector<std::string> sets;
        std::string heroLine;
        size_t warnings;
    };
    // In the last case the hero still has no charset but gets a sprite from @change_hero_sprite.
    // He is drawn after all, so both the remark in brackets and the warning must be gone.
    const Case cases[] = {
        {exampleGame(), "", {}, "# hero 20 22 facing down, charset Folk 0", 0},
        {exampleGame(), "Other", {}, "# hero 20 22 facing down, charset Other 1", 0},
        {folder / "noparty", "", {}, "# hero 20 22 facing down, no charset (the hero is not drawn)", 1},
        {folder / "noparty", "", {"@change_hero_sprite \"Picture/Obelisk.png\", 32, 64, 8", kSpriteLine},
         "# hero 20 22 facing down, no charset", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heroLine);
        freshProcess();
        tune::Tuner tuner;
        tune::Setup setup;
        setup.game = c.game;
        setup.map = 1;
        setup.heroX = 20;
        setup.heroY = 22;
        setup.heroCharset = c.charset;
        // An empty name leaves the choice to the game, which gives Folk 0. For a given name the
        // index is 1, so that the printed index can be seen to come from the setup and not from a
        // default.
        setup.heroCharsetIndex = c.charset.empty() ? 0 : 1;
        setup.sets = c.sets;
        std::string error;
        ASSERT_TRUE(tuner.start(setup, error)) << error;
        // Set by hand so that the expected text can say "down" whichever way the start leaves the
        // hero facing.
        standin::hero().record.direction = 2;
        EXPECT_EQ(tuner.lines().at(1), c.heroLine);
        ASSERT_EQ(tuner.startWarnings().size(), c.warnings);
        if (c.warnings > 0) {
            EXPECT_EQ(tuner.startWarnings()[0], "the hero has no charset (the game's party leader has none): it is not "
                                                "drawn; give --charset NAME INDEX");
        }
    }
}

// The upright choice is printed with the settings, ahead of the map's build
// that reads it, and only when something stands.
TEST_F(Tune, PrintedLinesHoldTheUprightChoice) {
    struct Case {
        std::vector<std::string> sets;
        std::vector<std::string> printed;  // the upright lines, in order
    };
    // In the second case the tiles come back sorted and without the duplicate, 61, 60, 61 as 60,
    // 61, while the terrains keep their given order of 4, 2 and are printed first. In the third, a
    // tile list of 0 clears the earlier choice, so nothing is printed.
    const Case cases[] = {
        {{}, {}},
        {{"@set_upright_tiles 61, 60, 61", "@set_upright_terrain 4, 2"},
         {"@set_upright_terrain 4, 2", "@set_upright_tiles 60, 61"}},
        {{"@set_upright_tiles 5", "@set_upright_tiles 0"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sets.empty() ? "none" : c.sets[0]);
        freshProcess();
        tune::Tuner tuner;
        tune::Setup setup;
        setup.game = exampleGame();
        setup.map = 1;
        setup.heroX = 20;
        setup.heroY = 22;
        setup.sets = c.sets;
        std::string error;
        ASSERT_TRUE(tuner.start(setup, error)) << error;
        const std::vector<std::string> lines = tuner.lines();
        std::vector<std::string> upright;
        // `load` keeps the place of the first map build and `last` that of the final upright line.
        // If `last` is the smaller, all upright lines stand ahead of the build.
        size_t load = SIZE_MAX, last = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].starts_with("@set_upright_")) {
                upright.push_back(lines[i]);
                last = i;
            }
            if (lines[i] == "@load_map_to_texture" && load == SIZE_MAX) load = i;
        }
        EXPECT_EQ(upright, c.printed);
        if (!upright.empty()) {
            EXPECT_LT(last, load);
        }
    }
    // Puts the global settings back to their defaults, so that no upright choice from the table
    // outlives this test.
    freshProcess();
}

// After a new game (F5) the view is gone; L and M build it again with all it
// had: the floor, the boundary tile, the panorama and the sprites, and the
// frame is the one before the reset.
TEST_F(Tune, ANewGameAndTheRebuildGiveBackTheWholeView) {
    freshProcess();
    tune::Tuner tuner;
    std::ostringstream printed;
    tuner.out = &printed;
    tune::Setup setup = busySetup(folder);
    // Later lines override earlier ones. busySetup turns the background off, so these two are
    // added at the end to turn it on and pick a panorama. Otherwise the panorama would read "none"
    // before and after, and its return would go untested.
    setup.sets.push_back("@usingBackground true");
    setup.sets.push_back("@set_background \"Panorama/Dusk.png\"");
    std::string error;
    ASSERT_TRUE(tuner.start(setup, error)) << error;
    // Held as an object of its own, so the draws that follow cannot change the frame it is
    // compared with.
    const harness::Frame before = tuner.draw();
    const auto seen = aspects(tuner);
    const std::vector<std::string> lines = tuner.lines();
    // The order matters: the reset has to come first, and the two rebuilding keys then work on an
    // empty view.
    for (const char* key : {"F5", "L", "M"}) ASSERT_TRUE(tuner.press(key, false)) << key;
    const harness::Frame after = tuner.draw();
    const auto now = aspects(tuner);
    for (const char* aspect : {"map texture", "boundary", "panorama", "sprites", "mode7", "background shown"})
        EXPECT_EQ(now.at(aspect), seen.at(aspect)) << aspect;
    // Equal lines cover the settings that the short list of aspects above does not name, and equal
    // pixels then cover what neither of them would show.
    EXPECT_EQ(tuner.lines(), lines);
    EXPECT_TRUE(after.pixels == before.pixels);
    // Twice in a row, and L without a reset, keep it too.
    for (const char* key : {"F5", "F5", "L", "M", "L"}) ASSERT_TRUE(tuner.press(key, false)) << key;
    EXPECT_EQ(tuner.lines(), lines);
    EXPECT_TRUE(tuner.draw().pixels == before.pixels);
}

// The printed lines, run as a scene from a fresh start, give the tuner's frame.
// "# hero X Y facing D, charset NAME INDEX" becomes the scene's hero statement.
harness::Frame sceneOfLines(const std::vector<std::string>& lines, const fs::path& game, const std::string& charset,
                            std::string& error) {
    // The scene names the game by its bare folder name. It is parsed under a path in the game's
    // parent folder, so that the name is found from there. The scene itself is passed as text and
    // not written to disk.
    std::string text = "game " + game.filename().string() + "\nmap 1\n";
    // The picture to draw when the printed lines do not choose one.
    int32_t picture = 1;
    for (const std::string& line : lines) {
        if (line.rfind("# hero ", 0) == 0) {
            // The prefix "# hero " is seven characters long. For "# hero 19 20 facing left,
            // charset Folk 0" the words read are 19, 20, "facing" and "left,". The comma is taken
            // off, and left becomes direction 3. The charset is not read from the line but passed
            // in by the caller, with index 0.
            std::istringstream words(line.substr(7));
            int x = 0, y = 0;
            std::string facing, dir;
            words >> x >> y >> facing >> dir;
            if (!dir.empty() && dir.back() == ',') dir.pop_back();
            const int d = dir == "up" ? 0 : dir == "right" ? 1 : dir == "down" ? 2 : 3;
            text += "hero " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(d) + " " + charset +
                    " 0\n";
        } else if (line[0] == '@') {
            text += line + "\n";
            // The number starts at position 22, right after the command word and its space. The
            // scene has to draw the picture the settings point at, or the view would not appear in
            // the frame.
            if (line.rfind("@set_mode7_picture_id ", 0) == 0) picture = std::stoi(line.substr(22));
        }
    }
    text += "draw " + std::to_string(picture) + "\n";
    harness::Scene scene;
    harness::RunResult result;
    // The text holds one draw statement, so one frame is expected. On failure the result is an
    // empty frame, which is why callers compare the pixel counts first and print the error with
    // them.
    if (!harness::parseSceneText(text, game.parent_path() / "lines.scene", scene, error) ||
        !harness::runScene(scene, result, error, false) || result.frames.size() != 1)
        return {};
    return result.frames[0];
}

TEST_F(Tune, PrintedLinesRebuildTheViewOverRandomKeys) {
    // Collects the keys of the whole key map except Escape and F12, so a key added to the map
    // later joins the random runs by itself.
    std::vector<std::string> keys;
    for (const tune::Binding& b : tune::keyMap()) {
        for (const char* k : b.keys)
            if (k != nullptr && std::string(k) != "Escape" && std::string(k) != "F12") keys.push_back(k);
    }
    // The seed is fixed, and the choices below use the generator's raw numbers with a remainder.
    // The standard defines those numbers exactly, so the same keys are pressed on each platform as
    // long as the key map stays the same.
    std::mt19937 random(14);
    for (int run = 0; run < 40; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        freshProcess();
        tune::Tuner tuner;
        std::ostringstream printed;
        tuner.out = &printed;
        tune::Setup setup = busySetup(folder);
        if (run % 2) {  // half from the defaults, near the map's corner so that what lies outside shows
            setup.sets = {kSpriteLine};
            setup.heroX = 2;
            setup.heroY = 3;
        }
        std::string error;
        ASSERT_TRUE(tuner.start(setup, error)) << error;
        std::string pressed;
        // One to 25 presses a run.
        const int presses = 1 + int(random() % 25);
        for (int i = 0; i < presses; ++i) {
            const std::string& key = keys[random() % keys.size()];
            const bool shift = random() % 3 == 0;
            pressed += (shift ? "Shift+" : "") + key + " ";
            tuner.press(key, shift);
            // Lets 0 to 11 frames pass between two presses, so that some keys arrive in the middle
            // of a walk, a glide or a fade and others directly after one another.
            for (int frames = int(random() % 12); frames > 0; --frames) {
                tuner.tick();
                tuner.draw();
            }
        }
        while (tuner.walking() || tuner.fadeFramesLeft() > 0) tuner.tick();
        // Drawn after any walk or fade has run out. The hero line gives whole tiles and the
        // printed lines hold no fade, so a frame from halfway through either could not be rebuilt
        // from them.
        const harness::Frame seen = tuner.draw();
        const std::vector<std::string> lines = tuner.lines();

        // The frame and the lines are already saved at this point. Wiping the plugin and the host
        // now makes sure that the second frame is built from the lines alone.
        freshProcess();
        const harness::Frame rebuilt = sceneOfLines(lines, exampleGame(), "Folk", error);
        ASSERT_EQ(rebuilt.pixels.size(), seen.pixels.size()) << error;
        // The message lists the keys in order, so that a failing run can be followed by hand.
        EXPECT_TRUE(rebuilt.pixels == seen.pixels) << "keys: " << pressed;
    }
}

// set_tile_animation is printed when it is on, and only then (the lines of
// a view without it stay as they were).
TEST_F(Tune, PrintsTileAnimationWhenOn) {
    for (const bool on : {false, true}) {
        freshProcess();
        tune::Tuner tuner;
        std::ostringstream printed;
        tuner.out = &printed;
        tune::Setup setup = busySetup(folder);
        if (on) setup.sets.push_back("@set_tile_animation true");
        std::string error;
        ASSERT_TRUE(tuner.start(setup, error)) << error;
        const std::vector<std::string> lines = tuner.lines();
        // Counted rather than searched for, so a line printed twice fails as well. The false form
        // must be missing in both rounds, since the lines of a view without animation may not
        // grow.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "@set_tile_animation true"), on ? 1 : 0) << on;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "@set_tile_animation false"), 0) << on;
    }
}

// The tuner starts as quick mode does, its W key turns wrapping on along the
// map's loop axes (both ways for a map that does not loop) and off, and the
// printed lines rebuild what it shows.
TEST_F(Tune, WrappingFollowsTheMapsLoopAxes) {
    using quillory::WrapAxes;
    struct Case {
        int32_t scrollType;
        bool startsWrapped;
        WrapAxes axes;  // of the start, and of W once off and on again
        const char* line;
        const char* headsUp;  // what the heads-up says of it, the whole line still fitting
    };
    // For scroll type 0 the view starts without wrapping, but its axes already read Both, which is
    // what the first press of W then uses. The heads-up shortens the single axes to "vert" and
    // "horiz", and each string runs to the end of its line so that a cut-off would show.
    const Case cases[] = {
        {0, false, WrapAxes::Both, "@set_wrapping true", "wrap on  bg on  mode7 on  pic 1"},
        {1, true, WrapAxes::Vertical, "@set_wrapping true, vertical", "wrap vert  bg on  mode7 on  pic 1"},
        {2, true, WrapAxes::Horizontal, "@set_wrapping true, horizontal", "wrap horiz  bg on  mode7 on  pic 1"},
        {3, true, WrapAxes::Both, "@set_wrapping true", "wrap on  bg on  mode7 on  pic 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("scroll type " + std::to_string(c.scrollType));
        const fs::path game = folder / ("loops" + std::to_string(c.scrollType));
        fs::copy(exampleGame(), game, fs::copy_options::recursive);
        // Takes the commands out of the map's events, so that the map has no set-up of its own and
        // the quick mode's lines decide the wrapping.
        ASSERT_TRUE(testing_support::dropEventCommands(game / "Map0001.lmu"));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(standin::readFile((game / "Map0001.lmu").string(), bytes));
        standin::LcfMap map;
        std::string error;
        ASSERT_TRUE(standin::readLcfMap(bytes, map, error)) << error;
        map.scrollType = c.scrollType;
        testing_support::writeBytes(game / "Map0001.lmu", standin::writeLcfMap(map));

        freshProcess();
        tune::Tuner tuner;
        std::ostringstream printed;
        tuner.out = &printed;
        tune::Setup setup;
        setup.game = game;
        setup.map = 1;
        setup.heroX = 1;  // near the corner, so that what lies outside the map shows
        setup.heroY = 2;
        setup.heroCharset = "Folk";
        ASSERT_TRUE(tuner.start(setup, error)) << error;
        // A reference to the live settings, so the checks after the key presses see the new values
        // without reading them again.
        const quillory::ViewSettings& v = quillory::readout::settings();
        EXPECT_EQ(v.wrapping, c.startsWrapped);
        EXPECT_EQ(v.wrapAxes, c.axes);
        // A view that starts wrapped is switched off and on again with two presses, the other is
        // switched on with one. Both paths end with wrapping on, so the checks below hold for the
        // whole table.
        for (int press = 0; press < (c.startsWrapped ? 2 : 1); ++press) ASSERT_TRUE(tuner.press("W", false));
        EXPECT_TRUE(v.wrapping);
        EXPECT_EQ(v.wrapAxes, c.axes);
        const std::vector<std::string> lines = tuner.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end());
        const std::vector<std::string> headsUp = tuner.headsUp();
        // Fatal because the next line reads the second heads-up line.
        ASSERT_GT(headsUp.size(), 1u);
        EXPECT_NE(headsUp[1].find(c.headsUp), std::string::npos) << headsUp[1];
        const harness::Frame seen = tuner.draw();

        freshProcess();
        const harness::Frame rebuilt = sceneOfLines(lines, game, "Folk", error);
        ASSERT_EQ(rebuilt.pixels.size(), seen.pixels.size()) << error;
        EXPECT_TRUE(rebuilt.pixels == seen.pixels);
    }
}

// A glides the angle to the next quarter turn over 30 drawn frames; pressed
// again while it runs, on to the quarter after the one it glides to.
TEST_F(Tune, GlideKeyTurnsAQuarterOverThirtyDrawnFrames) {
    freshProcess();
    tune::Tuner tuner;
    std::ostringstream printed;
    tuner.out = &printed;
    std::string error;
    ASSERT_TRUE(tuner.start(busySetup(folder), error)) << error;
    // Starts away from a quarter turn, so that the first glide has to stop at 270, only 70 degrees
    // on, instead of adding a full 90.
    tuner.send("@rotate_to 200");
    tuner.draw();
    EXPECT_TRUE(tuner.press("A", false));
    std::vector<float> angles;
    // The comma operator draws first and reads the angle afterwards, so each entry is the angle
    // after that frame.
    for (int frame = 0; frame < 30; ++frame) angles.push_back((tuner.draw(), quillory::readout::settings().angle));
    EXPECT_EQ(angles.back(), 270.0f);
    EXPECT_TRUE(std::is_sorted(angles.begin(), angles.end()));
    EXPECT_GT(angles.front(), 200.0f);
    // Index 28 is the 29th frame. It must still be short of 270, so the glide may not arrive
    // before its 30th frame.
    EXPECT_LT(angles[28], 270.0f);
    EXPECT_FALSE(quillory::readout::glide(quillory::GlideSetting::Angle).running);
    // Twice: the second glide goes on from the first one's target, the short way round through 0.
    EXPECT_TRUE(tuner.press("A", false));
    // One frame into the glide from 270 to 0, the next press moves the target on to 90. Were the
    // target taken from the current angle, which is still before 0, the glide would end at 0.
    tuner.draw();
    EXPECT_TRUE(tuner.press("A", false));
    for (int frame = 0; frame < 30; ++frame) tuner.draw();
    EXPECT_EQ(quillory::readout::settings().angle, 90.0f);
}

// F fades the screen out and back in, a step a frame, as a transfer does:
// the view fades with it, all black at the fade's middle, and is itself
// again at its end.
TEST_F(Tune, FadeKeyFadesTheViewOutAndIn) {
    freshProcess();
    tune::Tuner tuner;
    std::ostringstream printed;
    tuner.out = &printed;
    std::string error;
    ASSERT_TRUE(tuner.start(busySetup(folder), error)) << error;
    const std::vector<uint16_t> before = tuner.draw().pixels;
    // The start frame must have something in it, or the black frame in the middle of the fade
    // would prove nothing.
    ASSERT_NE(before, std::vector<uint16_t>(before.size(), 0));
    EXPECT_TRUE(tuner.press("F", false));
    std::vector<int32_t> levels;
    std::vector<bool> black;
    // The limit of 100 frames keeps a fade that never ends from hanging the test. The length check
    // below then fails instead.
    while (tuner.fadeFramesLeft() > 0 && levels.size() < 100) {
        tuner.tick();
        const std::vector<uint16_t>& frame = tuner.draw().pixels;
        levels.push_back(standin::state().brightness);
        black.push_back(frame == std::vector<uint16_t>(frame.size(), 0));
    }
    ASSERT_EQ(levels.size(), 30u);
    // min_element gives the first of several equal minimums. Index 14 is the 15th of the 30
    // frames. The brightness must not rise before it and must not fall after it, ending at 100.
    const auto darkest = std::min_element(levels.begin(), levels.end()) - levels.begin();
    EXPECT_EQ(darkest, 14);
    EXPECT_EQ(levels[size_t(darkest)], 0);
    EXPECT_TRUE(std::is_sorted(levels.begin(), levels.begin() + darkest, std::greater<>()));
    EXPECT_TRUE(std::is_sorted(levels.begin() + darkest, levels.end()));
    EXPECT_EQ(levels.back(), 100);
    // One black frame in the whole fade, and it must be the darkest one: a view that went black
    // too early or stayed black for a second frame would fail.
    EXPECT_EQ(std::count(black.begin(), black.end(), true), 1);
    EXPECT_TRUE(black[size_t(darkest)]);
    EXPECT_EQ(tuner.draw().pixels, before);
}

TEST_F(Tune, ScriptsNameTheirLineOrComeOutInFrameOrder) {
    struct Case {
        const char* text;
        const char* error;  // empty: reads
    };
    // The first script is out of order on purpose. Sorted by frame it reads shot, Shift+q, print,
    // Up, quit, and the two steps of frame 1 keep the order they have in the file. The comment
    // line makes no step. In the third case the reported line is 2, so lines are counted from 1.
    const Case cases[] = {
        {"# walk\n3 Up\n1 shot a.png\n1 Shift+q\n2 print\n9 quit\n", ""},
        {"0 Up\n", "s.txt:1: a step starts with its frame number"},
        {"1 Up\nx Up\n", "s.txt:2: a step starts with its frame number"},
        {"1\n", "s.txt:1: expected FRAME KEY"},
        {"1 shot\n", "s.txt:1: shot needs a file"},
        {"1 print now\n", "s.txt:1: nothing may follow print"},
        {"1 Ctrl+Q\n", "s.txt:1: \"Ctrl+Q\" is not a key of the key map"},
        {"1 Q E\n", "s.txt:1: one key a line"},
    };
    for (const Case& c : cases) {
        std::vector<tune::ScriptStep> steps;
        std::string error;
        const bool read = tune::parseScript(c.text, "dir/s.txt", steps, error);
        if (c.error[0] == '\0') {
            ASSERT_TRUE(read) << error;
            ASSERT_EQ(steps.size(), 5u);
            EXPECT_EQ(steps[0].kind, tune::ScriptStep::Shot);
            // The file is taken relative to the script's folder, not to the folder the program
            // runs in.
            EXPECT_EQ(steps[0].file, fs::path("dir/a.png"));
            // The key keeps the case it was written in. Shift is split off into its own flag.
            EXPECT_EQ(steps[1].key, "q");
            EXPECT_TRUE(steps[1].shift);
            EXPECT_EQ(steps[2].kind, tune::ScriptStep::Print);
            EXPECT_EQ(steps[3].key, "Up");
            EXPECT_EQ(steps[4].kind, tune::ScriptStep::Quit);
        } else {
            EXPECT_FALSE(read) << c.text;
            // The script is given as dir/s.txt, so each reason must begin with that path and the
            // line number.
            EXPECT_EQ(error.rfind(std::string("dir/") + c.error, 0), 0u) << c.text << " gave: " << error;
        }
    }
}

TEST(TuneFont, EveryPrintableCharacterHasItsOwnGlyph) {
    std::map<std::vector<uint8_t>, char> seen;
    // Runs over the 95 characters from space to '~'. '~' is 126, so the counter stops at 127 and
    // still fits a signed char.
    for (char c = ' '; c <= '~'; ++c) {
        std::vector<uint8_t> rows;
        for (int r = 0; r < tune::kGlyphHeight; ++r) rows.push_back(tune::glyphRow(c, r));
        EXPECT_TRUE(c == ' ' || rows != std::vector<uint8_t>(size_t(tune::kGlyphHeight), 0)) << c;
        // emplace does not replace an entry, so when two characters share their rows `fresh` is
        // false and `at` points to the earlier one, which the message names.
        const auto [at, fresh] = seen.emplace(rows, c);
        EXPECT_TRUE(fresh) << c << " looks like " << at->second;
    }
    // A character without a glyph of its own is drawn as a question mark.
    EXPECT_EQ(tune::glyphRow('\x7f', 0), tune::glyphRow('?', 0));
    // Text past the canvas is dropped.
    tune::Canvas canvas(8, 8);
    // The text starts inside the 8 by 8 canvas and runs over its edge. A pixel written past the
    // edge would land in the next row or outside the vector.
    tune::drawText(canvas, 4, 4, "WWW", 0xFFFFFF);
    tune::drawText(canvas, -20, -20, "WWW", 0xFFFFFF);
    // Index 4 * 8 + 4 is the pixel at (4, 4), where the first W begins. It shows that the part
    // inside the canvas is still drawn and the text is not dropped as a whole.
    EXPECT_EQ(canvas.pixels[4 * 8 + 4], 0xFFFFFFu);
}

// The printed lines can rebuild a frame exactly only if no digit that matters is lost. Each number
// is therefore printed, read back by the parser that reads comments, and compared as a float.
TEST(TuneNumbers, PrintedNumbersReadBackAsTheSameFloat) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> any(-1e6f, 1e6f);
    for (int i = 0; i < 20000; ++i) {
        // The first ten values are multiples of 0.1, which a float cannot hold exactly apart from
        // 0 and 0.5. The rest are spread over plus and minus a million.
        const float value = i < 10 ? float(i) * 0.1f : any(random);
        const std::string text = tune::formatNumber(value);
        const ParsedComment parsed = standin::parseComment("@set_z_value " + text);
        ASSERT_EQ(parsed.parameters[0].kind, 0) << text;
        EXPECT_EQ(float(parsed.parameters[0].number), value) << text;
    }
    EXPECT_EQ(tune::formatNumber(90.0f), "90");
    // The shortest text that reads back right is wanted: the float nearest to 0.1 must not appear
    // as 0.100000001.
    EXPECT_EQ(tune::formatNumber(0.1f), "0.1");
}

// ---------------------------------------------------------------- the tool

struct ToolRun {
    // `status` is what pclose returns, or -1 if the command could not be started. On POSIX systems
    // that is a wait status and not the plain exit code, so the tests compare it with 0 and
    // nothing else.
    int status;
    std::string out, err;
};

// The tools run with SDL's offscreen driver: no display.
ToolRun run(const std::string& command, const fs::path& errFile) {
    ToolRun r{-1, {}, {}};
#ifdef _WIN32
    _putenv_s("SDL_VIDEODRIVER", "offscreen");
#else
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
    // The pipe carries standard output alone, so error output goes to a file. The command passes
    // through the shell, so callers must quote arguments with spaces or quotes in them.
    FILE* pipe = ::popen((command + " 2>" + errFile.string()).c_str(), "r");
    if (pipe == nullptr) return r;
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.out.append(buffer, got);
    // Called after the loop has emptied the pipe, since a tool with much to print would otherwise
    // block. It waits for the tool to end, so the error file is complete when it is read below.
    r.status = ::pclose(pipe);
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

using testing_support::quoted;

// Fixture for the tests that run the built programs. Without the tool they are skipped, not
// failed, so a build without SDL still passes.
class TuneTool : public Tune {
protected:
    void SetUp() override {
        Tune::SetUp();
        if (std::string(QUILLORY_TUNE).empty()) GTEST_SKIP() << "quillory-tune is not built (no SDL2)";
    }
};

TEST_F(TuneTool, SameSettingsAsThePreviewerGiveTheSameFrameBytes) {
    struct Case {
        fs::path game;
        int map;
        int x, y;
        std::vector<std::string> sets;
        std::string options = "";  // for both tools
    };
    // The example game with its chipset and charset in an RTP folder, as BMP and XYZ.
    const fs::path rtpGame = folder / "rtp-game", rtp = folder / "rtp";
    fs::copy(exampleGame(), rtpGame, fs::copy_options::recursive);
    // Converts the chipset to BMP and the charset to XYZ, both from the game's own PNG files, so
    // the picture data stays the same and only format and folder differ.
    for (const auto& [from, extension] : {std::pair{"ChipSet/Meadow", ".bmp"}, {"CharSet/Folk", ".xyz"}}) {
        standin::IndexedPng image;
        std::string error;
        ASSERT_TRUE(standin::readIndexedPng((rtpGame / (std::string(from) + ".png")).string(), image, error)) << error;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(std::string(extension) == ".bmp" ? standin::encodeIndexedBmp(image, bytes)
                                                     : standin::encodeXyz(image, bytes));
        testing_support::writeBytes(rtp / (std::string(from) + extension), bytes);
        // With the originals gone from the game, the two graphics can come from the RTP folder
        // alone.
        fs::remove(rtpGame / (std::string(from) + ".png"));
    }
    std::vector<Case> cases = {
        {exampleGame(), 1, 20, 22, {}},
        {rtpGame, 1, 20, 22, {"@rotate_to 200", kSpriteLine}, " --rtp " + quoted(rtp.string())},
        {exampleGame(), 1, 20, 22, {"@rotate_to 200", "@set_horizon 60, 25", "@set_z_value 70", kSpriteLine}},
        {exampleGame(), 1, 3, 4, {"@set_wrapping true", "@usingBackground false", "@rotate_to 225"}},
        {exampleGame(), 1, 0, 0, {"@set_texture_scale 130", "@set_rotational_offset 40", "@set_boundary_texture 9, 8"}},
    };
    const fs::path real = QUILLORY_TEST_GAME;
    // Joins in only where that game is present, so the number of cases can differ from one machine
    // to another.
    if (fs::exists(real / "Map0047.lmu")) cases.push_back({real, 47, 10, 12, {"@rotate_to 255.5"}});
    int number = 0;
    for (const Case& c : cases) {
        const fs::path dir = folder / ("case" + std::to_string(++number));
        SCOPED_TRACE(dir.string());
        std::string sets;
        for (const std::string& s : c.sets) sets += " --set " + quoted(s);
        const std::string where = quoted(c.game.string()) + " --map " + std::to_string(c.map) + " --hero " +
                                  std::to_string(c.x) + " " + std::to_string(c.y) + sets + c.options;
        // The error file lies beside the case's folder and not in it, because that folder does not
        // exist until it is made further down.
        const ToolRun preview = run(std::string(QUILLORY_PREVIEW) + " " + where + " --orbit 1 --out " +
                                        (dir / "preview").string(), dir.string() + ".preview-err");
        ASSERT_EQ(preview.status, 0) << preview.err;
        fs::create_directories(dir);
        // Both pictures are asked for on frame 1, the state the previewer renders as its first
        // frame. Their names are relative, so they land in the script's folder. The run uses scale
        // 1, so that a window pixel is a screen pixel.
        std::ofstream(dir / "script.txt") << "1 shot tune.png\n1 window window.png\n1 quit\n";
        const ToolRun tune = run(std::string(QUILLORY_TUNE) + " " + where + " --scale 1 --script " +
                                     (dir / "script.txt").string(), dir.string() + ".tune-err");
        ASSERT_EQ(tune.status, 0) << tune.err;
        if (!c.options.empty()) {  // the RTP's graphics were found and drawn, not left out alike
            EXPECT_EQ(preview.err.find("cannot load"), std::string::npos) << preview.err;
            EXPECT_EQ(tune.err.find("cannot load"), std::string::npos) << tune.err;
        }
        // Compares the PNG files themselves, so the size, the palette and the encoding must agree
        // along with the picture.
        EXPECT_EQ(bytesOf(dir / "tune.png"), bytesOf(dir / "preview" / "frame-0001.png"));
        // What the window shows: the same pixels above its heads-up lines.
        uint32_t width = 0, previewWidth = 0;
        const std::vector<uint8_t> window = testing_support::pngRgb(dir / "window.png", &width);
        const std::vector<uint8_t> frame = testing_support::pngRgb(dir / "preview" / "frame-0001.png", &previewWidth);
        ASSERT_EQ(width, uint32_t(tune::kWindowWidth));
        ASSERT_EQ(window.size(), size_t(tune::kWindowWidth) * tune::kWindowHeight * 3);
        ASSERT_EQ(frame.size(), size_t(kScreenWidth) * kScreenHeight * 3);
        // Matches the frame against the first bytes of the window, which works because the
        // heads-up lines lie below the picture and both images have rows of the same width. The
        // size checks above make sure of the lengths.
        EXPECT_TRUE(std::equal(frame.begin(), frame.end(), window.begin()));
    }
}

TEST_F(TuneTool, PrintedLinesInASceneRenderTheShotByteForByte) {
    const fs::path game = exampleGame();
    // The hero starts at 20, 22, goes up twice and left once, and so ends at 19, 20 facing left.
    // The steps lie about 20 frames apart so that each is finished before the next. The last three
    // lines share frame 90 and run in the order written, so the shot and the printed lines
    // describe the same view.
    std::ofstream(folder / "walk.txt") << "# a walk, a turn, a lower camera, the boundary under the hero\n"
                                          "1 Up\n20 Up\n40 Left\n60 Shift+Q\n60 Q\n61 Z\n62 Shift+T\n63 O\n"
                                          "64 N\n65 W\n66 J\n67 Shift+V\n90 shot tune.png\n90 print\n90 quit\n";
    const ToolRun tune = run(std::string(QUILLORY_TUNE) + " " + quoted(game.string()) +
                                 " --map 1 --hero 20 22 --charset Folk 0 --set " + quoted(kSpriteLine) +
                                 " --script " + (folder / "walk.txt").string(), folder / "tune-err");
    ASSERT_EQ(tune.status, 0) << tune.err;
    EXPECT_NE(tune.out.find("# hero 19 20 facing left, charset Folk 0\n"), std::string::npos) << tune.out;
    EXPECT_NE(tune.out.find("@set_boundary_texture 19, 20\n"), std::string::npos) << tune.out;
    EXPECT_NE(tune.out.find("@set_horizon 49, 25\n"), std::string::npos) << tune.out;

    std::ostringstream scene;
    // Written out by hand from the hero line checked above, with 3 for left. The loop below
    // therefore needs to copy just the lines that begin with '@'.
    scene << "game " << game.filename().string() << "\nmap 1\nhero 19 20 3 Folk 0\n";
    std::istringstream lines(tune.out);
    std::string line;
    while (std::getline(lines, line))
        if (line[0] == '@') scene << line << '\n';
    scene << "draw\n";
    // Lies beside the game and not in it, since the scene names the game by its bare folder name.
    // The stream closes at the end of the statement, before the previewer reads the file.
    std::ofstream(game.parent_path() / "printed.scene") << scene.str();
    const ToolRun preview = run(std::string(QUILLORY_PREVIEW) + " " + (game.parent_path() / "printed.scene").string() +
                                    " --out " + (folder / "preview").string(), folder / "preview-err");
    ASSERT_EQ(preview.status, 0) << preview.err;
    EXPECT_EQ(bytesOf(folder / "tune.png"), bytesOf(folder / "preview" / "frame-0001.png"));
}

TEST_F(TuneTool, RunsInFoldersNamedWithLettersOutsideAscii) {
    // The game, the script and the shot in folders named "Spiel ä" and "ゲーム".
    const fs::path place =
        folder / standin::pathOf("Spiel \xc3\xa4") / standin::pathOf("\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0");
    const fs::path game = place / "game";
    // Has to come before the copy: a recursive copy makes the target folder itself but not the
    // folders above it.
    fs::create_directories(place);
    fs::copy(exampleGame(), game, fs::copy_options::recursive);
    // The script holds the name as UTF-8 bytes, so reading a file name from a script is tested
    // along with the paths on the command line.
    std::ofstream(place / "script.txt") << "1 shot Bild-\xc3\xa4.png\n1 quit\n";
    const std::string where = quoted(standin::textOf(game)) + " --map 1 --hero 20 22";
    const ToolRun preview = run(std::string(QUILLORY_PREVIEW) + " " + where + " --orbit 1 --out " +
                                    quoted(standin::textOf(place / "preview")), folder / "preview-err");
    ASSERT_EQ(preview.status, 0) << preview.err;
    const ToolRun tune = run(std::string(QUILLORY_TUNE) + " " + where + " --scale 1 --script " +
                                 quoted(standin::textOf(place / "script.txt")), folder / "tune-err");
    ASSERT_EQ(tune.status, 0) << tune.err;
    EXPECT_EQ(bytesOf(place / standin::pathOf("Bild-\xc3\xa4.png")), bytesOf(place / "preview" / "frame-0001.png"));
}

// Covers the map, the database, the graphics and the script itself, and two shots that share a
// name. "map0001.lmu" and "A.png" differ from the existing names in case alone and must be refused
// too, as some file systems treat such names as one file.
TEST_F(TuneTool, AShotNeverReplacesAFileItReadsOrAnotherShot) {
    const fs::path game = folder / "game";
    fs::copy(exampleGame(), game, fs::copy_options::recursive);
    const std::string in = game.string() + "/";
    const struct {
        std::string script;
        std::string says;
    } cases[] = {
        {"1 shot game/ChipSet/Meadow.png\n", "s.txt:1: shot " + in + "ChipSet/Meadow.png would replace " + in +
                                                 "ChipSet/Meadow.png, which the run reads"},
        {"1 window game/map0001.lmu\n", "s.txt:1: window " + in + "map0001.lmu would replace " + in + "Map0001.lmu"},
        {"1 shot game/RPG_RT.ldb\n", "would replace " + in + "RPG_RT.ldb"},
        {"1 shot game/Panorama/Dusk.png\n", "would replace " + in + "Panorama/Dusk.png"},
        {"1 shot game/CharSet/Folk.png\n", "would replace " + in + "CharSet/Folk.png"},
        {"1 shot s.txt\n", "would replace " + (folder / "s.txt").string()},
        {"1 shot a.png\n2 window A.png\n", "s.txt:2: window " + (folder / "A.png").string() + " and " +
                                               (folder / "s.txt").string() + ":1: shot " +
                                               (folder / "a.png").string() + " are one file"},
    };
    // The bytes of each file in the game before the runs, compared again after the last one. A
    // refusal that came too late would show here even with the right message.
    std::map<fs::path, std::string> before;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(game))
        if (e.is_regular_file()) before[e.path()] = bytesOf(e.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::ofstream(folder / "s.txt") << c.script;
        const ToolRun r = run(std::string(QUILLORY_TUNE) + " " + quoted(game.string()) + " --map 1 --script " +
                                  (folder / "s.txt").string(), folder / "err");
        EXPECT_NE(r.status, 0);
        // Both sides are brought to '/', because on Windows the message and the expected text may
        // mix the two separators.
        EXPECT_NE(slashes(r.err).find(slashes(c.says)), std::string::npos) << r.err;
        // In the last case a.png is asked for on frame 1 and the clash follows on frame 2. That
        // the file is missing shows that the whole script is checked before its first step runs.
        EXPECT_FALSE(fs::exists(folder / "a.png"));
    }
    for (const auto& [path, bytes] : before) EXPECT_EQ(bytesOf(path), bytes) << path;
}

TEST_F(TuneTool, BadArgumentsAndScriptsFailWithAReason) {
    std::ofstream(folder / "bad.txt") << "1 Up\n2 Hop\n";
    const std::string game = quoted(exampleGame().string());
    const struct {
        std::string arguments;
        const char* says;
    } cases[] = {
        {game, "--map ID is needed"},
        {game + " --map 1 --set rotate_to", "--set needs a comment line"},
        {game + " --map 9", "no map file for map 9"},
        {game + " --map 1 --script " + (folder / "bad.txt").string(), "bad.txt:2: \"Hop\" is not a key"},
        {(folder / "nothing").string() + " --map 1", "no game folder given"},
        {quoted((exampleGame() / "Map0001.lmu").string()) + " --map 1", "Map0001.lmu is a map file: a game folder is expected"},
        {game + " --map 1 --set " + quoted("@set_horizon 50 25"), "--set 1: @set_horizon 50 25: parameter 1 (ROW)"},
    };
    // The exit status and the reason are checked separately: a script calling the tool needs the
    // first, its user the second.
    for (const auto& c : cases) {
        const ToolRun r = run(std::string(QUILLORY_TUNE) + " " + c.arguments, folder / "err");
        EXPECT_NE(r.status, 0) << c.arguments;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.arguments << " gave: " << r.err;
    }
}

}  // namespace
