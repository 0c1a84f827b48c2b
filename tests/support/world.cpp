// The fixture files of world.h, written with the project's own writers.
#include "support/world.h"

#include <gtest/gtest.h>

#include "host/game_data.h"
#include "support/fixture.h"

namespace testing_support {

uint8_t synthIndex(int32_t x, int32_t y) {
    // Within a piece: 64 distinct values (x & 7) + 8 (y & 7); the piece number
    // shifts them so that neighbouring pieces differ.
    const uint32_t piece = uint32_t(x / 8) * 37u + uint32_t(y / 8) * 101u;
    const uint32_t inPiece = uint32_t(x & 7) + 8u * uint32_t(y & 7);
    // The remainder is 0 to 254 and the added 1 makes it 1 to 255, so index 0 never comes out. For
    // example, (1, 0) gives 2, while (9, 0) in the next piece gives 1 + (1 + 37 * 64) % 255 = 75.
    return uint8_t(1 + (inPiece + piece * 64u) % 255u);
}

standin::IndexedPng syntheticImage(int32_t width, int32_t height) {
    standin::IndexedPng image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * size_t(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) image.pixels[size_t(y) * size_t(width) + size_t(x)] = synthIndex(x, y);
    image.palette = distinctPalette();
    return image;
}

std::array<uint32_t, 256> distinctPalette() {
    std::array<uint32_t, 256> palette{};
    // Bits 16 to 23 carry the low five bits of i and bits 8 to 15 its top three, so no two entries
    // agree in both. Entry 33 gets 8, 36 and 216.
    for (uint32_t i = 0; i < 256; ++i) palette[i] = ((i * 8) & 0xF8) << 16 | ((i / 32) * 36) << 8 | ((255 - i) & 0xF8);
    return palette;
}

void writePng(const std::filesystem::path& path, const standin::IndexedPng& image) {
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    // ASSERT_TRUE returns from this function only: after a failed write the test is marked failed,
    // but the caller goes on.
    ASSERT_TRUE(standin::writeIndexedPng(path.string(), image, error)) << error;
}

void writeSyntheticChipset(const std::filesystem::path& folder, const std::string& name, int32_t width,
                           int32_t height) {
    writePng(folder / "ChipSet" / (name + ".png"), syntheticImage(width, height));
}

void installMap(const std::filesystem::path& folder, int32_t mapId, const standin::LcfMap& map,
                const std::string& chipset, const std::vector<standin::LcfChunk>& extra) {
    writeBytes(folder / host::mapFileName(mapId), standin::writeLcfMap(map, extra));
    standin::setMap(mapId, map.width, map.height);
    standin::setChipsetBlock(standin::makeChipsetBlock(chipset));
    // The old events must go before the loop adds the map's own, or both sets would stand on the
    // map.
    standin::removeEvents();
    for (const standin::LcfEvent& e : map.events) {
        standin::Character* c = standin::character(standin::addEvent(e.id, e.x, e.y));
        standin::setCharset(*c, e.charset, e.charsetIndex);
        c->record.direction = e.direction;
        c->record.animationStep = e.pattern;
    }
}

standin::LcfMap plainMap(int32_t width, int32_t height, uint16_t lower, uint16_t upper) {
    standin::LcfMap map;
    map.width = width;
    map.height = height;
    map.lower.assign(size_t(width) * size_t(height), lower);
    map.upper.assign(size_t(width) * size_t(height), upper);
    return map;
}

bool dropEventCommands(const std::filesystem::path& mapFile) {
    std::vector<uint8_t> bytes;
    standin::LcfMap plain;
    std::string why;
    // If either the read or the parse fails, the file is left as it was.
    if (!standin::readFile(mapFile.string(), bytes) || !standin::readLcfMap(bytes, plain, why)) return false;
    writeBytes(mapFile, standin::writeLcfMap(plain));
    return true;
}

}  // namespace testing_support
