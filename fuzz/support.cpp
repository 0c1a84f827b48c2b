#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "examples/example_game.h"
#include "plugin/exports.h"
#include "plugin/state.h"
#include "standin/standin.h"

namespace fuzzing {

namespace {

std::filesystem::path processFolder(const char* what) {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("quillory-fuzz-" + std::to_string(::getpid()) + "-" + what);
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    require(!ec, "cannot make the scratch folder " + folder.string());
    return folder;
}

std::filesystem::path* madeGame = nullptr;
std::filesystem::path* madeScratch = nullptr;

void removeFolders() {
    std::error_code ec;
    if (madeGame != nullptr) std::filesystem::remove_all(*madeGame, ec);
    if (madeScratch != nullptr) std::filesystem::remove_all(*madeScratch, ec);
}

void removeAtExit() {
    static const bool registered = std::atexit(removeFolders) == 0;
    (void)registered;
}

}  // namespace

void require(bool ok, std::string_view what) {
    if (ok) return;
    std::fprintf(stderr, "quillory fuzz check failed: %.*s\n", int(what.size()), what.data());
    std::abort();
}

const std::filesystem::path& exampleGame() {
    if (madeGame == nullptr) {
        madeGame = new std::filesystem::path(processFolder("game"));
        removeAtExit();
        require(examples::writeExampleGame(*madeGame), "cannot write the example game");
    }
    return *madeGame;
}

const std::filesystem::path& scratchFolder() {
    if (madeScratch == nullptr) {
        madeScratch = new std::filesystem::path(processFolder("scratch"));
        removeAtExit();
    }
    return *madeScratch;
}

void startWorld(const std::filesystem::path& folder) {
    onNewGame();
    quillory::viewSettings = quillory::ViewSettings{};
    quillory::mapTexture.lowerLayer.clear();
    quillory::mapTexture.upperLayer.clear();
    standin::state().gameFolder = folder.string();
    standin::resetHost();
}

void drawAndCheck(int32_t picture) {
    standin::clearScreen(0x1234);
    standin::state().draws.clear();
    const HostPicture p{picture};
    onPictureDrawn(&p);
    require(standin::screenGuardsIntact(), "a write landed outside the screen");
}

void comment(std::string_view text) {
    const ParsedComment& parsed = standin::parseComment(text);  // the host's own record, reused
    const std::string line(text);
    onComment(line.c_str(), &parsed);
}

void resetAndCheck() {
    onNewGame();
    require(standin::state().images.empty(), "the reset left an image the plugin made");
}

void writeBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    require(bool(out), "cannot write " + path.string());
}

}  // namespace fuzzing
