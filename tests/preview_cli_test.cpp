// quillory-preview as a designer runs it: every failure with its exit status
// and message (and no block of lines to paste), quick mode from the game's
// database, the outputs of long runs, sweeps and animations.
#include <gif_lib.h>
#include <png.h>

#include <fstream>

#include "standin/lcf.h"
#include "support/fixture.h"
#include "support/tool.h"
#include "tools/preview/preview.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runProgram;
using testing_support::ToolRun;

class PreviewCli : public testing_support::PluginTest {
protected:
    fs::path game;
    void SetUp() override {
        PluginTest::SetUp();
        game = folder / "game";
        ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + game.string() + " 2>/dev/null").c_str()), 0);
    }
    ToolRun preview(const std::string& arguments) { return runProgram(QUILLORY_PREVIEW, arguments); }
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string g() const { return game.string(); }
    std::string out(const char* name = "out") const { return (folder / name).string(); }
};

constexpr const char* kPasteBlock = "# comment lines of the rendered view";

TEST_F(PreviewCli, FailuresSayWhatIsWrongAndGiveNoPasteBlock) {
    write(folder / "two.scene", "map_size 20 15\nhero 1\nflip 2\n@init_mode7 true\nrepeat x\ndraw\nend\n");
    write(folder / "nogame.scene", "game nowhere\nmap 1\ndraw\n");
    write(folder / "notexture.scene", "game game\nmap 1\ndraw\n");
    write(folder / "afile", "x");
    fs::copy(game, folder / "rgb", fs::copy_options::recursive);
    std::string error;
    ASSERT_TRUE(standin::writeRgbPng((folder / "rgb" / "ChipSet" / "Meadow.png").string(), 480, 256,
                                     std::vector<uint8_t>(480 * 256 * 3, 90), error));
    struct Case {
        std::string arguments;
        int status;
        std::string message;
    };
    const std::string o = " --out " + out();
    const Case cases[] = {
        {g() + " --set \"@set_horizen 50, 25\"" + o, 1,
         "--set 1: @set_horizen 50, 25: unknown word; did you mean set_horizon?"},
        {g() + " --set \"@set_horizon 50 25\"" + o, 1, "\"50 25\" reads as one number, 5025"},
        {g() + " --set \"@init_mode7 on\"" + o, 1, "\"on\" is a text and reads false"},
        {g() + " --set \"@set_wrapping enabled\"" + o, 1, "\"enabled\" is a text and reads false"},
        {g() + " --set " + testing_support::quoted("@usingBackground \"1\"") + o, 1, "\"1\" is a text and reads false"},
        {g() + " --map 9 --hero 1 1" + o, 1, "no map 9 in " + g() + "; its maps are 1 (--list-maps shows them)"},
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
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
#ifndef _WIN32
    // A line break inside an argument: the POSIX shell passes it, Windows' cmd cannot.
    all.push_back({g() + " --set \"$(printf '@set_horizon 50, 25\\n@init_mode7 false')\"" + o, 2, "holds a line break"});
#endif
    for (const Case& c : all) {
        SCOPED_TRACE(c.arguments);
        const ToolRun run = preview(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(kPasteBlock), std::string::npos) << run.output;
    }
    // The failures that are found before drawing leave no frame behind.
    EXPECT_FALSE(fs::exists(folder / "out" / "frame-0001.png"));
    EXPECT_FALSE(fs::exists(folder / "t.png"));
    const ToolRun version = preview("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output.rfind("quillory-preview ", 0), 0u) << version.output;
}

TEST_F(PreviewCli, AWriteErrorNamesTheFileAndLeavesNoPart) {
    const fs::path outFolder = folder / "out";
    fs::create_directories(outFolder / "frame-0002.png");  // a folder where the frame must go
    const ToolRun run = preview(g() + " --orbit 4 --out " + outFolder.string() + " --threads 2");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write " + (outFolder / "frame-0002.png").string()), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find(kPasteBlock), std::string::npos);
    for (const fs::directory_entry& e : fs::directory_iterator(outFolder))
        EXPECT_NE(e.path().extension(), ".part") << e.path();
}

TEST_F(PreviewCli, QuickModeShowsTheGameAsItStarts) {
    // The example game starts from its map's own set-up, the first villager's page.
    const ToolRun own = preview(g() + " --orbit 1 --out " + out("own"));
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
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(standin::readFile((game / "Map0001.lmu").string(), bytes));
    standin::LcfMap plain;
    std::string why;
    ASSERT_TRUE(standin::readLcfMap(bytes, plain, why)) << why;
    testing_support::writeBytes(game / "Map0001.lmu", standin::writeLcfMap(plain));

    const fs::path trace = folder / "trace.txt";
    const ToolRun run = preview(g() + " --orbit 1 --out " + out() + " --trace " + trace.string());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("own set-up"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("quillory-preview: 1 frame in " + out() + ", contact sheet"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(std::string(kPasteBlock) +
                              ", for an event script:\n@load_map_to_texture\n@set_boundary_texture 0, 0\n"
                              "@set_background \"Panorama/Sky.png\"\n@init_mode7 true\n"),
              std::string::npos)
        << run.output;
    // The party leader (charset Folk, index 0) at the start position, facing down:
    // the hero stands where the default view puts the focus.
    std::string line, all;
    {
        std::ifstream in(trace);  // closed before the next run replaces the file (Windows refuses an open one)
        while (std::getline(in, line)) all += line + "\n";
    }
    EXPECT_NE(all.find("frame=1 dst=146,170,28,38 src=0,64,24,32 image=CharSet/Folk.png\n"), std::string::npos) << all;
    // --hero chooses the place, the facing and the charset.
    const ToolRun chosen = preview(g() + " --hero 10 10 1 Folk 2 --orbit 1 --out " + out("o2") + " --trace " +
                                   trace.string());
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    std::ifstream again(trace);
    all.clear();
    while (std::getline(again, line)) all += line + "\n";
    EXPECT_NE(all.find("dst=146,170,28,38 src=144,32,24,32 image=CharSet/Folk.png\n"), std::string::npos) << all;
    // --list-maps.
    const ToolRun maps = preview("--list-maps " + g());
    EXPECT_EQ(maps.status, 0);
    EXPECT_NE(maps.output.find("   1  Meadow                          40 x 30   Meadow           Sky              none\n"),
              std::string::npos)
        << maps.output;
    EXPECT_NE(maps.output.find("start: map 1 at 20, 22\n"), std::string::npos) << maps.output;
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
    const ToolRun one = preview((game / "long.scene").string() + " --out " + out("one") + " --threads 1");
    const ToolRun four = preview((game / "long.scene").string() + " --out " + out("four") + " --threads 4 --gif " +
                                 (folder / "a.gif").string());
    ASSERT_EQ(one.status, 0) << one.output;
    ASSERT_EQ(four.status, 0) << four.output;
    for (int i = 0; i < 40; ++i) {
        const std::string name = preview::frameName(size_t(i), "png");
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
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, (out("one") + "/frame-0001.png").c_str()));
    png.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(png));
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
    const SavedImage& first = gif->SavedImages[0];
    const ColorMapObject* map = first.ImageDesc.ColorMap ? first.ImageDesc.ColorMap : gif->SColorMap;
    size_t same = 0;
    for (size_t i = 0; i < 320 * 240; ++i) {
        const GifColorType c = map->Colors[first.RasterBits[i]];
        same += c.Red == rgb[3 * i] && c.Green == rgb[3 * i + 1] && c.Blue == rgb[3 * i + 2];
    }
    EXPECT_EQ(same, size_t(320 * 240));  // few colours: kept exactly
    DGifCloseFile(gif, &code);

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
    const ToolRun run = preview(g() + " --sweep \"@set_horizon 30..90 step 30, 25\" --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("3 frames in"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("# and one of the swept lines: @set_horizon 30..90 step 30, 25"), std::string::npos);
    std::vector<uint8_t> frames[3];
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(standin::readFile(out() + "/" + preview::frameName(size_t(i), "png"), frames[i]));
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
    auto pixel = [&](size_t x, size_t y) { return sheet[(y * width + x) * 3] + 256 * sheet[(y * width + x) * 3 + 1]; };
    // "30": the 3's top row is 5 pixels wide at scale 2, from x = 4 + 2.
    for (size_t x = 6; x < 16; ++x) EXPECT_EQ(pixel(x, 6), 255 + 256 * 255) << x;
    EXPECT_EQ(pixel(5, 5), 0);
    // The second cell's label is "60", whose top row has a gap where "30" has none.
    EXPECT_EQ(pixel(4 + 324 + 2, 6), 0);
}

// A swept line that leaves parameters out gives them their current values:
// the last --set line of the word, else the command's default. The frames are
// those of the line written out in full.
TEST_F(PreviewCli, SweepGivesTheParametersItLeavesOutTheirCurrentValues) {
    struct Case {
        std::string sets, short_, full, note;
    };
    const Case cases[] = {
        {"", "@set_horizon 30..90 step 30", "@set_horizon 30..90 step 30, 25", "OFFSET keeps its current value, 25"},
        {" --set \"@set_horizon 60, 40\"", "@set_horizon 30..90 step 30", "@set_horizon 30..90 step 30, 40",
         "OFFSET keeps its current value, 40"},
    };
    for (const Case& c : cases) {
        const ToolRun a = preview(g() + c.sets + " --sweep \"" + c.short_ + "\" --out " + out("short"));
        const ToolRun b = preview(g() + c.sets + " --sweep \"" + c.full + "\" --out " + out("full"));
        ASSERT_EQ(a.status, 0) << a.output;
        ASSERT_EQ(b.status, 0) << b.output;
        EXPECT_NE(a.output.find(c.note), std::string::npos) << a.output;
        EXPECT_NE(a.output.find("# and one of the swept lines: " + c.full), std::string::npos) << a.output;
        for (int i = 0; i < 3; ++i) {
            const std::string name = preview::frameName(size_t(i), "png");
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
    std::ofstream(folder / "out" / "plain") << "x";
    const fs::perms plain = fs::status(folder / "out" / "plain").permissions();
    for (const char* name : {"a.gif", "frame-0001.png", "contact.png", "trace.txt", "texture.png"})
        EXPECT_EQ(fs::status(folder / "out" / name).permissions(), plain) << name;
}

// A scene whose game folder is "." names the files it cannot load by tidy
// paths: the game folder, then the file, without "./" between.
TEST_F(PreviewCli, MessagesNameFilesByTidyPaths) {
    fs::remove(game / "Panorama" / "Sky.png");
    write(game / "tidy.scene", "game .\nmap 1\nhero 20 22 0 Folk 0\n@load_map_to_texture\n"
                               "@set_background \"Panorama/Sky.png\"\n@init_mode7 true\ndraw\n");
    const ToolRun run = preview((game / "tidy.scene").string() + " --out " + out());
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("file not found: " + standin::joinPath(g(), "Panorama/Sky.png")), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("/./"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("\\./"), std::string::npos) << run.output;
}

}  // namespace
