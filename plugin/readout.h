// plugin/readout.h: what tools and tests may see of the plugin's state, read
// only: the settings, the images the view is built from and the sprites. They
// change the state only through the exports, as a game does.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/state.h"
#include "host/host.h"

namespace quillory::readout {

// The designer's settings.
const ViewSettings& settings();
// The floor texture the last load_map_to_texture painted; absent before one and after a reset.
ImageHandle mapTexture();
// The tile shown outside the map (set_boundary_texture); absent without one.
ImageHandle boundaryTile();
// The panorama above the horizon (set_background); absent without one.
ImageHandle background();
// The panorama's width and how far it turns a degree (-1 without one).
const Panorama& panorama();
// The upper layer's tile ids of the map the last load_map_to_texture read (row-major; empty before one).
const std::vector<uint16_t>& upperLayer();
// The chipset's file name the map texture was painted from, "0" while none was found.
const std::string& chipsetFile();
// The glide of a setting (running false when none runs).
const Glide& glide(GlideSetting setting);
// The sprites the view draws, and the sprite graphics loaded for them.
size_t spriteCount();
size_t spriteImageCount();

}  // namespace quillory::readout
