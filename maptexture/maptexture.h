// maptexture/maptexture.h: reading the current map and painting it into the
// map texture, 16 pixels per tile, in the chipset's palette.
//
//   chipset_lookup.cpp  lookUpChipsetFile: the chipset graphic's file name from the host's block
//   map_file.cpp        readMapLayers, parseMapLayers: the two tile layers from the map file
//   tile_painter.cpp    lowerTilePieces, paintLowerTile: water, deep water, animated tiles and autotiles
//   builder.cpp         buildMapTexture, paintMapTexture
//   tile_animation.cpp  the chipset's animation settings, and water and animated tiles moving
//   chipset_record.cpp  parseChipsetRecord: the database's item for the map's chipset
//   standing.cpp        chooseStandingTiles: the tiles that stand up
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace quillory {

// The message box caption and the texts the designer must act on.
inline constexpr const char* kMessageCaption = "Quillory";
inline constexpr const char* kChipsetSlotError =
    "There was an error with retrieving the graphics from this slot.\nPlease rename the tilset, or use a different tileset index";
inline constexpr const char* kMapNotLoadedError =
    "There was an error while trying to load map texture.\nPlease load the map first";
inline constexpr const char* kMapTooLargeError =
    "There was not enough memory for the texture of this map.\nPlease make the map smaller, or split it into several maps";

// A tile id that no layer paints: given to tiles the map file does not supply.
inline constexpr uint16_t kUnsuppliedTile = 0xFFFF;

// Chipset block places read by the lookup.
inline constexpr int kChipsetCheckOffset = 660;
inline constexpr int kChipsetFirstLengthOffset = 664;
inline constexpr int kChipsetFirstTextOffset = 668;

void lookUpChipsetFile();

// The two layers of a map file's bytes, each width * height tiles, row-major
// (none for a size beyond host::kMaxMapTiles).
// Tiles the file does not supply hold kUnsuppliedTile.
struct MapLayers {
    std::vector<uint16_t> lower;
    std::vector<uint16_t> upper;
    bool foundLower = false;
    bool foundUpper = false;
    int32_t chipsetId = 1;     // chunk 0x01 when the file has it whole
};
MapLayers parseMapLayers(std::span<const uint8_t> file, int32_t width, int32_t height);

void readMapLayers();
// The first `cap` bytes (at most) of the game folder's file `name`; none when it cannot be read.
std::vector<uint8_t> readGameFileBytes(std::string_view name, int64_t cap);

// One piece of a lower-layer tile: chipset rectangle (sx, sy, w, h) to
// (dx, dy) of the tile. Pieces are 8 or 16 texels wide and stay inside the
// tile.
struct TilePiece {
    int8_t dx, dy;
    int16_t sx, sy;
    int8_t w, h;
};
// The pieces of a lower-layer tile in painting order, each later one over
// the earlier ones with index 0 left out, on a tile that shows index 0 where
// no piece paints; a tile any of whose pieces reaches outside the chipset
// paints nothing.
struct TilePieces {
    std::array<TilePiece, 8> list{};
    int count = 0;
};
// The pieces of lower-layer id 0..4999 (none for other ids).
TilePieces lowerTilePieces(int32_t id);

// Paints lower-layer id 0..4999 from the chipset at pixel (x, y) of the
// texture, every texel of the tile (index 0 where no piece paints); false,
// with the tile left as it was, when the id has no pieces or one reaches
// outside either image.
bool paintLowerTile(HostImage& texture, const HostImage& chipset, int32_t id, int32_t x, int32_t y);
// The same for animation frame `frame` (0 to 3) of water, deep water or an
// animated tile (the texel columns of water 16 * frame to the right, the
// rows of an animated tile 16 * frame down); frame 0 is paintLowerTile's
// paint, and other ids paint only their frame 0.
bool paintLowerTileFrame(HostImage& texture, const HostImage& chipset, int32_t id, int32_t frame, int32_t x,
                         int32_t y);

// The database's item for chipset `chipsetId` (chipset_record.cpp). terrains:
// the terrain id of each lower tile in the database's order: 3 water tiles,
// 3 animated tiles, 12 autotiles, then the 144 plain tiles (lower ids 5000
// to 5143); a terrain the item leaves out is 1. animationType 0 shows the
// water's frames 1-2-3-2, 1 frames 1-2-3; animationSpeed 0 is slow, 1 fast
// (other values read as 0). The defaults (every terrain 1, type and speed 0)
// when the file, the chipset array or the item cannot be read whole. Trusts
// nothing of the bytes.
struct ChipsetRecord {
    std::array<uint16_t, 162> terrains = filledTerrains();
    int32_t animationType = 0;
    int32_t animationSpeed = 0;

    static constexpr std::array<uint16_t, 162> filledTerrains() {
        std::array<uint16_t, 162> t{};
        for (uint16_t& id : t) id = 1;
        return t;
    }
};
ChipsetRecord parseChipsetRecord(std::span<const uint8_t> database, int32_t chipsetId);
// The terrain index of lower tile id 5000..5143 in that list.
inline constexpr int32_t kFirstPlainTerrainIndex = 18;

// Fills mapTexture.standingMask and standingTiles from viewSettings.upright
// and the layers readMapLayers read: a plain lower tile (5000 to 5143) whose
// terrain stands (the terrains read from the game's database, only when any
// is chosen), and an upper tile 10001 to 10143 whose palette number stands,
// at most kMaxStandingTiles of them in the map's order (row by row, a tile's
// lower layer first); the rest stay on the floor. Both empty when none stands.
void chooseStandingTiles();
// The same choice from a given terrain list, for the tests and the benchmark.
void chooseStandingTiles(const std::array<uint16_t, 162>& terrains);

// Makes both images when absent, loads the chipset graphic, then
// paintMapTexture.
void buildMapTexture();
// Sizes the map texture (mapTexture.texture, which must exist) to the map,
// gives it the chipset's palette and paints both layers from the chipset
// graphic (see-through everywhere when the chipset did not load). When the
// host cannot make a buffer of that size, the texture is left without one
// (the floor shows nothing of the map) and the designer told
// (kMapTooLargeError).
void paintMapTexture(bool chipsetLoaded);

// ---- water and animated tiles moving (tile_animation.cpp) ----


inline constexpr int32_t kSlowFramesPerStep = 24;
inline constexpr int32_t kFastFramesPerStep = 12;
inline constexpr int32_t kAnimatedTileFrames = 4;
// Drawn frames of one animation step at the chipset's speed.
int32_t framesPerStep(int32_t speed);
// Whether lower-layer id moves: water, deep water (0 to 2999) and the three
// animated tiles (3000 to 3149).
bool animates(int32_t lowerId);
// The frame lower-layer id shows at animation step `step` (0 from the start)
// under animation type `type`; 0 for an id that does not move.
int32_t animationFrame(int32_t lowerId, int32_t type, uint32_t step);
// Paints tile (x, y) of the texture as paintMapTexture would with lowerId's
// frame `frame`: the lower layer whole, upperId's cell over it without index
// 0. False, with nothing painted, when the tile is not inside the texture.
bool repaintAnimatedTile(HostImage& texture, const HostImage& chipset, int32_t lowerId, int32_t upperId, int32_t frame,
                         int32_t x, int32_t y);
// Lists the texture's tiles that move and reads the chipset's settings from
// the database, once per paint of the texture (nothing when it was not
// painted from the chipset).
void listAnimatedTiles();
// One drawn frame: lists the tiles if not done, counts the frame, and when
// the animation step changes repaints the tiles whose frame changes, and
// nothing else of the texture.
void stepTileAnimation();

// Chipset cell (column, row) of a plain tile; false when the id has none.
bool lowerTileCell(int32_t id, int32_t& column, int32_t& row);
bool upperTileCell(int32_t id, int32_t& column, int32_t& row);

}  // namespace quillory
