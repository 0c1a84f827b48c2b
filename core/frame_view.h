// core/frame_view.h: one frame's view, worked out once by the frame composer
// before anything is drawn and passed, read-only, to the floor and the
// sprite pass; and the buffers the frame path reuses from frame to frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/fog.h"
#include "core/sprite_records.h"
#include "host/host.h"

namespace quillory {

// The sine and cosine of the view angle, each rounded to a 32-bit float.
struct SineCosine {
    float sine;
    float cosine;
};
SineCosine frameSineCosine(float angle);

// The map scroll in whole pixels (sixteenths divided by 16, toward zero).
int32_t scrollPixels(int32_t sixteenths);

// What every pass of one frame shares. Map pixel coordinates: x east, y
// south; the view looks along (cosine, sine), screen column 160 is its centre
// line, and the eye stands rotationalOffset pixels behind the camera focus.
struct FrameView {
    float sine = 0.0f;       // of the view angle, rounded to a 32-bit float
    float cosine = 1.0f;
    float cameraX = 160.0f;  // the camera focus in map pixels: the hero's screen
    float cameraY = 120.0f;  // position plus the map scroll
    int32_t scrollX = 0;     // the map scroll in whole pixels (0 without a map)
    int32_t scrollY = 0;
    FrameFog fog;            // off unless the composer's frameFog turned it on
};

// The camera focus of a hero at screen position (heroX, heroY) on a map
// scrolled by (scrollX, scrollY) whole pixels, summed as 32-bit signed
// integers (wrapping, never overflowing), with the sine and cosine of `angle`.
FrameView makeFrameView(float angle, int32_t heroX, int32_t heroY, int32_t scrollX, int32_t scrollY);

// Where the sprite pass gathers an entry's host values before projecting it.
struct SpritePlacement {
    SpriteEntry* entry;
    int64_t x, y;        // screen position plus the map scroll, shifted by the wrap
    int32_t offX, offY;  // the sprite image's offsets
};

// The floor's vector paths: the texel indexes of one group of rows, column
// by column, and their pixels before they are copied to the screen.
inline constexpr int kMaxFloorLanes = 8;
struct FloorColumns {
    alignas(32) int32_t index[kScreenWidth * kMaxFloorLanes];
    uint8_t inside[kScreenWidth];
    alignas(64) uint16_t rows[kMaxFloorLanes][kScreenWidth];
};

// The smoothed floor (set_floor_samples): the sample rows of a few screen
// rows, drawn by the floor's own row paths, before each pixel takes their mean.
inline constexpr int kFloorSampleRows = 64;
using FloorSampleRows = uint16_t[kFloorSampleRows][kScreenWidth];
// The floor's fogged colour tables, one set per fog weight (1 to 256), each
// table made when a row first needs it: the map texture's screen colour per
// palette entry, the boundary tile's per palette entry and per texel. They are a function of
// the weight, the fog's screen colour and the plain tables alone, kept from
// frame to frame while those (the key) stay the same.
struct FloorFogTables {
    bool keyed = false;              // the key below holds what the sets were made from
    uint16_t keyFog = 0;
    uint8_t keyBoundary = 0;         // 0: rows never outside the map; 1: black outside; 2: the tile
    uint16_t keyMap[256], keyBoundaryPalette[256], keyBoundaryTexel[256];
    uint8_t built[257];              // which tables of each weight's set are made since the key changed
    uint16_t map[257][256];
    uint16_t boundaryPalette[257][256];
    uint16_t boundaryTexel[257][256];
};

// The sprite sort's working copy of the list: the keys and the entries side
// by side in contiguous arrays, so that the sort compares and moves without
// reaching into the entries, and a second copy of each to sort into.
struct SpriteSortBuffers {
    std::vector<uint16_t> keys, swapKeys;
    std::vector<SpriteEntry*> entries, swapEntries;
};

// Every buffer the frame path reuses, so that a frame allocates nothing once
// the sprite list stops growing. The vectors grow with the list and are kept
// from frame to frame; what they hold means nothing between frames.
struct FrameScratch {
    FloorColumns floorColumns;                       // 15 KiB, off the host's stack
    alignas(64) FloorSampleRows floorSamples;        // 40 KiB: the smoothed floor's sample rows
    FloorFogTables floorFog;                         // 387 KiB, used only while fog is on
    std::vector<SpritePlacement> placements;         // one per listed entry
    SpriteSortBuffers sort;                          // the sprite sort's copies of the list
    std::string charsetPath;                         // the charset file name being drawn
    int32_t floorRowLoopRows = 0;                    // rows of the last floor pass drawn by the row loops, not
                                                     // a vector path (drawFloor; the tests read it)
};

}  // namespace quillory
