// libquillory.so as the runtime sees it: loaded with dlopen into a program
// that provides the host operations, driven only through its exports.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "harness/harness.h"
#include "host/host.h"
#include "standin/standin.h"
#include "support/example_scene.h"

namespace {

TEST(Library, ExportsExactlyTheSixNames) {
    const std::string command = std::string("nm -D --defined-only ") + QUILLORY_LIBRARY;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        const size_t space = text.rfind(' ');
        if (space != std::string::npos) names.insert(text.substr(space + 1));
    }
    ASSERT_EQ(::pclose(pipe), 0);
    const std::set<std::string> expected = {"linkVersion", "onComment", "onPictureDrawn",
                                            "onNewGame", "onLoadGame", "onEventCommand"};
    EXPECT_EQ(names, expected);
}

TEST(Library, LoadsReadsLinkVersionAndRunsItsCallbacks) {
    standin::resetHost();
    harness::LoadedPlugin library;
    std::string error;
    ASSERT_TRUE(library.load(QUILLORY_LIBRARY, error)) << error;
    const harness::Plugin& plugin = library.plugin();
    EXPECT_EQ(plugin.linkVersion, 2);
    ASSERT_TRUE(plugin.onComment && plugin.onPictureDrawn && plugin.onNewGame && plugin.onLoadGame &&
                plugin.onEventCommand);
    EXPECT_EQ(plugin.mapTexture, nullptr);  // nothing but the exports is seen of a loaded plugin

    auto say = [&](const char* text) {
        const ParsedComment parsed = standin::parseComment(text);
        return plugin.onComment(nullptr, &parsed, nullptr, nullptr, 0, 0, 0, nullptr);
    };
    // Right after load drawing is disabled: the switch reads off.
    standin::setSwitchCount(3);
    EXPECT_FALSE(say("@is_mode7_rendering 2"));
    EXPECT_FALSE(standin::switchOn(2));
    EXPECT_FALSE(say("@init_mode7 yes"));
    EXPECT_FALSE(say("@is_mode7_rendering 2"));
    EXPECT_TRUE(standin::switchOn(2));
    EXPECT_TRUE(say("@not_a_command"));

    // Without a map texture nothing is drawn, and the call still returns true.
    const HostPicture picture{1};
    standin::clearScreen(0x1234);
    EXPECT_TRUE(plugin.onPictureDrawn(&picture));
    EXPECT_EQ(standin::screenPixel(0, 0), 0x1234);

    // A map transfer resets: drawing is disabled again.
    const HostScriptLine other{10820}, transfer{10810};
    EXPECT_TRUE(plugin.onEventCommand(&other, nullptr, 0, 0, 0, nullptr));
    say("@is_mode7_rendering 2");
    EXPECT_TRUE(standin::switchOn(2));
    EXPECT_TRUE(plugin.onEventCommand(&transfer, nullptr, 0, 0, 0, nullptr));
    say("@is_mode7_rendering 2");
    EXPECT_FALSE(standin::switchOn(2));
    plugin.onNewGame();
    plugin.onLoadGame(1, nullptr, 0);
    EXPECT_TRUE(library.unload());
}

// Unloading releases the plugin's own records and destroys only the map
// texture's two images; cached graphics belong to the host from then on.
TEST(Library, UnloadDestroysOnlyTheMapTexturesImages) {
    standin::resetHost();
    const std::string folder = ::testing::TempDir() + "quillory-unload";
    std::filesystem::create_directories(folder + "/ChipSet");
    std::filesystem::create_directories(folder + "/Picture");
    standin::IndexedPng chipset;
    chipset.width = 480;
    chipset.height = 256;
    chipset.pixels.assign(480 * 256, 3);
    std::string error;
    ASSERT_TRUE(standin::writeIndexedPng(folder + "/ChipSet/Unload.png", chipset, error)) << error;
    chipset.width = 32;
    chipset.height = 32;
    chipset.pixels.assign(32 * 32, 4);
    ASSERT_TRUE(standin::writeIndexedPng(folder + "/Picture/s.png", chipset, error)) << error;
    standin::state().gameFolder = folder;
    standin::setChipsetBlock(standin::makeChipsetBlock("Unload"));
    standin::addEvent(1, 2, 2);

    harness::LoadedPlugin library;
    ASSERT_TRUE(library.load(QUILLORY_LIBRARY, error)) << error;
    for (const char* text : {"@load_map_to_texture", "@add_sprite a, \"Picture/s.png\", 32, 32, 8, 1, 1",
                             "@set_boundary_texture 0, 0", "@change_hero_sprite \"Picture/s.png\", 32, 32, 8"})
        library.plugin().comment(nullptr, standin::parseComment(text));
    ASSERT_TRUE(standin::state().messages.empty());
    const size_t live = standin::state().images.size();
    ASSERT_EQ(live, 4u);  // chipset graphic, texture, cached sprite graphic, boundary tile
    const uint32_t chipsetId = standin::state().images.begin()->first;
    standin::state().destroyed.clear();
    EXPECT_TRUE(library.unload());
    EXPECT_EQ(standin::state().destroyed, (std::vector<uint32_t>{chipsetId, chipsetId + 1}));
    EXPECT_EQ(standin::state().images.size(), 2u);
    std::filesystem::remove_all(folder);
}

// The harness plays the example scene through the loaded library as through
// the plugin linked into the previewer: the recorded screens and trace.
TEST(Library, TheHarnessPlaysTheExampleSceneThroughTheLibrary) {
    const std::filesystem::path game = ::testing::TempDir() + "quillory-library-example";
    std::filesystem::remove_all(game);
    ASSERT_EQ(std::system((std::string(QUILLORY_MAKE_EXAMPLE) + " " + game.string() + " >/dev/null 2>&1").c_str()), 0);
    std::filesystem::copy_file(QUILLORY_EXAMPLE_SCENE, game / "example.scene");
    standin::resetHost();
    standin::useRtp({});
    harness::Scene scene;
    std::string error;
    ASSERT_TRUE(harness::parseScene(game / "example.scene", scene, error)) << error;

    harness::LoadedPlugin library;
    ASSERT_TRUE(library.load(QUILLORY_LIBRARY, error)) << error;
    harness::RunResult result;
    ASSERT_TRUE(harness::runScene(library.plugin(), scene, result, error, harness::RunSinks{})) << error;
    uint64_t screens = testing_support::kFnvStart;
    for (const harness::Frame& frame : result.frames) {
        std::string raw;
        for (const uint16_t p : frame.pixels) raw += {char(p & 0xFF), char(p >> 8)};
        screens = testing_support::fnv1a(raw, screens);
    }
    std::string trace;
    for (const std::string& line : result.trace) trace += line + '\n';
    EXPECT_EQ(result.frames.size(), size_t(testing_support::kExampleFrames));
    EXPECT_EQ(screens, testing_support::kExampleScreensHash);
    EXPECT_EQ(testing_support::fnv1a(trace), testing_support::kExampleTraceHash);
    EXPECT_FALSE(result.texture);  // the texture is the library's own: not seen through the exports
    EXPECT_TRUE(library.unload());
    std::filesystem::remove_all(game);
}

}  // namespace
