// The plugin test fixture: a fresh state and world, and the game folder it makes.
#include "support/fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "host/game_data.h"
#include "plugin/exports.h"
#include "core/state.h"

namespace testing_support {

// Each test runs between a setup that frees what an earlier one built and a teardown that checks
// the screen guards, resets the plugin again and deletes the test's folder. comment, drawPicture
// and the gameResets functions call the plugin's entry points directly, with arguments built for
// that call. A failed folder assertion leaves setup early and skips the test body, but teardown
// still runs.
void PluginTest::SetUp() {
    onNewGame();  // frees whatever an earlier test built
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::mapTexture.lowerLayer.clear();
    quillory::mapTexture.upperLayer.clear();
    folder = newTempFolder("quillory-test-");
    ASSERT_FALSE(folder.empty()) << "no temporary folder";
    standin::state().gameFolder = folder.string();
    standin::resetHost();
}

void PluginTest::TearDown() {
    EXPECT_TRUE(standin::screenGuardsIntact()) << "a write landed outside the screen";
    onNewGame();
    std::error_code ignored;
    // The error code overload keeps a failed removal from throwing, and an empty path removes
    // nothing.
    std::filesystem::remove_all(folder, ignored);
}

bool PluginTest::comment(std::string_view text) {
    const ParsedComment parsed = standin::parseComment(text);
    // parsed is a local, so the pointer holds only during this call.
    return onComment(nullptr, &parsed);
}

bool PluginTest::drawPicture(int32_t id) {
    const HostPicture picture{id};
    return onPictureDrawn(&picture);
}

void writeBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::array<std::function<void()>, 3> gameResets() {
    return {[] {
                const HostScriptLine line{host::kTransferToPlace};
                onEventCommand(&line);
            },
            [] { onNewGame(); }, [] { onLoadGame(1, nullptr, 0); }};
}

}  // namespace testing_support
