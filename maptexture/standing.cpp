// The tiles that stand up from the floor: the lower tiles whose terrain the
// designer chose (set_upright_terrain), read from the database's chipset, and
// the upper tiles chosen by their palette number (set_upright_tiles).
//
// Which lower tiles can stand: only the plain ones (ids 5000 to 5143, terrain
// index 18 + id - 5000), each drawn from its one chipset cell. Water,
// animated tiles and autotiles are composed of pieces and stay on the floor
// whatever their terrain. Upper tile 10000 (palette number 0, the see-through
// first tile every empty upper cell holds) never stands.
#include <algorithm>
#include <string>

#include "host/lcf_chunks.h"
#include "host/limits.h"
#include "maptexture/maptexture.h"
#include "core/state.h"

namespace quillory {

namespace {

constexpr int32_t kFirstPlainLower = 5000, kPlainLowerTiles = 144;
constexpr int32_t kFirstUpperTile = 10000;

}  // namespace

void chooseStandingTiles(const std::array<uint16_t, 162>& terrains) {
    mapTexture.standingMask.clear();
    mapTexture.standingTiles.clear();
    const UprightChoice& choice = viewSettings.upright;
    if (!choice.any()) return;
    const int32_t w = mapTexture.widthTiles, h = mapTexture.heightTiles;
    const size_t tiles = size_t(w) * size_t(h);
    if (tiles == 0 || mapTexture.lowerLayer.size() < tiles || mapTexture.upperLayer.size() < tiles) return;

    // Whether each plain lower tile and each upper tile stands, decided once.
    bool lowerStands[kPlainLowerTiles] = {}, upperStands[kUpperPaletteTiles] = {};
    for (int32_t i = 0; i < kPlainLowerTiles; ++i)
        lowerStands[i] = choice.terrainStands(terrains[size_t(kFirstPlainTerrainIndex + i)]);
    for (int32_t n = 1; n < kUpperPaletteTiles; ++n) upperStands[n] = choice.upperStands(n);

    std::vector<uint8_t> mask(tiles, 0);
    bool any = false;
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            const size_t at = size_t(x) + size_t(y) * size_t(w);
            const int32_t lower = mapTexture.lowerLayer[at] - kFirstPlainLower;
            const int32_t upper = mapTexture.upperLayer[at] - kFirstUpperTile;
            int32_t column = 0, row = 0;
            const bool room = mapTexture.standingTiles.size() < kMaxStandingTiles;
            if (room && lower >= 0 && lower < kPlainLowerTiles && lowerStands[lower] &&
                lowerTileCell(mapTexture.lowerLayer[at], column, row)) {
                mask[at] |= 1;
                mapTexture.standingTiles.push_back({x, y, int16_t(column * 16), int16_t(row * 16)});
            }
            if (mapTexture.standingTiles.size() < kMaxStandingTiles && upper >= 0 && upper < kUpperPaletteTiles &&
                upperStands[upper] &&
                upperTileCell(mapTexture.upperLayer[at], column, row)) {
                mask[at] |= 2;
                mapTexture.standingTiles.push_back({x, y, int16_t(column * 16), int16_t(row * 16)});
            }
            any = any || mask[at] != 0;
        }
    if (any) mapTexture.standingMask = std::move(mask);
}

void chooseStandingTiles() {
    ChipsetRecord record;
    if (viewSettings.upright.terrainCount > 0)
        record = parseChipsetRecord(readGameFileBytes(host::lcf::kDatabaseFile, host::kMaxDatabaseFileBytes),
                                    mapTexture.chipsetId);
    chooseStandingTiles(record.terrains);
}

}  // namespace quillory
