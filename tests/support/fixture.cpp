#include "support/fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "plugin/exports.h"
#include "plugin/state.h"

namespace testing_support {

void PluginTest::SetUp() {
    onNewGame();  // frees whatever an earlier test built
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::mapTexture.lowerLayer.clear();
    quillory::mapTexture.upperLayer.clear();
    // A new folder of the test's own (no mkdtemp on Windows).
    std::random_device seed;
    std::mt19937_64 random(seed());
    folder.clear();
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() / ("quillory-test-" + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) folder = candidate;
    }
    ASSERT_FALSE(folder.empty()) << "no temporary folder";
    standin::state().gameFolder = folder.string();
    standin::resetHost();
}

void PluginTest::TearDown() {
    EXPECT_TRUE(standin::screenGuardsIntact()) << "a write landed outside the screen";
    onNewGame();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

bool PluginTest::comment(std::string_view text) {
    const ParsedComment parsed = standin::parseComment(text);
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

}  // namespace testing_support
