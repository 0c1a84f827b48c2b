// The fuzz targets' shared helpers: the world each input runs in, and the checks after it.
#include "fuzz/support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "examples/example_game.h"
#include "plugin/exports.h"
#include "core/state.h"
#include "standin/standin.h"

namespace fuzzing {

namespace {

// Builds a folder name from the process id and `what`, so targets running side by side do not
// share files. Whatever stands under that name is removed first, so the caller starts with an
// empty folder.
std::filesystem::path processFolder(const char* what) {
    const std::filesystem::path shm = "/dev/shm";
    std::error_code ec;
    const std::filesystem::path base =
        std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
    const std::filesystem::path folder = base / ("quillory-fuzz-" + std::to_string(::getpid()) + "-" + what);
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    // create_directories clears `ec` when it succeeds, so this judges only the creation, not the
    // removal before it.
    require(!ec, "cannot make the scratch folder " + folder.string());
    return folder;
}

// Both stay null until first asked for, which removeFolders reads as nothing to remove. The paths
// are never deleted, so they are still valid when the exit handler runs.
std::filesystem::path* madeGame = nullptr;
std::filesystem::path* madeScratch = nullptr;

void removeFolders() {
    std::error_code ec;
    if (madeGame != nullptr) std::filesystem::remove_all(*madeGame, ec);
    if (madeScratch != nullptr) std::filesystem::remove_all(*madeScratch, ec);
}

void removeAtExit() {
    // A local static is initialised once, so the handler is registered a single time although both
    // folder functions call this.
    static const bool registered = std::atexit(removeFolders) == 0;
    (void)registered;
}

}  // namespace

void require(bool ok, std::string_view what) {
    if (ok) return;
    // A string_view need not end in a zero byte, hence the explicit length.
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
    // onNewGame is what empties the host's list of images, as resetAndCheck requires, so it runs
    // before the host itself is reset.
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
    // The copy gives onComment a zero-terminated string, which a string_view does not promise.
    const std::string line(text);
    onComment(line.c_str(), &parsed);
}

void resetAndCheck() {
    onNewGame();
    require(standin::state().images.empty(), "the reset left an image the plugin made");
}

void checkGraphic(const standin::IndexedPng& image, std::span<const uint8_t> file, const std::string& fileName,
                  bool (*decode)(const std::vector<uint8_t>&, standin::IndexedPng&, std::string&),
                  bool (*encode)(const standin::IndexedPng&, std::vector<uint8_t>&)) {
    // The sides are known to be positive before the casts, and the product is taken in size_t
    // rather than in 32 bits.
    require(image.width > 0 && image.height > 0 && image.pixels.size() == size_t(image.width) * size_t(image.height),
            "the pixels do not match the size");
    auto same = [&image](const standin::IndexedPng& other) {
        return other.width == image.width && other.height == image.height && other.pixels == image.pixels &&
               other.palette == image.palette;
    };
    const std::filesystem::path& folder = scratchFolder();
    const std::filesystem::path input = folder / "Picture" / fileName;
    std::error_code ec;
    std::filesystem::create_directories(input.parent_path(), ec);
    writeBytes(input, file);
    standin::IndexedPng fromFile;
    std::string error;
    require(standin::readIndexedImage(input.string(), fromFile, error) && same(fromFile),
            "read from a file, the image differs: " + error);

    // Larger images are read, but not written again: slow, and no deeper.
    if (image.pixels.size() > (size_t(1) << 22)) return;
    std::vector<uint8_t> again;
    // Only images of at most 4,194,304 pixels (2048 x 2048, say) get this far; larger ones skip
    // the plugin run below too. An encoder that returns false is no finding: the round trip is
    // just left out.
    if (encode(image, again)) {
        standin::IndexedPng back;
        require(decode(again, back, error), "cannot read what was written: " + error);
        require(same(back), "written and read back, the image changed");
    }

    // Through the plugin, by the name without its extension.
    const std::string stem = "Picture/" + std::filesystem::path(fileName).stem().string();
    // The scratch folder becomes the game folder, so `stem` leads to the file written above.
    startWorld(folder);
    standin::setMap(1, 20, 15);
    comment("@set_background \"" + stem + "\"");
    comment("@load_map_to_texture");
    // The last argument follows from the file's length, so a replay repeats it: 21 bytes give 1 +
    // 21 % 8 = 6, within 1 to 8. The rotation below is then 21 degrees.
    comment("@change_hero_sprite \"" + stem + "\", 24, 32, " + std::to_string(1 + file.size() % 8));
    comment("@add_sprite s, \"" + stem + "\", 24, 32, 1, 1, 1");
    comment("@change_hero_sprite \"" + stem + "\", 24, 32, " + std::to_string(1 + file.size() % 8));
    comment("@init_mode7 true");
    drawAndCheck();
    comment("@rotate_to " + std::to_string(file.size() % 360));
    drawAndCheck();
    resetAndCheck();
}

void writeBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
    // Truncating matters because checkGraphic writes the same name for input after input: a
    // shorter file must not keep the tail of a longer one.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    require(bool(out), "cannot write " + path.string());
}

}  // namespace fuzzing
