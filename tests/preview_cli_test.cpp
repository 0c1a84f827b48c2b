// quillory-preview as a designer runs it: every failure with its exit status
// and message (and no block of lines to paste), quick mode from the game's
// database, the outputs of long runs, sweeps and animations.
#include <gif_lib.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#endif
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <map>

#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "support/world.h"
#include "harness/harness.h"

namespace {

namespace fs = std::filesystem;

// Paths with '/' for '\\': Windows joins a folder and a name with either.
std::string slashes(std::string text) {
    // Works on its own copy, so the caller's string keeps its separators. Where a test compares
    // through this, both the output and the expected text have to pass through it; changing one
    // side alone would leave the two unequal on Windows.
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}
using testing_support::runProgram;
using testing_support::ToolRun;

// Gives each test its own freshly made example game in `game`, since many tests add scenes to it,
// overwrite its graphics or replace its database. The previewer runs as a separate program, so the
// tests judge it by its exit status, its printed text and the files it leaves.
class PreviewCli : public testing_support::PluginTest {
protected:
    fs::path game;
    // The base class's set-up runs first because the game's path is built on `folder`. The example
    // maker must end with status 0: a fatal assertion here makes GoogleTest skip the test's body,
    // so no test goes on against a half-made game.
    void SetUp() override {
        PluginTest::SetUp();
        game = folder / "game";
        ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + game.string() + " 2>/dev/null").c_str()), 0);
    }
    // The arguments are one command-line text, so a value with blanks or commas has to bring its
    // own quotes, as the `--set` and `--sweep` arguments below do.
    ToolRun preview(const std::string& arguments) { return runProgram(QUILLORY_PREVIEW, arguments); }
    // Binary mode keeps the bytes as given, which the CRLF scene and the rewritten database rely
    // on: text mode on Windows would turn each \n into \r\n. The stream is a temporary, so the
    // file is closed at the end of the statement, before a program is started on it.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string g() const { return game.string(); }
    // Names a path beside the game folder and creates nothing there. With no name given it is the
    // folder "out" that most tests hand to `--out`.
    std::string out(const char* name = "out") const { return (folder / name).string(); }
};

// The start of the heading above the lines to paste. A failing run must not contain it; the quick
// mode test looks for it together with what follows, ", for an event script:".
constexpr const char* kPasteBlock = "# comment lines of the rendered view";

TEST_F(PreviewCli, FailuresSayWhatIsWrongAndGiveNoPasteBlock) {
    write(folder / "two.scene", "map_size 20 15\nhero 1\nflip 2\n@init_mode7 true\nrepeat x\ndraw\nend\n");
    write(folder / "nogame.scene", "game nowhere\nmap 1\ndraw\n");
    // A sound scene but for one thing: without `@load_map_to_texture` no map texture is painted,
    // so there is nothing for `--texture` to save.
    write(folder / "notexture.scene", "game game\nmap 1\ndraw\n");
    // An ordinary file that a row below gives to `--out`, where a folder cannot be made.
    write(folder / "afile", "x");
    // The chipset is spoiled in a copy of the game, as the other rows need the paletted one in the
    // original.
    fs::copy(game, folder / "rgb", fs::copy_options::recursive);
    std::string error;
    // The picture has the right size, 480 x 256 at 3 bytes a pixel, or 368640 bytes. Its kind is
    // then all that is wrong with it, and the run must complain of the missing palette and not of
    // the size.
    ASSERT_TRUE(standin::writeRgbPng((folder / "rgb" / "ChipSet" / "Meadow.png").string(), 480, 256,
                                     std::vector<uint8_t>(480 * 256 * 3, 90), error));
    // The status must match exactly, while the message may stand anywhere in the output, so a row
    // can give just the stretch that matters to it.
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    // Starts with a blank so that it can be put straight after the other arguments of a row.
    const std::string o = " --out " + out();
    // Several rows sit just past a limit. The map is 40 tiles wide, so x runs from 0 to 39 and a
    // hero at 40 is the first one outside; a sweep over 1..100 asks for 100 cells where 64 fit. In
    // "50 25" the comma is missing, so it is one parameter whose digits run together to 5025.
    const Case cases[] = {
        {g() + " --set \"@set_horizen 50, 25\"" + o, 1,
         "--set 1: @set_horizen 50, 25: unknown word; did you mean set_horizon?"},
        {g() + " --set \"@set_horizon 50 25\"" + o, 1, "\"50 25\" reads as one number, 5025"},
        {g() + " --set \"@init_mode7 on\"" + o, 1, "\"on\" is a text and reads false"},
        {g() + " --set \"@set_wrapping enabled\"" + o, 1, "\"enabled\" is a text and reads false"},
        {g() + " --set " + testing_support::quoted("@usingBackground \"1\"") + o, 1, "\"1\" is a text and reads false"},
        {g() + " --map 9 --hero 1 1" + o, 1, "no map 9 in " + g() + "; its maps are 1, 2 (--list-maps shows them)"},
        {g() + " --hero 40 3" + o, 1, "the hero at 40, 3 is outside map 1, which is 40 x 30 tiles (x 0 to 39, y 0 to 29)"},
        {(folder / "rgb").string() + o, 1, "the chipset of map 1 is not a 256-colour (paletted) PNG"},
        {(folder / "missing").string() + o, 1, "no game folder or scene file at " + (folder / "missing").string()},
        {"--list-maps " + (folder / "missing").string(), 1, "no game folder or scene file at"},
        {(folder / "nogame.scene").string() + o, 1, "nogame.scene:1: no game folder at"},
        {(folder / "two.scene").string() + o, 1, "two.scene:2: expected hero X Y"},
        {(folder / "two.scene").string() + o, 1, "two.scene:3: unknown statement \"flip\""},
        {(folder / "two.scene").string() + o, 1, "two.scene:5: N must be a whole number"},
        {g() + " --sweep \"@set_horizon 30..90 step 0\"" + o, 1, "step needs a number above 0"},
        {g() + " --sweep \"@set_horizon 1..100\"" + o, 1, "at most 64 fit the contact sheet"},
        {(folder / "two.scene").string() + " --sweep \"@set_horizon 1..3\"" + o, 2, "are for quick mode"},
        {g() + " --out " + (folder / "afile").string(), 1, "cannot create the output folder"},
        {g() + o + " --trace " + (folder / "nowhere" / "t.txt").string(), 1, "--trace " +
                                                                               (folder / "nowhere" / "t.txt").string() +
                                                                               ": no folder"},
        {g() + o + " --gif " + out(), 1, "is a folder"},
        {(folder / "notexture.scene").string() + o + " --texture " + (folder / "t.png").string(), 1,
         "the scene paints no map texture"},
        {g() + " --every 0" + o, 2, "--every needs"},
        {g(), 2, "--out DIR is needed"},
        // The game's own files where a game folder or a scene is expected.
        {(game / "Map0001.lmu").string() + o, 1,
         (game / "Map0001.lmu").string() + " is a map file: a game folder or a scene file is expected; give the "
         "folder that holds it, " + g()},
        {(game / "RPG_RT.ldb").string() + o, 1, "RPG_RT.ldb is the game's database: a game folder or a scene file is expected"},
        {(game / "RPG_RT.lmt").string() + o, 1, "RPG_RT.lmt is the game's map tree: a game folder or a scene file"},
        {(game / "ChipSet" / "Meadow.png").string() + o, 1, "Meadow.png is not a text file: a game folder or a scene file is expected"},
        {"--list-maps " + (game / "Map0001.lmu").string(), 1, "Map0001.lmu is a map file: a game folder is expected"},
        {(game / "Map0001.lmu").string() + " --map 1" + o, 1, "Map0001.lmu is a map file: a game folder or a scene"},
    };
    // The rows are copied into a vector so that the row for POSIX shells can be added; the array
    // itself cannot grow.
    std::vector<Case> all(std::begin(cases), std::end(cases));
#ifndef _WIN32
    // A line break inside an argument: the POSIX shell passes it, Windows' cmd cannot.
    all.push_back({g() + " --set \"$(printf '@set_horizon 50, 25\\n@init_mode7 false')\"" + o, 2, "holds a line break"});
#endif
    // Three things must hold for each row at once: the right status, the right words and no block
    // to paste. A designer who pastes from a failed run would put a faulty set-up into the game.
    for (const Case& c : all) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = preview(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(kPasteBlock), std::string::npos) << run.output;
    }
    // The failures that are found before drawing leave no frame behind.
    EXPECT_FALSE(fs::exists(folder / "out" / "frame-0001.png"));
    // One row asks for this file, with the scene that paints no texture; its refusal must not
    // leave an empty or partial picture behind.
    EXPECT_FALSE(fs::exists(folder / "t.png"));
    // A run that succeeds, as a contrast to the table. `rfind` with position 0 can match at the
    // very start alone, so the program's name has to be the first thing printed.
    const ToolRun version = preview("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("quillory-preview ", 0), 0u) << version.output;
}

// Every file of the game folder, with its bytes.
std::map<fs::path, std::vector<uint8_t>> filesOf(const fs::path& root) {
    // The map is keyed by path and holds the contents, so comparing two of them finds an added
    // file, a lost file and a changed byte alike. Indexing makes the entry before the file is
    // read, so each regular file has a key, even an empty one.
    std::map<fs::path, std::vector<uint8_t>> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file()) standin::readFile(e.path().string(), files[e.path()]);
    return files;
}

// Two kinds of clash are tried: an output that would land on a file the run reads, and an output
// that would land on another output. Both must be refused before drawing, because after the first
// write the input would already be gone.
TEST_F(PreviewCli, NoOutputReplacesAnInputOrAnotherOutput) {
    // The scene reads the map, chipset, charset, panorama and sprite, so each of these is an input
    // to protect. The sprite is written in lower case on purpose, while the file on disk is
    // Picture/Obelisk.png. Its loop draws four frames, which makes frame-0002 and frame-0003 names
    // that the run itself will write.
    write(game / "a.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@set_background \"Panorama/Sky.png\"\n"
                            "@add_sprite obelisk, \"picture/obelisk.png\", 32, 64, 8, 1, 5\n@init_mode7 true\n"
                            "repeat 4\ndraw\nend\n");
    // A graphic named like the previewer's own files, in the folder given to --out.
    write(game / "b.scene", "map 1\n@load_map_to_texture\n@set_background \"contact.png\"\n@init_mode7 true\ndraw\n");
    // With `--out` set to the game folder, the contact sheet would be written over this picture,
    // which b.scene uses as its background.
    fs::copy_file(game / "Panorama" / "Sky.png", game / "contact.png");
    const std::string scene = (game / "a.scene").string(), o = " --out " + out();
    const std::string in = game.string() + "/";
    struct Case {
        std::string arguments;
        std::string message;
    };
    // Some rows spell an input in other letter case, such as MEADOW.png or rpg_rt.LMT. The message
    // must still name the file as it is spelled on disk, which shows that the names are compared
    // without regard to case. Quick mode has rows of its own, since there the inputs come from the
    // game and not from a scene.
    std::vector<Case> cases = {
        {scene + o + " --texture " + in + "ChipSet/Meadow.png",
         "--texture " + in + "ChipSet/Meadow.png would replace " + in + "ChipSet/Meadow.png, which the run reads"},
        {scene + o + " --texture " + in + "ChipSet/MEADOW.png", "would replace " + in + "ChipSet/Meadow.png"},
        {scene + o + " --gif " + in + "Map0001.lmu", "--gif " + in + "Map0001.lmu would replace " + in + "Map0001.lmu"},
        {scene + o + " --trace " + scene, "--trace " + scene + " would replace " + scene + ", which the run reads"},
        {scene + o + " --trace " + in + "RPG_RT.ldb", "would replace " + in + "RPG_RT.ldb"},
        {scene + o + " --gif " + in + "rpg_rt.LMT", "would replace " + in + "RPG_RT.lmt"},
        {scene + o + " --trace " + in + "Panorama/sky.png", "would replace " + in + "Panorama/Sky.png"},
        {scene + o + " --gif " + in + "Picture/Obelisk.png", "would replace " + in + "Picture/Obelisk.png"},
        {scene + o + " --texture " + in + "CharSet/Folk.png", "would replace " + in + "CharSet/Folk.png"},
        {g() + o + " --texture " + in + "ChipSet/Meadow.png", "would replace " + in + "ChipSet/Meadow.png"},
        {g() + o + " --trace " + in + "Panorama/Sky.png", "would replace " + in + "Panorama/Sky.png"},
        {scene + o + " --trace " + out() + "/contact.png",
         "--trace " + out() + "/contact.png would replace a file of --out " + out()},
        {scene + o + " --gif " + out() + "/frame-0003.png", "--gif " + out() + "/frame-0003.png would replace a file"},
        {scene + o + " --raw --texture " + out() + "/Frame-0002.rgb565", "would replace a file of --out"},
        {scene + o + " --trace " + out("t.txt") + " --gif " + out("t.txt"),
         "--gif " + out("t.txt") + " and --trace " + out("t.txt") + " are one file"},
        {(game / "b.scene").string() + " --out " + g(),
         "--out " + g() + " holds " + in + "contact.png, which the run reads"},
    };
#ifndef _WIN32
    // Through links: a link to the chipset, and a folder linked to the panoramas.
    fs::create_symlink(game / "ChipSet" / "Meadow.png", folder / "link.png");
    // Here the link is a folder on the way to the file: skies/Sky.png shares no folder name with
    // Panorama/Sky.png, so comparing the written paths would miss that they are one file.
    fs::create_directory_symlink(game / "Panorama", folder / "skies");
    cases.push_back({scene + o + " --texture " + out("link.png"), "would replace " + in + "ChipSet/Meadow.png"});
    cases.push_back({scene + o + " --gif " + out("skies") + "/Sky.png", "would replace " + in + "Panorama/Sky.png"});
    cases.push_back({scene + o + " --trace " + out("t.txt") + " --gif " + out("t-link.txt"), "are one file"});
    // The row above holds nothing but path texts, so the file and its link may be made after it,
    // as long as both exist before the loop runs the previewer.
    write(folder / "t.txt", "");
    fs::create_symlink(folder / "t.txt", folder / "t-link.txt");
#endif
    // Taken after the scenes and the copied picture are in place, so that the comparison after the
    // loop sees nothing but what the previewer did.
    const auto before = filesOf(game);
    // The runs share one output folder and one game folder, so a frame drawn by one refused run
    // would also show up in the checks of those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = preview(c.arguments);
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(slashes(run.output).find(slashes(c.message)), std::string::npos) << run.output;
        EXPECT_EQ(run.output.rfind("quillory-preview: ", 0), 0u) << run.output;
        EXPECT_FALSE(fs::exists(folder / "out" / "frame-0001.png"));  // refused before anything is drawn
        EXPECT_FALSE(fs::exists(game / "frame-0001.png"));
    }
    // One comparison after the whole table is enough: a change made by any of the runs would still
    // be there.
    EXPECT_EQ(filesOf(game), before);
    // Outputs apart from the inputs and from each other run.
    const ToolRun fine = preview(scene + o + " --trace " + out("t2.txt") + " --gif " + out("a.gif") + " --texture " +
                                 out("texture.png"));
    // The counterpart of the refusals: the same scene with three extra outputs that clash with
    // nothing has to succeed, or the check would be refusing too much.
    EXPECT_EQ(fine.status, 0) << fine.output;
}

TEST_F(PreviewCli, AWriteErrorNamesTheFileAndLeavesNoPart) {
    // The second of four frames is made to fail while two threads are at work, so another frame
    // may be half written at that moment. Its part has to go as well, not just that of the frame
    // that failed.
    const fs::path outFolder = folder / "out";
    fs::create_directories(outFolder / "frame-0002.png");  // a folder where the frame must go
    const ToolRun run = preview(g() + " --orbit 4 --out " + outFolder.string() + " --threads 2");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + (outFolder / "frame-0002.png").string()), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(kPasteBlock), std::string::npos);
    // Looks at the whole folder and not just at frame 2, as a part may belong to whichever frame
    // the other thread was writing.
    for (const fs::directory_entry& e : fs::directory_iterator(outFolder))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
}

TEST_F(PreviewCli, AnOutputFolderThatCannotBeMadeNamesItsOwnReason) {
    write(folder / "afile", "x");
    // The reason is the text expected after the path and a colon. It is taken from the standard
    // error codes rather than written out here, so it follows the wording of the system the test
    // runs on. An empty reason matches whatever stands after the colon.
    struct Case {
        fs::path out;
        std::string reason;
    };
#ifdef _WIN32
    // Windows words its own reason: any but success.
    std::vector<Case> cases = {{folder / "afile" / "sub", ""}};
#else
    std::vector<Case> cases = {
        {folder / "afile" / "sub", std::make_error_code(std::errc::not_a_directory).message()},
    };
#endif
#ifndef _WIN32
    // A link to nowhere: making the folder fails as the name exists; a later check would say it does not.
    fs::create_symlink(folder / "gone" / "away", folder / "dangling");
    cases.push_back({folder / "dangling", std::make_error_code(std::errc::file_exists).message()});
    if (::geteuid() != 0) {  // a folder of mode 555 (root may write there anyway)
        fs::create_directory(folder / "locked");
        // The owner may list and enter the folder but not add to it, so making "out" inside fails
        // for want of permission while the parent itself does exist.
        fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({folder / "locked" / "out", std::make_error_code(std::errc::permission_denied).message()});
    }
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.string());
        const ToolRun run = preview(g() + " --out " + c.out.string());
        EXPECT_EQ(run.status, 1) << run.output;
        // Path and reason are looked for as one piece, so the right reason given for another path
        // does not pass.
        EXPECT_NE(run.output.find("cannot create the output folder " + c.out.string() + ": " + c.reason),
                  std::string::npos)
            << run.output;
        // A default error code's message is the system's word for success. It would appear here if
        // the real error had been lost, for example overwritten by a later call that went well,
        // before the message was put together.
        EXPECT_EQ(run.output.find(std::error_code().message()), std::string::npos) << run.output;
    }
    std::error_code ignored;
    // Gives the owner full rights again, so that no folder made by this test stays locked. The
    // error is ignored because "locked" does not exist on Windows or when the test runs as root.
    fs::permissions(folder / "locked", fs::perms::owner_all, ignored);
}

TEST_F(PreviewCli, ARunClearsItsOwnEarlierFramesAndNothingElse) {
    // Draws 20 frames. The first run, with `--raw`, leaves two files for each and a contact sheet;
    // the second keeps fewer frames and no raw screens, so most of the earlier files would be
    // stale if they stayed.
    write(game / "turn.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@init_mode7 true\n"
                               "repeat 20\n@rotate_right_by 9\ndraw\nend\n");
    const ToolRun first = preview((game / "turn.scene").string() + " --out " + out() + " --raw");
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(fs::exists(folder / "out" / "frame-0020.rgb565"));
    // Files the previewer does not name stay; a part left by a killed run goes.
    const char* kept[] = {"notes.txt", "frame-1.png", "frame-0002.png.txt", "frame-00x1.png", "Contact.jpg"};
    // Each name misses the previewer's pattern in one way: another name altogether, too few
    // digits, an extra ending, a letter among the digits, or another file type. A loose match
    // would delete a designer's own file.
    for (const char* name : kept) write(folder / "out" / name, "mine");
    // A folder that has the name of a frame. It is not a file of an earlier run, so it must stay
    // with its content and must not be counted.
    fs::create_directories(folder / "out" / "frame-0099.png" / "inside");
    write(folder / "out" / "frame-0007.png.part", "cut");
    // Removed in spite of its capitals: on a system that tells letter case apart it is a file of
    // its own, and it is part of the count below.
    write(folder / "out" / "FRAME-0030.PNG", "old");
    // Of 20 drawn frames, 1 in 8 are kept: the 1st, 9th and 17th, each under its own number.
    const ToolRun second = preview((game / "turn.scene").string() + " --out " + out() + " --every 8");
    ASSERT_EQ(second.status, 0) << second.output;
    // The count is 20 PNGs, 20 raw screens and one contact sheet from the first run, or 41, and
    // the two planted files frame-0007.png.part and FRAME-0030.PNG, or 43.
    EXPECT_NE(second.output.find("removed 43 files of an earlier run from " + out()), std::string::npos)
        << second.output;
    std::set<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(folder / "out")) names.insert(e.path().filename().string());
    std::set<std::string> expected = {"frame-0001.png", "frame-0009.png", "frame-0017.png", "contact.png",
                                      "frame-0099.png"};
    expected.insert(std::begin(kept), std::end(kept));
    // Comparing whole sets catches both mistakes at once, an old frame left over and a file
    // removed that should have stayed.
    EXPECT_EQ(names, expected);
}

#ifndef _WIN32
// Ctrl-C (SIGINT) or SIGTERM in the middle of a long run: the frames written
// stay whole, the trace's, the animation's and any frame's part are removed,
// and the previewer says how many frames it wrote.
TEST_F(PreviewCli, AnInterruptedRunLeavesNoPartAndCountsItsFrames) {
    // A million frames, so that the run is still busy when the signal arrives, however fast the
    // machine is.
    write(game / "long.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@init_mode7 true\n"
                               "repeat 1000000\n@rotate_right_by 1\ndraw\nend\n");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        // The output folder carries the signal's number, so frames of the SIGINT round cannot
        // satisfy the wait or the counts of the SIGTERM round.
        const fs::path o = folder / ("out" + std::to_string(signal)), err = folder / "err.txt";
        // With `exec` the shell is replaced by the previewer, which keeps the process id. Without
        // it the signal would go to the shell, and the status read below would be the shell's too.
        const std::string command = "exec " + std::string(QUILLORY_PREVIEW) + " " + (game / "long.scene").string() +
                                    " --out " + o.string() + " --raw --threads 3 --trace " + (o / "t.txt").string() +
                                    " --gif " + (folder / "a.gif").string() + " 2>" + err.string();
        // An earlier run's trace and animation go: none is left to pass for this run's.
        fs::create_directories(o);
        write(o / "t.txt", "earlier");
        write(folder / "a.gif", "earlier");
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Some frames first (a run that never gets there fails the wait below, not a clock).
        while (!fs::exists(o / "frame-0005.png")) {
            // With WNOHANG the call returns 0 while the child is running. If the previewer has
            // ended it returns the process id instead, so the test fails here and does not wait
            // forever for a frame that will not come.
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the previewer ended before its fifth frame";
            ::usleep(2000);
        }
        ASSERT_EQ(::kill(pid, signal), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The previewer has to end by its own exit after cleaning up; a process killed by the
        // signal would fail this. The status follows the shells' custom, 128 plus the signal's
        // number: 130 for SIGINT and 143 for SIGTERM.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        // Read after the child has ended, so the text is complete.
        std::ifstream in(err);
        const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t pngs = 0, raws = 0;
        for (const fs::directory_entry& e : fs::directory_iterator(o)) {
            EXPECT_NE(e.path().extension(), ".part") << e.path();
            // Adds 1 when the extension matches and 0 otherwise.
            pngs += e.path().extension() == ".png";
            raws += e.path().extension() == ".rgb565";
        }
        EXPECT_GE(pngs, 5u);
        EXPECT_EQ(raws, pngs);  // each frame whole: its PNG and its raw screen
        // The number in the message has to be the number of PNGs found in the folder, so a frame
        // that was started but given up must not be counted.
        EXPECT_NE(said.find("quillory-preview: interrupted: " + std::to_string(pngs) + " frames written in " +
                            o.string() + "; no trace or animation written"),
                  std::string::npos)
            << said;
        // The plain names hold the texts planted before the run, and the .part names are where
        // unfinished output would be. None of the four may be left.
        for (const fs::path& gone : {o / "t.txt", o / "t.txt.part", folder / "a.gif", folder / "a.gif.part"})
            EXPECT_FALSE(fs::exists(gone)) << gone;
    }
}
#endif

// A paletted PNG of any size claimed in its header, with a few bytes of image data.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Writes one PNG chunk: the data's length as four bytes, highest first, then the type and
    // data, then their checksum. The checksum covers the type and data but not the length, so
    // these are first joined in `body`. A wrong checksum would make a reader reject the file for
    // another reason than its size.
    auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
        const uint32_t n = uint32_t(data.size());
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(n >> shift));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        const uLong crc = crc32(0, body.data(), uInt(body.size()));
        for (int shift = 24; shift >= 0; shift -= 8) png.push_back(uint8_t(crc >> shift));
    };
    std::vector<uint8_t> header;
    for (const uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(uint8_t(v >> shift));
    // Eight bits a pixel and colour type 3, a palette, followed by the standard compression and
    // filter methods and no interlacing.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    chunk("IHDR", header);
    chunk("PLTE", {0, 0, 0, 255, 255, 255});
    // 64 bytes of pixels, whatever size the header claims. An 8000 x 8000 picture would need over
    // 64 million, so the tests can claim huge sizes with a tiny file.
    std::vector<uint8_t> raw(64, 0), packed(128);
    uLongf packedSize = uLongf(packed.size());
    compress(packed.data(), &packedSize, raw.data(), uLong(raw.size()));
    // `compress` has set packedSize to the length it really used; cutting the buffer to it keeps
    // the unused rest out of the chunk.
    packed.resize(packedSize);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
}

TEST_F(PreviewCli, GraphicsBeyondTheCapsAreRefusedBeforeTheirPixels) {
    struct Case {
        uint32_t width, height;
        bool refused;
    };
    // Values on both sides of the two limits. 8000 x 8000 is exactly 64000000 pixels and passes,
    // while 8001 x 8000 is 64008000 and does not. A picture of 32768 x 1 has few pixels but is
    // refused for its side, where 32767 x 2 is allowed.
    const Case cases[] = {
        {16384, 16384, true}, {8001, 8000, true}, {32768, 1, true}, {1, 40000, true},
        {8000, 8000, false},  {32767, 2, false}, {1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const fs::path file = folder / "claim.png";
        testing_support::writeBytes(file, pngClaiming(c.width, c.height));
        standin::IndexedPng png;
        std::string error;
        // The result is not looked at, because a size within the limits may still fail later for
        // its missing pixels. What counts is whether the error is the one about the size.
        standin::readIndexedPng(file.string(), png, error);
        const std::string capped = "the image is " + std::to_string(c.width) + " x " + std::to_string(c.height) +
                                   " pixels, larger than a graphic can be (at most 32767 pixels a side and 64000000 "
                                   "pixels, 8000 x 8000): " + file.string();
        // Holds in both directions: a refused size must give exactly this text, and an allowed one
        // must not give it.
        EXPECT_EQ(error == capped, c.refused) << error;
    }
    // In the previewer: the panorama is not loaded, and it says why.
    testing_support::writeBytes(game / "Panorama" / "Huge.png", pngClaiming(16384, 16384));
    // The oversized picture is just the background here, so the run goes on without it and ends
    // with status 0, and the reason appears in the output.
    write(game / "huge.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@set_background \"Panorama/Huge.png\"\n"
                               "@init_mode7 true\ndraw\n");
    const ToolRun run = preview((game / "huge.scene").string() + " --out " + out());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("cannot load image \"Panorama/Huge.png\": the image is 16384 x 16384 pixels, larger "
                              "than a graphic can be"),
              std::string::npos)
        << run.output;
}

// A chipset of another size than the runtime's 480 x 256 paints a black
// floor: the previewer and the lint say so, once each, and still run.
TEST_F(PreviewCli, AChipsetOfAnotherSizeIsNamed) {
    // A valid paletted picture of a single pixel. It has the right kind, so its size is all there
    // is to warn about.
    standin::IndexedPng tiny;
    tiny.width = tiny.height = 1;
    tiny.pixels = {1};
    std::string error;
    ASSERT_TRUE(standin::writeIndexedPng((game / "ChipSet" / "Meadow.png").string(), tiny, error)) << error;
    write(game / "tiny.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@init_mode7 true\ndraw\n");
    const std::string warning = "warning: the chipset of map 1 is 1 x 1 pixels; a chipset is 480 x 256 (30 x 16 tiles "
                                "of 16 x 16), and the floor is black where a tile lies outside it";
    // The lint's wording names the file where quick mode names the map. The previewer uses this
    // wording too when it runs a scene, as the second row below expects.
    const std::string lintWarning = "warning: the chipset ChipSet/Meadow.png is 1 x 1 pixels; a chipset is 480 x 256";
    // `times`: how often "the chipset" is said, once for each map that uses it.
    struct Case {
        std::string program, arguments, says;
        int times;
    };
    const Case cases[] = {
        {QUILLORY_PREVIEW, g() + " --orbit 1 --out " + out(), game.string() + "/ChipSet/Meadow.png: " + warning, 1},
        {QUILLORY_PREVIEW, (game / "tiny.scene").string() + " --out " + out(),
         (game / "tiny.scene").string() + ":1: map 1: " + lintWarning, 1},
        {QUILLORY_LINT, g(), "Map0001.lmu: " + lintWarning, 2},  // both of the example's maps use it
        {QUILLORY_LINT, (game / "tiny.scene").string(), (game / "tiny.scene").string() + ":1: map 1: " + lintWarning, 1},
    };
    // Status 0 is expected in all four rows, because an odd size is a warning and does not stop
    // either program.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = runProgram(c.program, c.arguments);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(slashes(run.output).find(slashes(c.says)), std::string::npos) << run.output;
        int times = 0;
        // Searches on from one place past the last find. The warning goes on with "a chipset is",
        // which does not match "the chipset", so a single warning counts as one.
        for (size_t at = run.output.find("the chipset"); at != std::string::npos;
             at = run.output.find("the chipset", at + 1))
            ++times;
        EXPECT_EQ(times, c.times) << run.output;
    }
}

TEST_F(PreviewCli, QuickModeShowsTheGameAsItStarts) {
    // The example game starts from its map's own set-up, the first villager's page.
    const ToolRun own = preview(g() + " --orbit 1 --out " + out("own"));
    // Without a successful run the texts below mean nothing, so the test stops here.
    ASSERT_EQ(own.status, 0) << own.output;
    EXPECT_NE(own.output.find("the view starts from the map's own set-up, in event 1 \"EV1\" page 1"),
              std::string::npos)
        << own.output;
    EXPECT_NE(own.output.find(std::string(kPasteBlock) +
                              ", for an event script:\n@set_mode7_picture_id 1\n@load_map_to_texture\n"
                              "@set_boundary_texture 9, 8\n@set_background \"Panorama/Sky.png\"\n"
                              "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5\n@init_mode7 true\n"),
              std::string::npos)
        << own.output;

    // Without event comments, quick mode picks the set-up: the same map
    // written again without its events' commands.
    ASSERT_TRUE(testing_support::dropEventCommands(game / "Map0001.lmu"));

    const fs::path trace = folder / "trace.txt";
    const ToolRun run = preview(g() + " --orbit 1 --out " + out() + " --trace " + trace.string());
    ASSERT_EQ(run.status, 0) << run.output;
    // The event commands are gone, so the run must not claim to have found a set-up in them. The
    // block to paste then shows quick mode's own choice: boundary 0, 0, the map's panorama and no
    // sprite.
    EXPECT_EQ(run.output.find("own set-up"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("quillory-preview: 1 frame in " + out() + ", contact sheet"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(std::string(kPasteBlock) +
                              ", for an event script:\n@load_map_to_texture\n@set_boundary_texture 0, 0\n"
                              "@set_background \"Panorama/Sky.png\"\n@init_mode7 true\n"),
              std::string::npos)
        << run.output;
    // The party leader (charset Folk, index 0) at the start position, facing down
    // and standing (the middle column): the hero stands where the default view puts the focus.
    std::string line, all;
    {
        std::ifstream in(trace);  // closed before the next run replaces the file (Windows refuses an open one)
        while (std::getline(in, line)) all += line + "\n";
    }
    // A charset cell is 24 x 32 pixels. The source starts at 24, 64: one cell in, which is the
    // middle column, and two rows down, which is the row facing down.
    EXPECT_NE(all.find("frame=1 dst=146,170,28,38 src=24,64,24,32 image=CharSet/Folk.png\n"), std::string::npos) << all;
    // --hero chooses the place, the facing and the charset.
    const ToolRun chosen = preview(g() + " --hero 10 10 1 Folk 2 --orbit 1 --out " + out("o2") + " --trace " +
                                   trace.string());
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    std::ifstream again(trace);
    all.clear();
    while (std::getline(again, line)) all += line + "\n";
    // A figure is three cells wide, 72 pixels, so figure 2 starts at x 144 and its middle column
    // at 168; direction 1 is the row at y 32. The place on the screen is the same as before
    // although the hero stands elsewhere on the map, as the view follows the hero.
    EXPECT_NE(all.find("dst=146,170,28,38 src=168,32,24,32 image=CharSet/Folk.png\n"), std::string::npos) << all;
    // --list-maps.
    const ToolRun maps = preview("--list-maps " + g());
    EXPECT_EQ(maps.status, 0);
    EXPECT_NE(maps.output.find("   1  Meadow                          40 x 30   Meadow           Sky              none\n"),
              std::string::npos)
        << maps.output;
    EXPECT_NE(maps.output.find("start: map 1 at 20, 22\n"), std::string::npos) << maps.output;
    // A party leader without a charset: the hero is not drawn, and that is said.
    EXPECT_EQ(run.output.find("the hero has no charset"), std::string::npos) << run.output;
    // A database with a chipset and no party member's charset. Chipset 1 has to stay, as the map
    // is still drawn with it.
    standin::LcfDatabase db;
    db.chipsets[1] = {"Meadow", "Meadow"};
    const std::vector<uint8_t> database = standin::writeLcfDatabase(db);
    // The string is built from both ends of the vector, so zero bytes in the database do not cut
    // it short.
    write(game / "RPG_RT.ldb", std::string(database.begin(), database.end()));
    const ToolRun bare = preview(g() + " --orbit 1 --out " + out("o3"));
    ASSERT_EQ(bare.status, 0) << bare.output;
    EXPECT_NE(bare.output.find("quillory-preview: the hero has no charset (the game's party leader has none): it is "
                               "not drawn; give --hero X Y DIR CHARSET INDEX\n"),
              std::string::npos)
        << bare.output;
    // The hero line gives a place and no charset. In a scene the notice is a warning tied to that
    // line, number 2, and the frame is still drawn.
    write(game / "bare.scene", "map 1\nhero 20 22\n@load_map_to_texture\n@init_mode7 true\ndraw\n");
    const ToolRun scene = preview((game / "bare.scene").string() + " --out " + out("o4"));
    ASSERT_EQ(scene.status, 0) << scene.output;
    EXPECT_NE(scene.output.find("bare.scene:2: hero 20 22: warning: the hero has no charset, so it is not drawn"),
              std::string::npos)
        << scene.output;
}

TEST_F(PreviewCli, ScenesWithBomAndCrlfRun) {
    write(game / "crlf.scene",
          "\xEF\xBB\xBF# a scene saved by a Windows editor\r\nmap 1\r\nhero 20 22 0 Folk 0\r\n@load_map_to_texture\r\n"
          "@init_mode7 true\r\ndraw\r\n");
    const ToolRun run = preview((game / "crlf.scene").string() + " --out " + out());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("crlf.scene:"), std::string::npos) << run.output;  // nothing to say about it
    EXPECT_TRUE(fs::exists(folder / "out" / "frame-0001.png"));
    EXPECT_NE(run.output.find("1 frame in"), std::string::npos) << run.output;
}

TEST_F(PreviewCli, ScenesRunAsWrittenAndSayWhatTheGameWouldReadOtherwise) {
    // The same two mistakes stop a run when they come through `--set`. In a scene they are
    // reported with their line numbers, 5 and 6, and the frame is drawn all the same.
    write(game / "odd.scene", "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@init_mode7 true\n"
                              "@set_horizen 80, 25\n@set_horizon 50 25\ndraw\n");
    const ToolRun run = preview((game / "odd.scene").string() + " --out " + out());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("odd.scene:5: @set_horizen 80, 25: unknown word; did you mean set_horizon?"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("odd.scene:6: @set_horizon 50 25: parameter 1 (ROW) \"50 25\" reads as one number"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(folder / "out" / "frame-0001.png"));
}

TEST_F(PreviewCli, LongRunsKeepEveryNthFrameInOrderOnAnyNumberOfThreads) {
    write(game / "long.scene",
          "map 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n@init_mode7 true\nrepeat 40\n@rotate_right_by 9\ndraw\nend\n");
    // The run on one thread is the yardstick: its frames are compared below with those of four
    // threads, and with those kept by `--every`.
    const ToolRun one = preview((game / "long.scene").string() + " --out " + out("one") + " --threads 1");
    const ToolRun four = preview((game / "long.scene").string() + " --out " + out("four") + " --threads 4 --gif " +
                                 (folder / "a.gif").string());
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(four.status, 0) << four.output;
    // `frameName` counts from 0 while the files count from 1, so 0 to 39 covers frame-0001 to
    // frame-0040. Comparing the files' bytes finds both a frame drawn differently and two frames
    // swapped between threads.
    for (int i = 0; i < 40; ++i) {
        const std::string name = harness::frameName(size_t(i), "png");
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(standin::readFile(out("one") + "/" + name, a)) << name;
        ASSERT_TRUE(standin::readFile(out("four") + "/" + name, b)) << name;
        EXPECT_EQ(a, b) << name;
    }
    // The animation has every frame, in order: its first frame is the first PNG's picture.
    int code = 0;
    GifFileType* gif = DGifOpenFileName((folder / "a.gif").string().c_str(), &code);
    ASSERT_NE(gif, nullptr);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK);
    EXPECT_EQ(gif->ImageCount, 40);
    standin::IndexedPng unused;
    png_image png{};
    // libpng wants the structure zeroed and its version set before the first call. The format is
    // set after the header is read, and asks for three bytes a pixel whatever the file holds.
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (out("one") + "/frame-0001.png").c_str()));
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
    const SavedImage& first = gif->SavedImages[0];
    // A GIF frame may bring its own palette; where it has none, the one for the whole file
    // applies.
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
    size_t same = 0;
    // Compares all 320 x 240 or 76800 pixels by colour and not by palette index, since the two
    // files may order their colours differently.
    for (size_t i = 0; i < 320 * 240; ++i) {
        const GifColorType c = map->Colors[first.RasterBits[i]];
        same += c.Red == rgb[3 * i] && c.Green == rgb[3 * i + 1] && c.Blue == rgb[3 * i + 2];
    }
    EXPECT_EQ(same, size_t(320 * 240));  // few colours: kept exactly
    DGifCloseFile(gif, &code);

    // Of 40 drawn frames, 1 in 15 are the 1st, 16th and 31st. They keep the numbers of their drawn
    // frames, so frame-0016 here has to equal frame-0016 of the full run.
    const ToolRun every = preview((game / "long.scene").string() + " --out " + out("every") + " --every 15");
    ASSERT_EQ(every.status, 0) << every.output;
    EXPECT_NE(every.output.find("3 frames in " + out("every") + " (1 in 15 of 40 drawn frames)"), std::string::npos)
        << every.output;
    for (const char* name : {"frame-0001.png", "frame-0016.png", "frame-0031.png", "contact.png"})
        EXPECT_TRUE(fs::exists(folder / "every" / name)) << name;
    EXPECT_FALSE(fs::exists(folder / "every" / "frame-0002.png"));
    std::vector<uint8_t> a, b;
    ASSERT_TRUE(standin::readFile(out("every") + "/frame-0016.png", a));
    ASSERT_TRUE(standin::readFile(out("one") + "/frame-0016.png", b));
    EXPECT_EQ(a, b);
}

TEST_F(PreviewCli, SweepRendersOneLabelledFramePerValue) {
    // The range gives 30, 60 and 90, so three frames; the 25 after it stays the same in each.
    const ToolRun run = preview(g() + " --sweep \"@set_horizon 30..90 step 30, 25\" --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 frames in"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# and one of the swept lines: @set_horizon 30..90 step 30, 25"), std::string::npos);
    std::vector<uint8_t> frames[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(standin::readFile(out() + "/" + harness::frameName(size_t(i), "png"), frames[i]));
    // Neighbouring frames must differ, or the swept value would not have reached the drawing.
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    // Each cell carries its value: white glyphs on a black box at the cell's corner.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (out() + "/contact.png").c_str()));
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> sheet(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, sheet.data(), 0, nullptr));
    const size_t width = png.width;
    // Packs red and green into one number, so one comparison checks both: white is 255 + 256 * 255
    // and black is 0.
    auto pixel = [&](size_t x, size_t y) { return sheet[(y * width + x) * 3] + 256 * sheet[(y * width + x) * 3 + 1]; };
    // "30": the 3's top row is 5 pixels wide at scale 2, from x = 4 + 2.
    for (size_t x = 6; x < 16; ++x) EXPECT_EQ(pixel(x, 6), 255 + 256 * 255) << x;
    // Inside the label's box but before its first glyph, which starts at 6, 6, so it shows the
    // black margin.
    EXPECT_EQ(pixel(5, 5), 0);
    // The second cell's label is "60", whose top row has a gap where "30" has none.
    EXPECT_EQ(pixel(4 + 324 + 2, 6), 0);
}

// A swept line that leaves parameters out gives them their current values:
// the last --set line of the word, else the command's default. The frames are
// those of the line written out in full.
TEST_F(PreviewCli, SweepGivesTheParametersItLeavesOutTheirCurrentValues) {
    // `short_` leaves the last parameter out and `full` writes it. The underscore is there because
    // `short` is a C++ keyword.
    struct Case {
        std::string sets, short_, full, note;
    };
    const Case cases[] = {
        {"", "@set_horizon 30..90 step 30", "@set_horizon 30..90 step 30, 25", "OFFSET keeps its current value, 25"},
        {" --set \"@set_horizon 60, 40\"", "@set_horizon 30..90 step 30", "@set_horizon 30..90 step 30, 40",
         "OFFSET keeps its current value, 40"},
    };
    // Both forms run with the same `--set` lines, so the left-out parameter is the one difference
    // between them. The second row sets 40 first, which shows that an earlier line wins over the
    // default of 25.
    for (const Case& c : cases) {
        const ToolRun a = preview(g() + c.sets + " --sweep \"" + c.short_ + "\" --out " + out("short"));
        const ToolRun b = preview(g() + c.sets + " --sweep \"" + c.full + "\" --out " + out("full"));
        ASSERT_EQ(a.status, 0) << a.output;
        ASSERT_EQ(b.status, 0) << b.output;
        EXPECT_NE(a.output.find(c.note), std::string::npos) << a.output;
        // The line offered for pasting is the full one even when the short one was given, so it
        // does not depend on values set elsewhere.
        EXPECT_NE(a.output.find("# and one of the swept lines: " + c.full), std::string::npos) << a.output;
        for (int i = 0; i < 3; ++i) {
            const std::string name = harness::frameName(size_t(i), "png");
            std::vector<uint8_t> x, y;
            ASSERT_TRUE(standin::readFile(out("short") + "/" + name, x)) << name;
            ASSERT_TRUE(standin::readFile(out("full") + "/" + name, y)) << name;
            EXPECT_EQ(x, y) << c.short_ << c.sets << " " << name;
        }
    }
}

// Every file the preview writes gets the permissions of any new file (0666
// less the umask): the animation as the PNGs, the trace and the texture.
TEST_F(PreviewCli, EveryOutputFileHasThePermissionsOfANewFile) {
    const ToolRun run = preview(g() + " --orbit 2 --out " + out() + " --gif " + out() + "/a.gif --trace " + out() +
                                "/trace.txt --texture " + out() + "/texture.png");
    ASSERT_EQ(run.status, 0) << run.output;
    // A file made by the test itself in the same folder is the measure. The previewer inherits the
    // test's umask, so the two must agree and the test need not know the umask.
    std::ofstream(folder / "out" / "plain") << "x";
    const fs::perms plain = fs::status(folder / "out" / "plain").permissions();
    for (const char* name : {"a.gif", "frame-0001.png", "contact.png", "trace.txt", "texture.png"})
        EXPECT_EQ(fs::status(folder / "out" / name).permissions(), plain) << name;
}

// A scene whose game folder is "." names the files it cannot load by tidy
// paths: the game folder, then the file, without "./" between.
TEST_F(PreviewCli, MessagesNameFilesByTidyPaths) {
    // With the panorama gone the previewer has to name the file it looked for, which is how the
    // joined path comes into the output.
    fs::remove(game / "Panorama" / "Sky.png");
    write(game / "tidy.scene", "game .\nmap 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n"
                               "@set_background \"Panorama/Sky.png\"\n@init_mode7 true\ndraw\n");
    const ToolRun run = preview((game / "tidy.scene").string() + " --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("file not found: " + standin::joinPath(g(), "Panorama/Sky.png")), std::string::npos)
        << run.output;
    // Searched for in the whole output, so that other messages are covered too; the next check
    // does the same for Windows' separator.
    EXPECT_EQ(run.output.find("/./"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\\./"), std::string::npos) << run.output;
}

}  // namespace
