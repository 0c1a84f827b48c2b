// The PNG reader, and what the plugin does with a graphic it reads.
//
// Input: the bytes of a file. Checks: a file that reads has one byte per
// pixel; written again it reads back unchanged (size, indexes, palette);
// loaded as the panorama and as a sprite sheet it gives a frame that leaves
// the guard space around the screen untouched.
#include <string>

#include "fuzz/support.h"
#include "standin/standin.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = fuzzing::scratchFolder();
    const std::filesystem::path input = folder / "Picture" / "In.png", again = folder / "again.png";
    static const bool ready = std::filesystem::create_directories(folder / "Picture") || true;
    (void)ready;
    fuzzing::writeBytes(input, {data, size});

    standin::IndexedPng png;
    std::string error;
    if (!standin::readIndexedPng(input.string(), png, error)) {
        fuzzing::require(!error.empty(), "a refused file without a reason");
        return 0;
    }
    fuzzing::require(png.width > 0 && png.height > 0 && png.pixels.size() == size_t(png.width) * size_t(png.height),
                     "the pixels do not match the size");

    // Larger images are read, but not written again: slow, and no deeper.
    if (png.pixels.size() > (size_t(1) << 22)) return 0;

    standin::IndexedPng back;
    fuzzing::require(standin::writeIndexedPng(again.string(), png, error), "cannot write what was read: " + error);
    fuzzing::require(standin::readIndexedPng(again.string(), back, error), "cannot read what was written: " + error);
    fuzzing::require(back.width == png.width && back.height == png.height && back.pixels == png.pixels &&
                         back.palette == png.palette,
                     "written and read back, the image changed");

    // Through the plugin: the panorama above the horizon, and the hero's sheet.
    fuzzing::startWorld(folder);
    standin::setMap(1, 20, 15);
    fuzzing::comment("@set_background \"picture\\in.PNG\"");
    fuzzing::comment("@load_map_to_texture");
    fuzzing::comment("@change_hero_sprite \"Picture/In.png\", 24, 32, " + std::to_string(1 + size % 8));
    fuzzing::comment("@init_mode7 true");
    fuzzing::drawAndCheck();
    fuzzing::comment("@rotate_to " + std::to_string(size % 360));
    fuzzing::drawAndCheck();
    fuzzing::resetAndCheck();
    return 0;
}
