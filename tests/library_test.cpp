// libquillory.so as the runtime sees it: loaded with dlopen into a program
// that provides the host operations, driven only through its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "host/host.h"
#include "standin/standin.h"

namespace {

using CommentFn = bool (*)(const char*, const ParsedComment*, const HostScriptLine*, const void*, int32_t, int32_t,
                           int32_t, int32_t*);
using PictureFn = bool (*)(const HostPicture*);
using NewGameFn = void (*)();
using LoadGameFn = void (*)(int32_t, const char*, int32_t);
using EventCommandFn = bool (*)(const HostScriptLine*, const void*, int32_t, int32_t, int32_t, int32_t*);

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
    void* library = ::dlopen(QUILLORY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    const auto* version = static_cast<const int32_t*>(::dlsym(library, "linkVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(*version, 2);

    auto onComment = reinterpret_cast<CommentFn>(::dlsym(library, "onComment"));
    auto onPictureDrawn = reinterpret_cast<PictureFn>(::dlsym(library, "onPictureDrawn"));
    auto onNewGame = reinterpret_cast<NewGameFn>(::dlsym(library, "onNewGame"));
    auto onLoadGame = reinterpret_cast<LoadGameFn>(::dlsym(library, "onLoadGame"));
    auto onEventCommand = reinterpret_cast<EventCommandFn>(::dlsym(library, "onEventCommand"));
    ASSERT_TRUE(onComment && onPictureDrawn && onNewGame && onLoadGame && onEventCommand);

    auto say = [&](const char* text) {
        const ParsedComment parsed = standin::parseComment(text);
        return onComment(nullptr, &parsed, nullptr, nullptr, 0, 0, 0, nullptr);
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
    EXPECT_TRUE(onPictureDrawn(&picture));
    EXPECT_EQ(standin::screenPixel(0, 0), 0x1234);

    // A map transfer resets: drawing is disabled again.
    const HostScriptLine other{10820}, transfer{10810};
    EXPECT_TRUE(onEventCommand(&other, nullptr, 0, 0, 0, nullptr));
    say("@is_mode7_rendering 2");
    EXPECT_TRUE(standin::switchOn(2));
    EXPECT_TRUE(onEventCommand(&transfer, nullptr, 0, 0, 0, nullptr));
    say("@is_mode7_rendering 2");
    EXPECT_FALSE(standin::switchOn(2));
    onNewGame();
    onLoadGame(1, nullptr, 0);
    EXPECT_EQ(::dlclose(library), 0);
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

    void* library = ::dlopen(QUILLORY_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto onComment = reinterpret_cast<CommentFn>(::dlsym(library, "onComment"));
    for (const char* text : {"@load_map_to_texture", "@add_sprite a, \"Picture/s.png\", 32, 32, 8, 1, 1",
                             "@set_boundary_texture 0, 0", "@change_hero_sprite \"Picture/s.png\", 32, 32, 8"}) {
        const ParsedComment parsed = standin::parseComment(text);
        onComment(nullptr, &parsed, nullptr, nullptr, 0, 0, 0, nullptr);
    }
    ASSERT_TRUE(standin::state().messages.empty());
    const size_t live = standin::state().images.size();
    ASSERT_EQ(live, 4u);  // chipset graphic, texture, cached sprite graphic, boundary tile
    const uint32_t chipsetId = standin::state().images.begin()->first;
    standin::state().destroyed.clear();
    EXPECT_EQ(::dlclose(library), 0);
    EXPECT_EQ(standin::state().destroyed, (std::vector<uint32_t>{chipsetId, chipsetId + 1}));
    EXPECT_EQ(standin::state().images.size(), 2u);
    std::filesystem::remove_all(folder);
}

}  // namespace
