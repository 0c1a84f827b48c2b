// examples/example_game.h: the example game, written by the project's own code.
#pragma once

#include <filesystem>

namespace examples {

// Writes the example game into `folder` (created when missing): ChipSet/Meadow.png,
// CharSet/Folk.png, Panorama/Sky.png, Picture/Obelisk.png, Map0001.lmu,
// RPG_RT.ldb (with the party) and RPG_RT.lmt (the map tree and the start). False when a file cannot be written.
bool writeExampleGame(const std::filesystem::path& folder);

}  // namespace examples
