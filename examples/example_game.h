// examples/example_game.h: the example game, written by the project's own code.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace examples {

// Writes the example game into `folder` (created when missing): ChipSet/Meadow.png,
// CharSet/Folk.png, Panorama/Sky.png, Picture/Obelisk.png, Picture/Walker.png,
// Map0001.lmu, Map0002.lmu (the same meadow with the tour's set-up), RPG_RT.ldb
// (with the party) and RPG_RT.lmt (the map tree and the start). False when a
// file cannot be written.
bool writeExampleGame(const std::filesystem::path& folder);

// The view's set-up as the map's first event carries it, one comment each, in
// order, on its parallel-process page (examples/example.scene runs the same
// lines).
std::span<const std::string_view> exampleSetupComments();

// Map 2's set-up (examples/tour.scene runs the same lines): the newer words.
std::span<const std::string_view> tourSetupComments();

}  // namespace examples
