// The fixture every plugin test starts from: the plugin's state as at load,
// a fresh stand-in world, and an empty game folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "host/host.h"
#include "standin/standin.h"

namespace testing_support {

class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Parses the text as the host does and hands it to onComment.
    bool comment(std::string_view text);
    // The host draws picture `id`.
    bool drawPicture(int32_t id = 1);

    std::filesystem::path folder;   // the game folder
};

// The three ways a game throws the view away, as the runtime calls the
// plugin for them: a map change (a transfer), a new game, a loaded game.
std::array<std::function<void()>, 3> gameResets();

// A new, empty folder in the system's temporary folder (standin/game_folder.cpp).
using standin::newTempFolder;

// Writes bytes to a file, creating its folders.
void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace testing_support
