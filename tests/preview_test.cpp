// quillory-preview end to end, its scene reader, and the chunk reader on
// real and broken files (the real game folder is used when it is present).

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "host/game_data.h"
#include "maptexture/maptexture.h"
#include "plugin/exports.h"
#include "core/state.h"
#include "plugin/readout.h"
#include "standin/encoding.h"
#include "standin/lcf.h"
#include "support/example_scene.h"
#include "support/fixture.h"
#include "support/picture.h"
#include "support/tool.h"
#include "support/world.h"
#include "tools/preview/preview.h"

using testing_support::PluginTest;

namespace {

namespace fs = std::filesystem;

using testing_support::ToolRun;

ToolRun runTool(const std::string& arguments) { return testing_support::runProgram(QUILLORY_PREVIEW, arguments); }

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream(path) << text;
}

class Preview : public PluginTest {};

// A frame written with --raw: 320 x 240 little-endian RGB565, row 0 first.
std::vector<uint16_t> rawFrame(const fs::path& path) {
    std::ifstream raw(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    std::vector<uint16_t> screen(bytes.size() / 2);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = uint16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return screen;
}

using testing_support::pngRgb;

bool rowsAre(const std::vector<uint16_t>& screen, int from, int to, uint16_t colour) {
    for (size_t i = size_t(from) * 320; i < size_t(to) * 320; ++i)
        if (screen[i] != colour) return false;
    return true;
}

TEST_F(Preview, SceneRunsEndToEndThroughTheTool) {
    ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + (folder / "game").string() + " 2>/dev/null").c_str()), 0);
    writeText(folder / "game" / "test.scene",
              "# default settings, the hero in the map's middle\n"
              "map 1\n"
              "hero 20 15 2 Folk 0\n"
              "@load_map_to_texture\n"
              "@init_mode7 true\n"
              "draw\n"
              "repeat 2\n"
              "  @rotate_right_by 90\n"
              "  draw\n"
              "end\n");
    const fs::path out = folder / "frames";
    const ToolRun run = runTool((folder / "game" / "test.scene").string() + " --out " + out.string() + " --raw --trace " +
                            (out / "trace.txt").string() + " --texture " + (out / "texture.png").string());
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* name : {"frame-0001.png", "frame-0003.png", "frame-0001.rgb565", "contact.png", "texture.png",
                             "trace.txt"})
        EXPECT_TRUE(fs::exists(out / name)) << name;
    EXPECT_FALSE(fs::exists(out / "frame-0004.png"));

    // The hero stands where the default settings put it, in every frame.
    std::ifstream trace(out / "trace.txt");
    std::string line;
    int heroLines = 0;
    bool firstFrame = false;
    while (std::getline(trace, line)) {
        if (line.find(" dst=146,170,28,38 ") != std::string::npos &&
            line.find("image=CharSet/Folk.png") != std::string::npos)
            ++heroLines;
        // Facing down at angle 270: row 2 of the character's block, standing (the middle column).
        if (line == "frame=1 dst=146,170,28,38 src=24,64,24,32 image=CharSet/Folk.png") firstFrame = true;
    }
    EXPECT_EQ(heroLines, 3);
    EXPECT_TRUE(firstFrame);

    // A raw screen agrees with its PNG, bit replication included.
    ASSERT_EQ(fs::file_size(out / "frame-0002.rgb565"), uintmax_t(320 * 240 * 2));
    EXPECT_EQ(pngRgb(out / "frame-0002.png"), harness::toRgb888(rawFrame(out / "frame-0002.rgb565")));
    // Texture: the map's size in pixels, as an indexed PNG with the chipset's palette.
    standin::IndexedPng texture;
    std::string error;
    ASSERT_TRUE(standin::readIndexedPng((out / "texture.png").string(), texture, error)) << error;
    EXPECT_EQ(texture.width, 640);
    EXPECT_EQ(texture.height, 480);
}

// The scene's comments behave as the same comments in the game: parameters
// separated by commas only, the rows above the horizon left alone after
// "@usingBackground false", game variables; and the tool warns where the
// game reads a comment unexpectedly.
using testing_support::fnv1a;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The example scenes' screens and traces, as recorded: any change to the
// floor, the sky, the sprites' projection, order or drawing, or the texture
// shows here. The example scene uses the first words only; the tour (map 2)
// the newer ones.
TEST_F(Preview, ExampleScenesGiveTheRecordedScreensAndTraces) {
    const fs::path game = folder / "game";
    ASSERT_EQ(testing_support::runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    struct Case {
        const char* scene;
        int frames;
        uint64_t screens, trace;
    };
    const Case cases[] = {
        {QUILLORY_EXAMPLE_SCENE, testing_support::kExampleFrames, testing_support::kExampleScreensHash,
         testing_support::kExampleTraceHash},
        {QUILLORY_TOUR_SCENE, testing_support::kTourFrames, testing_support::kTourScreensHash,
         testing_support::kTourTraceHash},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const fs::path scene = game / fs::path(c.scene).filename();
        fs::copy_file(c.scene, scene);
        const fs::path out = folder / fs::path(c.scene).stem();
        const ToolRun run =
            runTool(scene.string() + " --out " + out.string() + " --raw --trace " + (out / "trace.txt").string());
        ASSERT_EQ(run.status, 0) << run.output;
        uint64_t screens = testing_support::kFnvStart;
        int frames = 0;
        for (; fs::exists(out / harness::frameName(size_t(frames), "rgb565")); ++frames) {
            const fs::path raw = out / harness::frameName(size_t(frames), "rgb565");
            screens = fnv1a(fileBytes(raw), screens);
            // The PNG holds the recorded screen's pixels, whatever its encoder's settings.
            EXPECT_EQ(pngRgb(out / harness::frameName(size_t(frames), "png")), harness::toRgb888(rawFrame(raw))) << raw;
        }
        EXPECT_EQ(frames, c.frames);
        EXPECT_EQ(screens, c.screens) << std::hex << screens;
        EXPECT_EQ(fnv1a(fileBytes(out / "trace.txt")), c.trace) << std::hex << fnv1a(fileBytes(out / "trace.txt"));
    }
}

TEST_F(Preview, CommentsRenderAsTheGameReadsThem) {
    ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + (folder / "game").string() + " 2>/dev/null").c_str()), 0);
    writeText(folder / "game" / "test.scene",
              "map 1\n"
              "hero 20 15 2 Folk 0\n"
              "backdrop 0xF81F\n"
              "variable 7 45\n"
              "@load_map_to_texture\n"
              "@init_mode7 true\n"
              "draw\n"                       // 1: the default view
              "@set_horizon 50 25\n"         // line 8: horizon row 5025
              "draw\n"                       // 2
              "@set_horizon 50, 25\n"
              "draw\n"                       // 3: the default view again
              "@rotate_to V7\n"
              "draw\n"                       // 4
              "@rotate_to 45\n"
              "draw\n"                       // 5
              "@set_background \"Panorama/Sky.png\"\n"
              "@usingBackground false\n"
              "draw\n"                       // 6: the backdrop above the horizon
              "@usingBackground true\n"
              "draw\n");                     // 7: the panorama there
    const fs::path out = folder / "frames";
    const ToolRun run = runTool((folder / "game" / "test.scene").string() + " --out " + out.string() + " --raw");
    ASSERT_EQ(run.status, 0) << run.output;
    // Said once, by the lint's finding on the line.
    const std::string said = "test.scene:8: @set_horizon 50 25: parameter 1 (ROW) \"50 25\" reads as one number, 5025";
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("separate parameters with commas: @set_horizon 50, 25"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("50 25", run.output.find(said) + said.size()), std::string::npos) << run.output;

    std::vector<std::vector<uint16_t>> frames;
    for (size_t i = 0; i < 7; ++i) frames.push_back(rawFrame(out / harness::frameName(i, "rgb565")));
    for (const auto& f : frames) ASSERT_EQ(f.size(), size_t(320 * 240));
    // The default view: black sky (no panorama yet) down to row 50, then floor.
    EXPECT_TRUE(rowsAre(frames[0], 0, 50, 0));
    EXPECT_FALSE(rowsAre(frames[0], 50, 240, 0));
    // Horizon row 5025: nothing of the floor or the sprites, all sky.
    EXPECT_TRUE(rowsAre(frames[1], 0, 240, 0));
    EXPECT_EQ(frames[2], frames[0]);
    // V7 reads variable 7.
    EXPECT_NE(frames[3], frames[0]);
    EXPECT_EQ(frames[3], frames[4]);
    // Without the background the rows above the horizon keep what the host drew.
    EXPECT_TRUE(rowsAre(frames[5], 0, 50, 0xF81F));
    EXPECT_FALSE(rowsAre(frames[5], 50, 240, 0xF81F));
    EXPECT_FALSE(rowsAre(frames[6], 0, 1, 0xF81F));
    EXPECT_FALSE(rowsAre(frames[6], 0, 1, 0));
    for (size_t i = 50 * 320; i < frames[5].size(); ++i) ASSERT_EQ(frames[5][i], frames[6][i]) << i;

    // Quick mode refuses such a --set comment: it would go into the lines to paste.
    const ToolRun quick = runTool((folder / "game").string() + " --map 1 --hero 20 15 --orbit 1" +
                                  " --set \"@set_horizon 50 25\" --out " + (folder / "quick").string());
    EXPECT_EQ(quick.status, 1) << quick.output;
    EXPECT_NE(quick.output.find("--set 1: @set_horizon 50 25: parameter 1 (ROW) \"50 25\" reads as one number, 5025"),
              std::string::npos)
        << quick.output;
}

// set_floor_samples in a scene: the floor of the frames drawn while it is 4
// is smoothed (its rows differ, the sky above it does not), and 1 draws the
// plain floor again, the same frame as before.
TEST_F(Preview, SmoothedFloorRendersInScenes) {
    ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + (folder / "game").string() + " 2>/dev/null").c_str()), 0);
    writeText(folder / "game" / "test.scene",
              "map 1\n"
              "hero 20 15 2 Folk 0\n"
              "@load_map_to_texture\n"
              "@init_mode7 true\n"
              "@rotate_to 37\n"
              "draw\n"                       // 1: the plain floor
              "@set_floor_samples 4\n"
              "draw\n"                       // 2: smoothed
              "@set_floor_samples 1\n"
              "draw\n");                     // 3: plain again
    const fs::path out = folder / "frames";
    const ToolRun run = runTool((folder / "game" / "test.scene").string() + " --out " + out.string() + " --raw");
    ASSERT_EQ(run.status, 0) << run.output;
    std::vector<std::vector<uint16_t>> frames;
    for (size_t i = 0; i < 3; ++i) frames.push_back(rawFrame(out / harness::frameName(i, "rgb565")));
    for (const auto& f : frames) ASSERT_EQ(f.size(), size_t(320 * 240));
    EXPECT_TRUE(std::equal(frames[0].begin(), frames[0].begin() + 50 * 320, frames[1].begin()));
    size_t differing = 0;
    for (size_t i = 50 * 320; i < frames[0].size(); ++i) differing += frames[0][i] != frames[1][i];
    EXPECT_GT(differing, size_t(190 * 320 / 4)) << "the smoothed floor should differ from the plain one";
    EXPECT_EQ(frames[2], frames[0]);
}

// A game folder copied from Windows may spell its file names in any letter
// case, and designers write either separator: the folder renders exactly as
// the one whose names match what the database and the comments say.
TEST_F(Preview, NamesInOtherLetterCaseRenderTheSame) {
    const fs::path original = folder / "original", changed = folder / "changed";
    ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + original.string() + " 2>/dev/null").c_str()), 0);
    const std::pair<std::string, std::string> renames[] = {
        {"Map0001.lmu", "map0001.LMU"},
        {"RPG_RT.ldb", "rpg_rt.LDB"},
        {"ChipSet/Meadow.png", "ChipSet/MEADOW.png"},
        {"ChipSet", "chipset"},
        {"CharSet/Folk.png", "CharSet/folk.PNG"},
        {"CharSet", "CHARSET"},
        {"Panorama/Sky.png", "Panorama/sky.png"},
        {"Panorama", "panorama"},
        {"Picture/Obelisk.png", "Picture/OBELISK.png"},
        {"Picture", "PICTURE"},
    };
    // The copy is written file by file under the new names: under wine a
    // rename that changes only the letter case changes nothing.
    for (const auto& entry : fs::recursive_directory_iterator(original)) {
        if (!entry.is_regular_file()) continue;
        std::string name = entry.path().lexically_relative(original).generic_string();
        for (const auto& [from, to] : renames) {
            if (name == from) name = to;
            else if (name.rfind(from + "/", 0) == 0) name = to + name.substr(from.size());
        }
        fs::create_directories((changed / name).parent_path());
        fs::copy_file(entry.path(), changed / name);
    }
    const std::string scene =
        "map 1\n"
        "hero 20 19 0 Folk 0\n"
        "switches 5\n"
        "@load_map_to_texture\n"
        "@set_boundary_texture 9, 8\n"
        "@set_background \"Panorama\\Sky.png\"\n"
        "@add_sprite obelisk, \"picture/obelisk.png\", 32, 64, 8, 1, 5\n"
        "@init_mode7 true\n"
        "draw\n"
        "repeat 3\n"
        "  @rotate_right_by 70\n"
        "  draw\n"
        "end\n"
        "hero 3 4 0 Folk 0\n"
        "draw\n";
    std::map<std::string, std::vector<uint8_t>> outputs[2];
    for (int i = 0; i < 2; ++i) {
        const fs::path game = i == 0 ? original : changed;
        writeText(game / "view.scene", scene);
        const fs::path out = folder / ("frames-" + std::to_string(i));
        const ToolRun run = runTool((game / "view.scene").string() + " --out " + out.string() + " --raw --texture " +
                                    (out / "texture.png").string() + " --trace " + (out / "trace.txt").string());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(run.output.find("cannot load"), std::string::npos) << run.output;
        for (const auto& entry : fs::directory_iterator(out)) {
            if (entry.path().extension() == ".rgb565" || entry.path().filename() == "texture.png") {
                ASSERT_TRUE(standin::readFile(entry.path().string(), outputs[i][entry.path().filename().string()]));
            }
        }
    }
    EXPECT_EQ(outputs[0].size(), 6u);  // five frames and the texture
    EXPECT_TRUE(outputs[0] == outputs[1]) << "the folder with other letter case renders differently";
    // And what rendered is the view: the charset, the obelisk and the panorama were drawn.
    std::ifstream trace(folder / "frames-1" / "trace.txt");
    const std::string text((std::istreambuf_iterator<char>(trace)), std::istreambuf_iterator<char>());
    for (const char* image : {"image=CHARSET/folk.PNG", "image=PICTURE/OBELISK.png"})
        EXPECT_NE(text.find(image), std::string::npos) << image;
}

TEST_F(Preview, SceneWithAMistakeFailsWithItsFileAndLine) {
    writeText(folder / "bad.scene", "map_size 20 15\n\nhero 1\ndraw\n");
    const ToolRun run = runTool((folder / "bad.scene").string() + " --out " + (folder / "x").string());
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("bad.scene:3: expected hero X Y"), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(folder / "x" / "frame-0001.png"));  // nothing drawn
}

struct SceneError {
    const char* text;
    const char* expected;
};

// A file that cannot take its place (a folder holding a file stands there)
// names the rename's own reason, not the success of the clean-up after it.
TEST_F(Preview, AFailedRenameNamesItsOwnReason) {
    const fs::path taken = folder / "taken.png";
    fs::create_directories(taken / "inside");
    harness::Frame frame;
    frame.pixels.assign(320 * 240, 0x1234);
    struct Case {
        const char* what;
        std::function<bool(std::string&)> write;
    };
    const Case cases[] = {
        {"writeFileReplacing", [&](std::string& e) { return harness::writeFileReplacing(taken, {1, 2, 3}, e); }},
        {"writeFramePng", [&](std::string& e) { return harness::writeFramePng(taken, frame, e); }},
        {"GifWriter", [&](std::string& e) {
             preview::GifWriter gif;
             return gif.open(taken, 10, e) && gif.add(frame, e) && gif.close(e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(c.write(error));
        EXPECT_EQ(error.rfind("cannot write " + taken.string() + ": ", 0), 0u) << error;
        EXPECT_EQ(error.find(std::error_code().message()), std::string::npos) << error;
        EXPECT_GT(error.size(), ("cannot write " + taken.string() + ": ").size()) << error;
        EXPECT_FALSE(fs::exists(folder / "taken.png.part"));
    }
}

// Each way a person stops a run is noted, and the run ends at its next
// statement with "interrupted", the frames before it drawn.
TEST_F(Preview, InterruptionsStopTheRunAtTheNextStatement) {
    struct Case {
        const char* what;
        std::function<void()> request;
        int signal;
    };
    std::vector<Case> cases = {
        {"SIGINT", [] { std::raise(SIGINT); }, SIGINT},
        {"SIGTERM", [] { std::raise(SIGTERM); }, SIGTERM},
    };
#ifdef _WIN32
    // The console's events: CTRL_C_EVENT 0, CTRL_BREAK_EVENT 1, CTRL_CLOSE_EVENT 2.
    cases.push_back({"Ctrl-C", [] { EXPECT_TRUE(preview::onConsoleEvent(0)); }, SIGINT});
    cases.push_back({"Ctrl-Break", [] { EXPECT_TRUE(preview::onConsoleEvent(1)); }, SIGINT});
    // The window closed: the handler returns once the partial files are gone.
    cases.push_back({"console closed", [] {
                         preview::interruptionHandled();
                         EXPECT_TRUE(preview::onConsoleEvent(2));
                     },
                     SIGTERM});
#endif
    harness::Scene scene;
    std::string error;
    ASSERT_TRUE(harness::parseSceneText("repeat 10\ndraw\nend\n", folder / "s.scene", scene, error)) << error;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        preview::catchInterrupts();
        EXPECT_EQ(preview::interruption(), 0);
        size_t frames = 0;
        harness::RunSinks sinks;
        sinks.frame = [&](size_t, harness::Frame&&, std::string&) {
            if (++frames == 3) c.request();
            return true;
        };
        sinks.stop = [] { return preview::interruption() != 0; };
        harness::RunResult result;
        EXPECT_FALSE(harness::runScene(scene, result, error, sinks));
        EXPECT_EQ(error, "interrupted");
        EXPECT_EQ(frames, 3u);
        EXPECT_EQ(preview::interruption(), c.signal);
        preview::releaseInterrupts();
        EXPECT_EQ(preview::interruption(), 0);
    }
}

#ifdef __linux__
// A file on a full disk names the reason of the call that failed.
TEST(PartFiles, AFullDiskNamesItsReason) {
    const std::string full = std::strerror(ENOSPC);
    for (const size_t bytes : {size_t(10), size_t(1) << 20}) {
        SCOPED_TRACE(bytes);
        std::FILE* file = std::fopen("/dev/full", "wb");
        ASSERT_NE(file, nullptr);
        const std::string text(bytes, 'x');
        errno = 0;
        const int earlier = std::fwrite(text.data(), 1, text.size(), file) == text.size() ? 0 : errno;
        std::string error;
        EXPECT_FALSE(harness::closeWritten(file, earlier, "out/trace.txt", error));
        EXPECT_EQ(error, "cannot write out/trace.txt: " + full);
    }
}
#endif

TEST(SceneReader, MistakesNameTheirLine) {
    const SceneError cases[] = {
        {"flip 1\n", "s.scene:1: unknown statement \"flip\""},
        {"# fine\nhero a 2\n", "s.scene:2: X must be a whole number"},
        {"repeat 2\ndraw\n", "s.scene:1: repeat without end"},
        {"draw\nend\n", "s.scene:2: end without repeat"},
        {"event 1 2 3 9\n", "s.scene:1: DIR must be a whole number from 0 to 3"},
        {"chipset \"open\n", "s.scene:1: a quoted text is not closed"},
        {"repeat 2000000\nend\n", "s.scene:1: N must be a whole number from 0 to 1000000"},
        {"backdrop 0x10000\n", "s.scene:1: the colour must be a whole number"},
        {"variable 0 1\n", "s.scene:1: the variable id must be a whole number from 1 to 2147483647"},
        {"variable 1 2147483648\n", "s.scene:1: VALUE must be a whole number"},
        {"variable 1\n", "s.scene:1: expected variable ID VALUE"},
        {": 1\n", "s.scene:1: a \":\" line continues the comment line just above it"},
        {"@x 1\n\n: 2\n", "s.scene:3: a \":\" line continues the comment line just above it"},
        {"draw\n: 2\n", "s.scene:2: a \":\" line continues the comment line just above it"},
    };
    for (const SceneError& c : cases) {
        harness::Scene scene;
        std::string error;
        EXPECT_FALSE(harness::parseSceneText(c.text, "s.scene", scene, error)) << c.text;
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << c.text << " gave: " << error;
    }
    harness::Scene scene;
    std::string error;
    ASSERT_TRUE(harness::parseSceneText("repeat 2\nrepeat 3\ndraw\nend\nend\n@rotate_to 5\nevent 2 1 1 0 \"\" 3\n",
                                        "s.scene", scene, error))
        << error;
    ASSERT_EQ(scene.statements.size(), 3u);
    EXPECT_EQ(scene.statements[0].body[0].body[0].word, "draw");
    EXPECT_EQ(scene.statements[1].comment, "@rotate_to 5");
    EXPECT_EQ(scene.statements[2].args[4], "");
}

struct CommentLines {
    const char* text;
    std::string comment;                 // the comment's text as the game gets it
    std::vector<std::string> warnings;
};

TEST(SceneReader, CommentsOfSeveralLinesAndTheirWarnings) {
    const CommentLines cases[] = {
        {"@set_horizon 50, 25\n", "@set_horizon 50, 25", {}},
        {"  @set_horizon 50 25  \r\n", "@set_horizon 50 25  ",
         {"s.scene:1: warning: \"50 25\" is read as one number, 5025 (only commas separate parameters); write "
          "\"50, 25\""}},
        {"@add_sprite obelisk,\n: \"Picture/Obelisk.png\",\n  :32, 64\n",
         "@add_sprite obelisk,\r\n\"Picture/Obelisk.png\",\r\n32, 64", {}},
        {"@set_horizon 50\n: 25\n", "@set_horizon 50\r\n25",
         {"s.scene:1: warning: \"50\\r\\n25\" is read as one number, 5025 (only commas separate parameters); write "
          "\"50,\\r\\n25\""}},
        {"@load_map_to_texture\n: @init_mode7 true\n", "@load_map_to_texture\r\n@init_mode7 true",
         {"s.scene:1: warning: the command word takes in the comment's next line (the game reads "
          "\"load_map_to_texture\\r\\n@init_mode7\"); write \"@load_map_to_texture\" as a comment of its own, or end "
          "its line with a space"}},
        {"@load_map_to_texture \n: @init_mode7 true\n", "@load_map_to_texture \r\n@init_mode7 true", {}},
        {"@x \"a\",\n:  two spaces\n:\n", "@x \"a\",\r\n two spaces\r\n", {}},
    };
    for (const CommentLines& c : cases) {
        harness::Scene scene;
        std::string error;
        ASSERT_TRUE(harness::parseSceneText(c.text, "s.scene", scene, error)) << error;
        ASSERT_EQ(scene.statements.size(), 1u) << c.text;
        EXPECT_EQ(scene.statements[0].word, "@");
        EXPECT_EQ(scene.statements[0].comment, c.comment) << c.text;
        ASSERT_EQ(scene.warnings.size(), c.warnings.size()) << c.text;
        for (size_t i = 0; i < c.warnings.size(); ++i)
            EXPECT_EQ(scene.warnings[i].rfind(c.warnings[i], 0), 0u) << scene.warnings[i];
    }
}

// ---------------------------------------------------------------- chunk reader

TEST(ChunkReader, ReadsWhatItWritesAndSkipsUnknownChunks) {
    standin::LcfMap map = testing_support::plainMap(25, 18, 5001, 10002);
    map.chipsetId = 3;
    map.panorama = true;
    map.panoramaName = "Mountains";
    standin::LcfEvent e;
    e.id = 7;
    e.name = "Guard";
    e.x = 4;
    e.y = 9;
    e.hasPage = true;
    e.charset = "People2";
    e.charsetIndex = 5;
    e.direction = 3;
    e.pattern = 0;
    map.events.push_back(e);
    const std::vector<uint8_t> file = standin::writeLcfMap(map, {{0x99, {1, 2, 3}}, {0x3E, {0x47, 0x27}}});
    standin::LcfMap read;
    std::string error;
    ASSERT_TRUE(standin::readLcfMap(file, read, error)) << error;
    EXPECT_EQ(read.chipsetId, 3);
    EXPECT_EQ(read.width, 25);
    EXPECT_EQ(read.height, 18);
    EXPECT_EQ(read.panoramaName, "Mountains");
    EXPECT_EQ(read.lower, map.lower);
    EXPECT_EQ(read.upper, map.upper);
    ASSERT_EQ(read.events.size(), 1u);
    EXPECT_EQ(read.events[0].name, "Guard");
    EXPECT_EQ(read.events[0].charset, "People2");
    EXPECT_EQ(read.events[0].charsetIndex, 5);
    EXPECT_EQ(read.events[0].direction, 3);
    EXPECT_EQ(read.events[0].pattern, 0);
    // A map without events, and the defaults of omitted chunks.
    standin::LcfMap empty;
    empty.lower.assign(300, 1);
    ASSERT_TRUE(standin::readLcfMap(standin::writeLcfMap(empty), read, error));
    EXPECT_EQ(read.width, 20);
    EXPECT_EQ(read.height, 15);
    EXPECT_EQ(read.chipsetId, 1);
    EXPECT_TRUE(read.events.empty());
    // The database.
    standin::LcfDatabase db;
    db.chipsets[2] = {"Debug2", "World2"};
    db.actorNames = {{1, "Wren"}, {4, ""}, {7, "Old Tom"}};
    standin::LcfDatabase dbRead;
    ASSERT_TRUE(standin::readLcfDatabase(standin::writeLcfDatabase(db), dbRead, error));
    EXPECT_EQ(dbRead.chipsets.at(2).graphic, "World2");
    EXPECT_EQ(dbRead.actorNames, db.actorNames);
    EXPECT_FALSE(standin::readLcfMap(standin::writeLcfDatabase(db), read, error));
    EXPECT_NE(error.find("LcfMapUnit"), std::string::npos);
}

TEST(ChunkReader, CutAndGarbledFilesGiveAnErrorNotACrash) {
    standin::LcfMap map = testing_support::plainMap(20, 15, 5000, 10000);
    for (int i = 0; i < 5; ++i) {
        standin::LcfEvent e;
        e.id = i + 1;
        e.hasPage = true;
        e.charset = "Chara1";
        map.events.push_back(e);
    }
    const std::vector<uint8_t> file = standin::writeLcfMap(map);
    std::mt19937 random(5);
    std::string error;
    int failures = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<uint8_t> bytes = file;
        if (round % 2 == 0) {
            bytes.resize(random() % bytes.size());
        } else {
            for (int i = 0; i < 1 + int(random() % 8); ++i) bytes[random() % bytes.size()] = uint8_t(random());
        }
        standin::LcfMap read;
        error.clear();
        if (!standin::readLcfMap(bytes, read, error)) {
            ++failures;
            EXPECT_FALSE(error.empty());
        }
        standin::LcfDatabase db;
        standin::readLcfDatabase(bytes, db, error);
    }
    EXPECT_GT(failures, 900);  // cut files are refused

    // The chunk a file ends inside is named by its id in hexadecimal.
    std::vector<uint8_t> cut;
    const std::string header = "LcfMapUnit";
    standin::putLcfNumber(cut, uint32_t(header.size()));
    cut.insert(cut.end(), header.begin(), header.end());
    standin::putLcfNumber(cut, 0x47);
    standin::putLcfNumber(cut, 600);
    cut.resize(cut.size() + 10, 0);
    standin::LcfMap read;
    EXPECT_FALSE(standin::readLcfMap(cut, read, error));
    EXPECT_EQ(error, "chunk 0x47 runs past the end");
}

// A map cut where a chunk ends is no map either: every shorter length of a
// written map is refused, with a reason, and the whole file reads.
TEST(ChunkReader, EveryCutLengthOfAMapIsRefused) {
    standin::LcfMap map = testing_support::plainMap(6, 4, 5000, 10000);
    map.panorama = true;
    map.panoramaName = "Sky";
    standin::LcfEvent e;
    e.id = 1;
    e.hasPage = true;
    e.charset = "Chara1";
    map.events.push_back(e);
    const std::vector<uint8_t> file = standin::writeLcfMap(map, {{0x5A, {1}}});
    standin::LcfMap read;
    std::string error;
    ASSERT_TRUE(standin::readLcfMap(file, read, error)) << error;
    for (size_t length = 0; length < file.size(); ++length) {
        error.clear();
        EXPECT_FALSE(standin::readLcfMap(std::span(file.data(), length), read, error)) << length;
        EXPECT_FALSE(error.empty()) << length;
    }
    // Cut where a chunk ends, the reason says so.
    std::vector<uint8_t> beforeLayers;
    standin::putLcfNumber(beforeLayers, 10);
    for (char ch : std::string("LcfMapUnit")) beforeLayers.push_back(uint8_t(ch));
    standin::putLcfChunk(beforeLayers, 0x02, {6});
    EXPECT_FALSE(standin::readLcfMap(beforeLayers, read, error));
    EXPECT_EQ(error, "the file is cut short: it ends before the lower layer (chunk 0x47)");
}

// ---------------------------------------------------------------- the real game folder

class RealGame : public PluginTest {
protected:
    fs::path game = QUILLORY_TEST_GAME;
    void SetUp() override {
        PluginTest::SetUp();
        if (!fs::is_directory(game)) GTEST_SKIP() << "no game folder at " << game;
        standin::state().gameFolder = game.string();
    }
};

TEST_F(RealGame, EveryMapReadsAndRenders) {
    int maps = 0;
    for (int id = 1; id <= 72; ++id) {
        std::string error;
        const auto map = harness::readGameMap(game, id, error);
        ASSERT_TRUE(map.has_value()) << "map " << id << ": " << error;
        ++maps;
        EXPECT_GT(map->width, 0);
        EXPECT_FALSE(map->chipsetGraphic.empty()) << id;
        EXPECT_TRUE(standin::findFile(game.string(), "ChipSet/" + map->chipsetGraphic + ".png").has_value())
            << map->chipsetGraphic;

        onNewGame();
        standin::state().messages.clear();
        standin::state().diagnostics.clear();
        harness::installGameMap(*map);
        standin::hero().record.x = map->width / 2;
        standin::hero().record.y = map->height / 2;
        standin::centreScrollOnHero();
        comment("@load_map_to_texture");
        comment("@init_mode7 true");
        EXPECT_TRUE(standin::state().messages.empty()) << id;
        EXPECT_EQ(quillory::readout::chipsetFile(), map->chipsetGraphic + ".png");
        const HostImage* texture = host::image(quillory::readout::mapTexture());
        ASSERT_NE(texture, nullptr) << id;
        EXPECT_EQ(texture->width, map->width * 16);
        EXPECT_EQ(texture->height, map->height * 16);
        EXPECT_EQ(quillory::readout::spriteCount(), 1 + map->events.size());
        standin::state().draws.clear();
        standin::clearScreen(0xF81F);
        drawPicture(1);
        EXPECT_NE(standin::screenPixel(160, 200), 0xF81F) << "map " << id << " drew no floor";
        // Every event with a charset found its graphic.
        for (const std::string& d : standin::state().diagnostics)
            EXPECT_EQ(d.find("ChipSet"), std::string::npos) << d;
    }
    EXPECT_EQ(maps, 72);
    // Known facts of the folder: map 1 is 20 x 15 with 20 events on chipset World.
    std::string error;
    const auto first = harness::readGameMap(game, 1, error);
    EXPECT_EQ(first->width, 20);
    EXPECT_EQ(first->height, 15);
    EXPECT_EQ(first->events.size(), 20u);
    EXPECT_EQ(first->chipsetGraphic, "World");
    // The database's actors, whose names comments read with N1.
    EXPECT_FALSE(first->actorNames.empty());
    EXPECT_FALSE(first->actorNames.at(1).empty());
}

TEST_F(RealGame, CutRealFilesGiveAnErrorNotACrash) {
    std::mt19937 random(9);
    for (int id = 1; id <= 72; id += 7) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(standin::readFile((game / host::mapFileName(id)).string(), bytes));
        for (int round = 0; round < 40; ++round) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(random() % bytes.size()));
            standin::LcfMap map;
            std::string error;
            standin::readLcfMap(cut, map, error);
            // And the plugin's own reader on the same cut file.
            quillory::parseMapLayers(cut, 20, 15);
        }
    }
}

// The real game as designers' games are: its chipset (see-through in places)
// only in the RTP and as a BMP, the leader's charset named in Windows-1252
// ("H\xe4user") and only in the RTP, the whole in folders named with "\xc3\xa4".
// The previewer renders it with --rtp, and without the RTP stops with a
// message that names the chipset, the folders searched and --rtp.
TEST_F(RealGame, RendersFromTheRtpWithBmpAndNamesOutsideAscii) {
    const fs::path place = folder / standin::pathOf("Spiel \xc3\xa4");
    const fs::path copy = place / "Game", rtp = place / standin::pathOf("RTP \xc3\xa4");
    fs::create_directories(copy);
    fs::copy(game, copy, fs::copy_options::recursive);
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(copy))  // copies of read-only files
        fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    standin::IndexedPng chipset;
    std::string error;
    ASSERT_TRUE(standin::readIndexedPng(standin::textOf(copy / "ChipSet" / "World.png"), chipset, error)) << error;
    ASSERT_GT(std::count(chipset.pixels.begin(), chipset.pixels.end(), uint8_t(0)), 0);  // see-through in places
    std::vector<uint8_t> bmp;
    ASSERT_TRUE(standin::encodeIndexedBmp(chipset, bmp));
    testing_support::writeBytes(rtp / "ChipSet" / "World.bmp", bmp);
    fs::create_directories(rtp / "CharSet");
    fs::copy_file(copy / "CharSet" / "Chara1.png", rtp / "CharSet" / standin::pathOf("H\xc3\xa4user.png"));
    fs::remove(copy / "ChipSet" / "World.png");
    fs::remove(copy / "CharSet" / "Chara1.png");
    // The database names the charset in the game's code page: "Chara1" and "H\xe4user" are 6 bytes alike.
    std::vector<uint8_t> database;
    ASSERT_TRUE(standin::readFile(standin::textOf(copy / "RPG_RT.ldb"), database));
    const std::string from = "Chara1", to = "H\xe4user";
    for (auto at = std::search(database.begin(), database.end(), from.begin(), from.end()); at != database.end();
         at = std::search(at, database.end(), from.begin(), from.end()))
        at = std::copy(to.begin(), to.end(), at);
    testing_support::writeBytes(copy / "RPG_RT.ldb", database);

    const std::string out = standin::textOf(place / "out"), trace = standin::textOf(place / "trace.txt");
    const std::string common = testing_support::quoted(standin::textOf(copy)) + " --orbit 1 --out " +
                               testing_support::quoted(out) + " --trace " + testing_support::quoted(trace);
    const ToolRun with = testing_support::runProgram(
        QUILLORY_PREVIEW, common + " --rtp " + testing_support::quoted(standin::textOf(rtp)));
    ASSERT_EQ(with.status, 0) << with.output;
    std::string lines;
    {
        std::ifstream in(standin::pathOf(trace));
        lines.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(lines.find("H\xc3\xa4user.png"), std::string::npos) << lines;  // the hero, from the RTP
    EXPECT_TRUE(fs::is_regular_file(standin::pathOf(out) / "frame-0001.png"));

    const ToolRun without = testing_support::runProgram(QUILLORY_PREVIEW, common);
    EXPECT_EQ(without.status, 1) << without.output;
    for (const std::string& named : {std::string("ChipSet/World"), standin::textOf(copy), std::string("--rtp")})
        EXPECT_NE(without.output.find(named), std::string::npos) << named << " in " << without.output;
}

}  // namespace

namespace {

// A scene text run in-process on the example game (in folder/game), from
// the plugin's state at load; its frames and trace kept.
struct SceneRun {
    std::vector<harness::Frame> frames;
    std::vector<std::string> trace;
};

SceneRun runSceneText(const fs::path& game, const std::string& text) {
    // Each run from the plugin's state at load and a new world.
    onNewGame();
    quillory::viewSettings = quillory::ViewSettings{};
    standin::resetHost();
    harness::Scene scene;
    std::string error;
    SceneRun run;
    if (!harness::parseSceneText(text, game / "test.scene", scene, error)) {
        ADD_FAILURE() << error;
        return run;
    }
    harness::RunResult result;
    if (!harness::runScene(scene, result, error, false)) ADD_FAILURE() << error;
    for (harness::Frame& f : result.frames) run.frames.push_back(std::move(f));
    run.trace = std::move(result.trace);
    return run;
}

std::vector<std::string> traceOfFrame(const SceneRun& run, size_t frame) {
    std::vector<std::string> lines;
    const std::string prefix = "frame=" + std::to_string(frame) + " ";
    for (const std::string& line : run.trace)
        if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
    return lines;
}

// The example game's view with the floor, the sky, the boundary tile and
// sprites, over a marker backdrop.
constexpr const char* kViewSetUp =
    "map 1\n"
    "hero 20 22 0 Folk 0\n"
    "switches 5\n"
    "@load_map_to_texture\n"
    "@set_boundary_texture 9, 8\n"
    "@set_background \"Panorama/Sky.png\"\n"
    "@add_sprite obelisk, \"Picture/Obelisk.png\", 32, 64, 8, 1, 5\n"
    "@init_mode7 true\n"
    "backdrop 0xC6C6\n"
    "draw\n";

}  // namespace

// The runtime draws pictures in every scene; the view draws only on the map.
// Elsewhere the screen keeps what the runtime drew and no sprite is drawn,
// and back on the map the frame is the one a run without the other scene
// gives. is_mode7_rendering keeps reporting the designer's on/off.
TEST_F(Preview, TheViewDrawsOnlyInTheMapScene) {
    const fs::path game = folder / "game";
    ASSERT_EQ(testing_support::runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    const std::string after = "@rotate_right_by 40\ndraw\n";
    const SceneRun plain = runSceneText(game, std::string(kViewSetUp) + "draw\n" + after);
    ASSERT_EQ(plain.frames.size(), 3u);
    ASSERT_NE(plain.frames[2].pixels, std::vector<uint16_t>(320 * 240, 0xC6C6));
    ASSERT_FALSE(traceOfFrame(plain, 3).empty());
    for (const char* other : {"menu", "battle", "3", "255", "none"}) {
        SCOPED_TRACE(other);
        const SceneRun run = runSceneText(game, std::string(kViewSetUp) + "scene " + other +
                                                    "\n@is_mode7_rendering 4\ndraw\nscene map\n" + after);
        ASSERT_EQ(run.frames.size(), 3u);
        EXPECT_EQ(run.frames[0].pixels, plain.frames[0].pixels);
        EXPECT_EQ(run.frames[1].pixels, std::vector<uint16_t>(320 * 240, 0xC6C6));
        EXPECT_TRUE(traceOfFrame(run, 2).empty());
        EXPECT_EQ(run.frames[2].pixels, plain.frames[2].pixels);
        EXPECT_EQ(traceOfFrame(run, 3), traceOfFrame(plain, 3));
        // The view is on, only paused; without a system record there are no switches to write.
        EXPECT_EQ(standin::switchOn(4), std::string_view(other) != "none");
        EXPECT_TRUE(standin::screenGuardsIntact());
    }
}

TEST(SceneReader, SceneStatementTakesNamesAndNumbers) {
    const std::pair<const char*, const char*> cases[] = {
        {"scene map\n", ""},
        {"scene battle\n", ""},
        {"scene 255\n", ""},
        {"scene none\n", ""},
        {"scene 256\n", "s.scene:1: the scene must be map, menu, battle, none or a whole number from 0 to 255, not \"256\""},
        {"scene Battle\n", "s.scene:1: the scene must be map, menu, battle, none or a whole number"},
        {"scene\n", "s.scene:1: expected scene map|menu|battle|none|N"},
    };
    for (const auto& [text, expected] : cases) {
        harness::Scene scene;
        std::string error;
        const bool read = harness::parseSceneText(text, "s.scene", scene, error);
        EXPECT_EQ(read, std::string_view(expected).empty()) << text;
        EXPECT_EQ(error.rfind(expected, 0), 0u) << text << ": " << error;
    }
}

// Fades and flashes: whatever the brightness the view was built at (a load
// during a fade-in), each frame shows the screen's brightness of its own
// moment, the floor, the sky and the sprites alike: it is the frame that a
// scene held at that brightness from the start gives, with the same draw
// calls. At 0 the whole view is black, at 200 white.
TEST_F(Preview, FramesFollowTheScreensBrightness) {
    const fs::path game = folder / "game";
    ASSERT_EQ(testing_support::runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    std::map<int, SceneRun> held;
    auto heldAt = [&](int level) -> const SceneRun& {
        if (!held.count(level))
            held[level] = runSceneText(game, "brightness " + std::to_string(level) + "\n" + kViewSetUp);
        return held[level];
    };
    const std::string setUp = kViewSetUp;
    const std::string setUpWithoutDraw = setUp.substr(0, setUp.rfind("draw\n"));

    const SceneRun loadedDim = runSceneText(game, "brightness 30\n" + setUpWithoutDraw + "brightness 100\ndraw\n");
    ASSERT_EQ(loadedDim.frames.size(), 1u);
    EXPECT_EQ(loadedDim.frames[0].pixels, heldAt(100).frames.at(0).pixels);
    EXPECT_EQ(traceOfFrame(loadedDim, 1), traceOfFrame(heldAt(100), 1));

    const int levels[] = {100, 60, 0, 0, 200, 130, 100};
    std::string fade = setUp;
    for (size_t i = 1; i < std::size(levels); ++i) fade += "brightness " + std::to_string(levels[i]) + "\ndraw\n";
    const SceneRun faded = runSceneText(game, fade);
    ASSERT_EQ(faded.frames.size(), std::size(levels));
    for (size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE("frame " + std::to_string(i + 1) + " at " + std::to_string(levels[i]));
        const SceneRun& reference = heldAt(levels[i]);
        ASSERT_EQ(reference.frames.size(), 1u);
        EXPECT_EQ(faded.frames[i].pixels, reference.frames[0].pixels);
        EXPECT_EQ(traceOfFrame(faded, i + 1), traceOfFrame(reference, 1));
        EXPECT_FALSE(traceOfFrame(faded, i + 1).empty());
    }
    EXPECT_EQ(heldAt(0).frames[0].pixels, std::vector<uint16_t>(320 * 240, 0));
    EXPECT_EQ(heldAt(200).frames[0].pixels, std::vector<uint16_t>(320 * 240, 0xFFFF));
    EXPECT_NE(heldAt(60).frames[0].pixels, heldAt(100).frames[0].pixels);
    EXPECT_NE(heldAt(130).frames[0].pixels, heldAt(100).frames[0].pixels);
}

TEST(SceneReader, BrightnessStatementTakesZeroTo200) {
    const std::pair<const char*, const char*> cases[] = {
        {"brightness 0\n", ""},
        {"brightness 200\n", ""},
        {"brightness 201\n", "s.scene:1: the brightness must be a whole number from 0 to 200, not \"201\""},
        {"brightness -1\n", "s.scene:1: the brightness must be a whole number from 0 to 200, not \"-1\""},
        {"brightness\n", "s.scene:1: expected brightness N"},
    };
    for (const auto& [text, expected] : cases) {
        harness::Scene scene;
        std::string error;
        EXPECT_EQ(harness::parseSceneText(text, "s.scene", scene, error), std::string_view(expected).empty()) << text;
        EXPECT_EQ(error, expected) << text;
    }
}

// A scene on a map of the test game with water: with set_tile_animation the
// frames stand until the first step's drawn frame (the 24th, the chipset
// slow) and move then; without it every frame is the first.
TEST_F(RealGame, SceneFramesAnimateTheWaterWithTheWord) {
    const std::string setUp = "map 30\nhero 50 50\n@load_map_to_texture\n@init_mode7 true\nrepeat 24\ndraw\nend\n";
    const SceneRun still = runSceneText(game, setUp);
    const SceneRun moving = runSceneText(game, "@set_tile_animation true\n" + setUp);
    ASSERT_EQ(still.frames.size(), 24u);
    ASSERT_EQ(moving.frames.size(), 24u);
    for (size_t i = 0; i < 24; ++i) EXPECT_EQ(still.frames[i].pixels, still.frames[0].pixels) << i;
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(moving.frames[i].pixels, still.frames[0].pixels) << i;
    EXPECT_NE(moving.frames[23].pixels, still.frames[0].pixels);
}
