// load_map_to_texture: read the map, load its chipset graphic, paint every
// lower-layer tile and then every upper-layer tile into the map texture, and
// list the sprites. Index 0 of the texture (the chipset's see-through colour,
// and every texel no tile paints) shows black.
//
// Plain tiles name one 16 x 16 chipset cell (column, row in cells):
//   lower, id >= 5000, d = id - 5000:  ((d mod 6) + 6 (d / 96) + 12, (d mod 96) / 6)
//   upper, e = id - 9952:              ((e mod 6) + 6 (e / 96) + 18, (e mod 96) / 6)
#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "host/game_file.h"
#include "host/masked_copy.h"
#include "maptexture/maptexture.h"
#include "core/state.h"

namespace quillory {

namespace {

constexpr int32_t kChipsetWidth = 480;
constexpr int32_t kChipsetHeight = 256;
constexpr int32_t kFirstPlainLower = 5000;
constexpr int32_t kFirstUpper = 9952;

bool plainCell(int32_t index, int32_t firstColumn, int32_t& column, int32_t& row) {
    if (index < 0) return false;
    column = (index % 6) + 6 * (index / 96) + firstColumn;
    row = (index % 96) / 6;
    return true;
}

// The chipset's palette with its see-through entry 0 black: the floor shows
// the empty screen where the designer painted nothing. The chipset keeps its
// own palette, so characters drawn from it keep their transparency.
std::array<uint32_t, 256> floorPalette(const uint32_t* chipsetPalette) {
    std::array<uint32_t, 256> palette{};
    if (chipsetPalette != nullptr) std::copy(chipsetPalette, chipsetPalette + 256, palette.begin());
    palette[0] = 0x000000;
    return palette;
}

void copyCell(HostImage& texture, const HostImage& chipset, int32_t column, int32_t row, int32_t x, int32_t y) {
    // maskedCopy copies nothing when the cell is not wholly inside the chipset.
    maskedCopy(texture, x, y, chipset, column * 16, row * 16, 16, 16, 0);
}

}  // namespace

bool lowerTileCell(int32_t id, int32_t& column, int32_t& row) {
    return plainCell(id - kFirstPlainLower, 12, column, row);
}

bool upperTileCell(int32_t id, int32_t& column, int32_t& row) {
    return plainCell(id - kFirstUpper, 18, column, row);
}

void buildMapTexture() {
    if (mapTexture.chipsetFile == "0") {
        host::messageBox(kMessageCaption, kMapNotLoadedError);
        return;
    }
    if (!mapTexture.chipsetGraphic) mapTexture.chipsetGraphic = host::createImage();
    if (!mapTexture.texture) mapTexture.texture = host::createImage();

    // A new buffer holds whatever the host's allocator left in it: both
    // images start see-through, so that nothing shows that was not painted.
    host::setImageSize(mapTexture.chipsetGraphic, kChipsetWidth, kChipsetHeight);
    if (HostImage* fresh = host::image(mapTexture.chipsetGraphic)) fillImage(*fresh, 0);
    host::setImageMask(mapTexture.chipsetGraphic, true);
    // The lookup keeps the name with ".png"; the graphic is found by the name
    // the database gives, with whichever extension the file has.
    std::string_view chipsetName = mapTexture.chipsetFile;
    if (chipsetName.ends_with(".png")) chipsetName.remove_suffix(4);
    const std::string chipsetPath = graphicFileName("ChipSet/" + std::string(chipsetName));
    const bool loaded = host::loadImage(mapTexture.chipsetGraphic, chipsetPath.c_str(), true, true);

    host::setImageSize(mapTexture.texture, mapTexture.widthPixels, mapTexture.heightPixels);
    host::setImageMask(mapTexture.texture, true);

    HostImage* chipset = host::image(mapTexture.chipsetGraphic);
    HostImage* texture = host::image(mapTexture.texture);
    if (chipset == nullptr || texture == nullptr) return;
    host::setImagePalette(mapTexture.texture, floorPalette(chipset->palette).data());
    const int32_t w = mapTexture.widthTiles, h = mapTexture.heightTiles;
    const size_t tiles = size_t(w) * size_t(h);
    // A chipset that did not load has nothing to paint from: the floor is
    // see-through everywhere.
    if (!loaded || mapTexture.lowerLayer.size() < tiles || mapTexture.upperLayer.size() < tiles) {
        fillImage(*texture, 0);
        return;
    }

    // Every piece of a tile stays inside the tile's own 16 x 16 pixels, so
    // painting each tile's lower and then upper layer before the next tile
    // gives the texture that painting the whole lower layer first gives,
    // while the strip being painted is still in the cache.
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = size_t(x) + size_t(y) * size_t(w);
            const int32_t lower = mapTexture.lowerLayer[at], upper = mapTexture.upperLayer[at];
            int32_t column = 0, row = 0;
            // The lower layer writes every texel of its tile, index 0 where
            // it is see-through or paints nothing; the upper layer leaves
            // its index 0 out.
            bool written = false;
            if (lower <= 4999) {
                written = paintLowerTile(lower, 16 * x, 16 * y);
            } else if (lowerTileCell(lower, column, row)) {
                written = plainCopy(*texture, 16 * x, 16 * y, *chipset, column * 16, row * 16, 16, 16);
            }
            if (!written) fillRect(*texture, 16 * int64_t(x), 16 * int64_t(y), 16, 16, 0);
            if (upperTileCell(upper, column, row)) copyCell(*texture, *chipset, column, row, 16 * x, 16 * y);
        }
    }
}

}  // namespace quillory
