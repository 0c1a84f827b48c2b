#include "support/fixture.h"

#include <cstdlib>
#include <fstream>
#include <random>

#include "plugin/exports.h"
#include "plugin/state.h"

namespace testing_support {

// A new folder of its own (no mkdtemp on Windows).
std::filesystem::path makeTemporaryFolder(std::string_view prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate =
            std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(random()));
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error)) return candidate;
    }
    return {};
}

bool fileSystemIgnoresCase(const std::filesystem::path& folder) {
    const auto probe = folder / "quillory-case-probe";
    { std::ofstream(probe).put('x'); }
    std::error_code error;
    const bool ignores = std::filesystem::exists(folder / "QUILLORY-CASE-PROBE", error);
    std::filesystem::remove(probe, error);
    return ignores;
}

void PluginTest::SetUp() {
    onNewGame();  // frees whatever an earlier test built
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::mapTexture.lowerLayer.clear();
    quillory::mapTexture.upperLayer.clear();
    folder = makeTemporaryFolder("quillory-test-");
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
