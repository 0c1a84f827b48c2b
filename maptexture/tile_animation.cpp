// Water, deep water and the animated tiles moving on the map texture (while
// set_tile_animation is on): the chipset's animation settings read from the
// database, the list of the texture's tiles that move, and the repaint of
// just those tiles when a drawn frame brings a new animation step.
//
// The chipset graphic holds three frames of water and deep water side by
// side (texel columns 0-15, 16-31, 32-47 of each kind's block) and four
// frames of each of the three animated tiles one under the other (columns
// 48-63, 64-79, 80-95, rows 64-79 to 112-127). The database's chipset item
// says in which order the water frames come and how fast.
//
// Where the numbers come from:
//   kAnimationTypeChunk 0x0B, kAnimationSpeedChunk 0x0C
//       the chipset item's fields after its graphic name, by the public
//       format documentation of the database; the project's format notes
//       name only 0x01 and 0x02, and no chipset of the test game sets them
//       (all take their default 0). OPEN: not measured on a game that sets them.
//   kWaterOrders  type 0: frames 1-2-3-2, type 1: frames 1-2-3 (the editor's
//       two choices, as the format documentation describes them).
//   kSlowFramesPerStep 24, kFastFramesPerStep 12
//       OPEN: the runtime facts give no rhythm for the tile animation. These
//       are chosen: a step every 24 drawn frames when slow, every 12 when
//       fast (0.4 s and 0.2 s at the 60 frames a second the runtime
//       normally draws).
//   kAnimatedTileFrames 4: the animated tiles loop through their four frames,
//       one a step, at the water's rhythm (OPEN: the runtime's own rhythm for
//       them is not in the facts; the database has no setting of their own).
//
// The count is of drawn frames, as glides count them: the view's frames,
// not the game's frame counter (the plugin does not see it). So a scene that
// draws the same frames moves its water the same way, and the water stands
// still while the view is not drawn (a battle, the menu, init_mode7 false).
#include <algorithm>
#include <array>

#include "host/lcf_chunks.h"
#include "host/limits.h"
#include "host/masked_copy.h"
#include "maptexture/maptexture.h"
#include "core/state.h"

namespace quillory {

namespace {

constexpr int32_t kFirstAnimatedTile = 3000;
// Of the ids 3000 to 3999 (50 for each tile), those of the three animated
// tiles whose frames are in the chipset's animation block.
constexpr int32_t kAnimatedTiles = 3, kIdsPerAnimatedTile = 50;
constexpr int32_t kLastAnimated = kFirstAnimatedTile + kAnimatedTiles * kIdsPerAnimatedTile - 1;

// Water frames by step, for each animation type.
constexpr std::array<int32_t, 4> kWaterOrders[2] = {{0, 1, 2, 1}, {0, 1, 2, 0}};
constexpr uint32_t kWaterOrderLength[2] = {4, 3};

// Steps after which every order is back at its start (4 and 3 both divide it):
// the frame count runs modulo kCycleSteps steps and never overflows.
constexpr uint32_t kCycleSteps = 12;

// Index 0 everywhere: a layer that paints nothing of its tile.
constexpr uint8_t kClearCell[256] = {};

bool isAnimatedTile(int32_t id) {
    return id >= kFirstAnimatedTile && id < kFirstAnimatedTile + kAnimatedTiles * kIdsPerAnimatedTile;
}

}  // namespace

bool animates(int32_t lowerId) { return (lowerId >= 0 && lowerId < kFirstAnimatedTile) || isAnimatedTile(lowerId); }

int32_t framesPerStep(int32_t speed) { return speed == 1 ? kFastFramesPerStep : kSlowFramesPerStep; }

int32_t animationFrame(int32_t lowerId, int32_t type, uint32_t step) {
    if (lowerId >= 0 && lowerId < kFirstAnimatedTile) {
        const size_t t = type == 1 ? 1 : 0;
        return kWaterOrders[t][step % kWaterOrderLength[t]];
    }
    if (isAnimatedTile(lowerId)) return int32_t(step % kAnimatedTileFrames);
    return 0;
}

namespace {

// Tile (x, y) of the texture, inside it, as paintMapTexture puts a tile
// together: the lower layer's 256 texels whole (index 0 everywhere when
// null), the upper layer's cell over it without index 0.
void composeTile(HostImage& texture, const HostImage& chipset, const uint8_t* lower, int32_t upperId, int32_t x,
                 int32_t y) {
    int32_t column = 0, row = 0;
    const uint8_t* over = nullptr;
    if (chipset.pixels != nullptr && upperTileCell(upperId, column, row) && column < chipset.width / 16 &&
        row < chipset.height / 16)
        over = chipset.pixels + int64_t(row) * 16 * chipset.width + int64_t(column) * 16;
    overlayTile(texture.pixels + int64_t(y) * 16 * texture.width + int64_t(x) * 16, texture.width,
                lower != nullptr ? lower : kClearCell, 16, over != nullptr ? over : kClearCell,
                over != nullptr ? chipset.width : 16);
}

// The lower layer of `id` at `frame` into 256 texels; false when it paints nothing.
bool paintFrame(uint8_t* texels, const HostImage& chipset, int32_t id, int32_t frame) {
    HostImage tile;
    tile.width = tile.height = 16;
    tile.pixels = texels;
    return paintLowerTileFrame(tile, chipset, id, frame, 0, 0);
}

}  // namespace

bool repaintAnimatedTile(HostImage& texture, const HostImage& chipset, int32_t lowerId, int32_t upperId, int32_t frame,
                         int32_t x, int32_t y) {
    if (!rectInside(texture, int64_t(x) * 16, int64_t(y) * 16, 16, 16)) return false;
    uint8_t lower[256];
    composeTile(texture, chipset, paintFrame(lower, chipset, lowerId, frame) ? lower : nullptr, upperId, x, y);
    return true;
}

void listAnimatedTiles() {
    TileAnimation& a = mapTexture.animation;
    if (a.listed || !a.painted) return;
    a.listed = true;
    const size_t tiles = size_t(mapTexture.widthTiles) * size_t(mapTexture.heightTiles);
    if (mapTexture.lowerLayer.size() < tiles || mapTexture.upperLayer.size() < tiles) return;
    const ChipsetRecord record =
        parseChipsetRecord(readGameFileBytes(host::lcf::kDatabaseFile, host::kMaxDatabaseFileBytes), mapTexture.chipsetId);
    a.type = record.animationType;
    a.speed = record.animationSpeed;
    size_t count = 0;
    for (size_t i = 0; i < tiles; ++i) count += animates(mapTexture.lowerLayer[i]) ? 1 : 0;
    if (count == 0) return;
    a.places.reserve(count);
    a.slotOf.assign(size_t(kLastAnimated) + 1, -1);
    for (size_t i = 0; i < tiles; ++i) {
        const uint16_t id = mapTexture.lowerLayer[i];
        if (!animates(id)) continue;
        a.places.push_back(uint32_t(i));
        if (a.slotOf[id] < 0) {
            a.slotOf[id] = int16_t(a.slotIds.size());
            a.slotIds.push_back(id);
        }
    }
    a.slotTiles.assign(a.slotIds.size() * 256, 0);
    a.slotPainted.assign(a.slotIds.size(), 0);
}

void stepTileAnimation() {
    listAnimatedTiles();
    TileAnimation& a = mapTexture.animation;
    if (!a.listed || a.places.empty()) return;
    const uint32_t perStep = uint32_t(framesPerStep(a.speed));
    a.frames = (a.frames + 1) % (perStep * kCycleSteps);
    const uint32_t step = a.frames / perStep;
    if (step == a.step) return;
    const uint32_t shown = a.step;
    a.step = step;
    HostImage* texture = host::image(mapTexture.texture);
    const HostImage* chipset = host::image(mapTexture.chipsetGraphic);
    const int32_t w = mapTexture.widthTiles;
    if (texture == nullptr || chipset == nullptr || texture->pixels == nullptr || w <= 0 ||
        texture->width != mapTexture.widthPixels || texture->height != mapTexture.heightPixels)
        return;
    // Each id's new frame painted once, then every tile of an id whose frame
    // changed put together again.
    // slotPainted: bit 0 the id's lower layer paints, bit 1 its frame changed at this step.
    for (size_t slot = 0; slot < a.slotIds.size(); ++slot) {
        const int32_t id = a.slotIds[slot];
        const int32_t frame = animationFrame(id, a.type, step);
        if (frame != animationFrame(id, a.type, shown))
            a.slotPainted[slot] = paintFrame(&a.slotTiles[slot * 256], *chipset, id, frame) ? 3 : 2;
        else
            a.slotPainted[slot] &= 1;
    }
    const size_t tiles = std::min(mapTexture.lowerLayer.size(), mapTexture.upperLayer.size());
    for (const uint32_t place : a.places) {
        if (place >= tiles) continue;
        const uint16_t id = mapTexture.lowerLayer[place];
        if (!animates(id)) continue;
        const size_t slot = size_t(a.slotOf[id]);
        if ((a.slotPainted[slot] & 2) == 0) continue;
        const int32_t x = int32_t(place % uint32_t(w)), y = int32_t(place / uint32_t(w));
        if (!rectInside(*texture, int64_t(x) * 16, int64_t(y) * 16, 16, 16)) continue;
        // An upper layer that stands up is drawn by the sprite pass, not here.
        const bool upperStands = mapTexture.standingMask.size() > place && (mapTexture.standingMask[place] & 2) != 0;
        composeTile(*texture, *chipset, (a.slotPainted[slot] & 1) != 0 ? &a.slotTiles[slot * 256] : nullptr,
                    upperStands ? 0 : mapTexture.upperLayer[place], x, y);
    }
}

}  // namespace quillory
