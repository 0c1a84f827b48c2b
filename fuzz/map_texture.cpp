// The map file reader with the texture builder and a frame.
//
// Input: width, height, flags, hero x, hero y (one byte each), then the bytes
// of Map0001.lmu. The host's map size is width % 96 by height % 96 tiles.
// flags: bits 0-1 the chipset graphic (full, small, tiny, missing); bit 2 the
// map file's name in other letter case; bit 3 wrapping (along the axes the
// map file's scroll type loops along, as quick mode sets it, when the chunk
// reader reads the file; both ways otherwise); bit 4 a boundary tile; bits 5-7 the view angle in steps of 45 degrees.
//
// Checks: the texture has the host's size; a file the chunk reader reads,
// written again in the runtime's format, gives the plugin exactly its layers;
// the frame leaves the guard space around the screen untouched; the reset
// destroys every image the plugin made. Then the same bytes serve as the
// game's database (RPG_RT.ldb) too, with tiles chosen to stand: the terrain
// reader, the standing tiles' build and a frame with them, checked alike.
#include <string>
#include <vector>

#include "fuzz/support.h"
#include "core/state.h"
#include "maptexture/maptexture.h"
#include "standin/lcf.h"
#include "standin/standin.h"

namespace {

const char* const kChipsets[] = {"Full", "Small", "Tiny", "Missing"};

void writeChipsets(const std::filesystem::path& folder) {
    const int sizes[3][2] = {{480, 256}, {240, 128}, {7, 5}};
    std::filesystem::create_directories(folder / "ChipSet");
    for (int k = 0; k < 3; ++k) {
        standin::IndexedPng png;
        png.width = sizes[k][0];
        png.height = sizes[k][1];
        png.pixels.resize(size_t(png.width) * size_t(png.height));
        for (size_t i = 0; i < png.pixels.size(); ++i) png.pixels[i] = uint8_t((i * 7 + i / 480 * 13) % 256);
        for (uint32_t i = 0; i < 256; ++i) png.palette[i] = i * 0x010305u;
        std::string error;
        fuzzing::require(standin::writeIndexedPng((folder / "ChipSet" / (std::string(kChipsets[k]) + ".png")).string(),
                                                  png, error),
                         error);
    }
}

void loadMap(const std::filesystem::path& folder, std::span<const uint8_t> file, bool otherCase) {
    std::error_code ec;
    std::filesystem::remove(folder / "Map0001.lmu", ec);
    std::filesystem::remove(folder / "mAP0001.LMU", ec);
    fuzzing::writeBytes(folder / (otherCase ? "mAP0001.LMU" : "Map0001.lmu"), file);
    fuzzing::comment("@load_map_to_texture");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& folder = fuzzing::scratchFolder();
    static const bool ready = (writeChipsets(folder), true);
    (void)ready;

    fuzzing::Input in{{data, size}};
    const int32_t width = in.byte() % 96, height = in.byte() % 96;
    const uint8_t flags = in.byte();
    const int32_t heroX = int8_t(in.byte()), heroY = int8_t(in.byte());
    const std::span<const uint8_t> file = in.data;

    fuzzing::startWorld(folder);
    standin::setMap(1, width, height);
    standin::setChipsetBlock(standin::makeChipsetBlock(kChipsets[flags & 3]));
    standin::hero().record.x = heroX;
    standin::hero().record.y = heroY;
    standin::centreScrollOnHero();
    loadMap(folder, file, (flags & 4) != 0);

    const size_t tiles = size_t(width) * size_t(height);
    fuzzing::require(quillory::mapTexture.widthTiles == width && quillory::mapTexture.heightTiles == height,
                     "the texture is not of the host's map size");
    fuzzing::require(quillory::mapTexture.lowerLayer.size() == tiles && quillory::mapTexture.upperLayer.size() == tiles,
                     "a layer is not of the host's map size");
    const HostImage* texture = host::image(quillory::mapTexture.texture);
    fuzzing::require(texture != nullptr && texture->width == width * 16 && texture->height == height * 16,
                     "the texture image is not 16 pixels a tile");

    // The same map in the runtime's own format: the plugin reads the layers
    // the chunk reader read, tiles the file lacks being 0 as the writer pads them.
    standin::LcfMap lcf;
    std::string error;
    const bool readable = standin::readLcfMap(file, lcf, error);
    if (readable) {
        lcf.width = width;
        lcf.height = height;
        loadMap(folder, standin::writeLcfMap(lcf), (flags & 4) != 0);
        for (size_t i = 0; i < tiles; ++i) {
            fuzzing::require(quillory::mapTexture.lowerLayer[i] == (i < lcf.lower.size() ? lcf.lower[i] : 0),
                             "the plugin's lower layer differs from the chunk reader's");
            fuzzing::require(quillory::mapTexture.upperLayer[i] == (i < lcf.upper.size() ? lcf.upper[i] : 0),
                             "the plugin's upper layer differs from the chunk reader's");
        }
    }

    if (flags & 8) {
        const int32_t loops = readable ? lcf.scrollType : 3;
        fuzzing::comment(loops == 1 ? "@set_wrapping true, vertical"
                         : loops == 2 ? "@set_wrapping true, horizontal"
                                      : "@set_wrapping true");
    }
    if (flags & 16) fuzzing::comment("@set_boundary_texture 0, 0");
    fuzzing::comment("@rotate_to " + std::to_string(45 * (flags >> 5)));
    fuzzing::comment("@init_mode7 true");
    fuzzing::drawAndCheck();
    fuzzing::resetAndCheck();

    (void)quillory::parseChipsetRecord(file, 1 + (heroY & 3)).terrains;
    fuzzing::writeBytes(folder / "RPG_RT.ldb", file);
    fuzzing::comment("@set_upright_terrain 1, 2, 3, 5, 8, 13, 21, 34, 55, 89");
    fuzzing::comment("@set_upright_tiles 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, "
                     "23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, "
                     "48, 49, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 143");
    loadMap(folder, file, (flags & 4) != 0);
    fuzzing::require(quillory::mapTexture.standingTiles.size() <= 2 * tiles &&
                         (quillory::mapTexture.standingMask.empty() || quillory::mapTexture.standingMask.size() == tiles),
                     "more standing tiles than the map's layers");
    fuzzing::comment("@init_mode7 true");
    fuzzing::drawAndCheck();
    fuzzing::resetAndCheck();
    return 0;
}
