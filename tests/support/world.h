// Fixture files written with the project's own code: a synthetic chipset whose
// 8 x 8 pieces each hold distinct indexes (none of them 0), and map files in
// the runtime's format installed as the host's current map.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "standin/lcf.h"
#include "standin/standin.h"

namespace testing_support {

// The synthetic chipset's index at (x, y): never 0, and no two pixels of an
// 8 x 8 piece alike; pieces differ from each other too.
uint8_t synthIndex(int32_t x, int32_t y);
standin::IndexedPng syntheticImage(int32_t width, int32_t height);
// A palette whose colours all differ in RGB565.
std::array<uint32_t, 256> distinctPalette();

void writePng(const std::filesystem::path& path, const standin::IndexedPng& image);

// Writes folder/ChipSet/<name>.png as the synthetic chipset (480 x 256 by default).
void writeSyntheticChipset(const std::filesystem::path& folder, const std::string& name, int32_t width = 480,
                           int32_t height = 256);

// Writes folder/MapNNNN.lmu and makes it the host's current map: its id, its
// size, and a chipset block naming `chipset`. The host's events are replaced
// by the map's.
void installMap(const std::filesystem::path& folder, int32_t mapId, const standin::LcfMap& map,
                const std::string& chipset, const std::vector<standin::LcfChunk>& extra = {});

// Writes the map file again without its events' commands (the reader keeps
// none): a game's map without the set-up comments of its event pages.
// False when the file does not read.
bool dropEventCommands(const std::filesystem::path& mapFile);

// A map of width x height with every lower tile `lower` and every upper tile `upper`.
standin::LcfMap plainMap(int32_t width, int32_t height, uint16_t lower, uint16_t upper);

}  // namespace testing_support
