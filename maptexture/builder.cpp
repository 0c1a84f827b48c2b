// load_map_to_texture: read the map, load its chipset graphic, paint every
// lower-layer tile and then every upper-layer tile into the map texture, and
// list the sprites. A layer that stands up (mapTexture.standingMask) is left
// out: the sprite pass draws it. Index 0 of the texture (the chipset's see-through colour,
// and every texel no tile paints) shows black.
//
// Plain tiles name one 16 x 16 chipset cell (column, row in cells):
//   lower, id >= 5000, d = id - 5000:  ((d mod 6) + 6 (d / 96) + 12, (d mod 96) / 6)
//   upper, e = id - 9952:              ((e mod 6) + 6 (e / 96) + 18, (e mod 96) / 6)
#include <algorithm>
#include <array>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

}  // namespace

bool lowerTileCell(int32_t id, int32_t& column, int32_t& row) {
    return plainCell(id - kFirstPlainLower, 12, column, row);
}

bool upperTileCell(int32_t id, int32_t& column, int32_t& row) {
    return plainCell(id - kFirstUpper, 18, column, row);
}

namespace {

// No tile stands (a mask that does not fit the map is not used).
const std::vector<uint8_t> kNoStanding;

// Index 0 everywhere: the layer of a tile that paints nothing on it.
constexpr uint8_t kClearCell[256] = {};

// The lower layers of ids 0 to 4999, each painted once per build into a
// 16 x 16 tile of its own, for the ids the map uses: at most `ids` of them.
class LowerTiles {
public:
    LowerTiles(const HostImage& chipset, size_t ids)
        : chipset_(chipset), tiles_(std::make_unique_for_overwrite<uint8_t[]>(std::min<size_t>(ids, kFirstPlainLower) * 256)) {}

    // The painted tile of id, or null when it paints nothing.
    const uint8_t* tile(int32_t id) {
        if (id < 0 || id >= kFirstPlainLower) return nullptr;
        int16_t& at = slot_[size_t(id)];
        if (at == kUnpainted) at = paint(id);
        return at >= 0 ? &tiles_[size_t(at) * 256] : nullptr;
    }

private:
    static constexpr int16_t kUnpainted = -2, kNothing = -1;

    int16_t paint(int32_t id) {
        HostImage tile;
        tile.width = tile.height = 16;
        tile.pixels = &tiles_[size_t(painted_) * 256];
        if (!paintLowerTile(tile, chipset_, id, 0, 0)) return kNothing;
        return painted_++;
    }

    const HostImage& chipset_;
    // Where each id's tile is (at most 5000 of them), or kUnpainted, kNothing.
    std::vector<int16_t> slot_ = std::vector<int16_t>(size_t(kFirstPlainLower), kUnpainted);
    std::unique_ptr<uint8_t[]> tiles_;  // the painted tiles, in the order they were first asked for
    int16_t painted_ = 0;
};

}  // namespace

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
    paintMapTexture(loaded);
}

void paintMapTexture(bool chipsetLoaded) {
    mapTexture.animation = TileAnimation{};
    // A host that cannot make a buffer this large (a 32-bit process whose
    // address space has no hole of that size) throws or leaves the image
    // without one: nothing of the map is drawn, and the designer is told why.
    bool sized = true;
    try {
        host::setImageSize(mapTexture.texture, mapTexture.widthPixels, mapTexture.heightPixels);
    } catch (const std::bad_alloc&) {
        sized = false;
    }
    host::setImageMask(mapTexture.texture, true);

    HostImage* chipset = host::image(mapTexture.chipsetGraphic);
    HostImage* texture = host::image(mapTexture.texture);
    if (chipset == nullptr || texture == nullptr) return;
    const int32_t w = mapTexture.widthTiles, h = mapTexture.heightTiles;
    const size_t tiles = size_t(w) * size_t(h);
    if (!sized || (tiles > 0 && (texture->pixels == nullptr || texture->width != mapTexture.widthPixels ||
                                 texture->height != mapTexture.heightPixels))) {
        host::setImageSize(mapTexture.texture, 0, 0);
        host::messageBox(kMessageCaption, kMapTooLargeError);
        return;
    }
    host::setImagePalette(mapTexture.texture, floorPalette(chipset->palette).data());
    // A chipset that did not load has nothing to paint from: the floor is
    // see-through everywhere.
    if (!chipsetLoaded || mapTexture.lowerLayer.size() < tiles || mapTexture.upperLayer.size() < tiles) {
        fillImage(*texture, 0);
        return;
    }
    if (tiles == 0) return;

    // Every texel is written once, a tile at a time: the upper layer's texel
    // where it is not index 0, else the lower layer's, which is index 0 where
    // it is see-through or paints nothing. That is what painting each tile's
    // lower layer in full and then its upper layer without index 0 gives. A
    // layer reaching outside the chipset (as loaded) paints nothing of its
    // tile.
    LowerTiles lowerTiles(*chipset, tiles);
    const int32_t columns = chipset->pixels != nullptr ? chipset->width / 16 : 0, rows = chipset->height / 16;
    const int64_t cellStride = chipset->width;
    auto cell = [&](int32_t column, int32_t row) -> const uint8_t* {
        if (column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
        return chipset->pixels + int64_t(row) * 16 * cellStride + int64_t(column) * 16;
    };
    const int64_t line = texture->width;
    const std::vector<uint8_t>& standingMask =
        mapTexture.standingMask.size() == tiles ? mapTexture.standingMask : kNoStanding;
    for (int32_t y = 0; y < h; ++y) {
        uint8_t* out = texture->pixels + int64_t(y) * 16 * line;
        for (int32_t x = 0; x < w; ++x, out += 16) {
            const size_t at = size_t(x) + size_t(y) * size_t(w);
            // A standing layer is drawn upright by the sprite pass, not here:
            // a standing lower layer leaves index 0 (black) under the upper one.
            const uint8_t standing = standingMask.empty() ? 0 : standingMask[at];
            const int32_t lower = mapTexture.lowerLayer[at], upper = mapTexture.upperLayer[at];
            int32_t column = 0, row = 0;
            const uint8_t* under = nullptr;
            int64_t underStride = cellStride;
            if ((standing & 1) != 0) {
            } else if (lower < kFirstPlainLower) {
                under = lowerTiles.tile(lower);
                underStride = 16;
            } else if (lowerTileCell(lower, column, row)) {
                under = cell(column, row);
            }
            const uint8_t* over =
                (standing & 2) == 0 && upperTileCell(upper, column, row) ? cell(column, row) : nullptr;
            overlayTile(out, line, under != nullptr ? under : kClearCell, under != nullptr ? underStride : 16,
                        over != nullptr ? over : kClearCell, over != nullptr ? cellStride : 16);
        }
    }
    mapTexture.animation.painted = true;
}

}  // namespace quillory
