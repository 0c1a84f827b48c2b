// core/sprite_records.h: the records of the sprite pass that the state holds:
// sprite images, sprite entries, the graphic cache and the image registry.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"

namespace quillory {

// How a SpriteImage is drawn.
enum SpriteKind : uint16_t {
    SingleImage = 0,      // the whole image
    RowsWithoutCells = 1, // several rows, one cell: drawn as nothing
    RotatingSheet = 2,    // one cell of a strip, chosen by view angle and facing
    RowsOfCells = 3,      // several rows of cells: drawn as nothing
    WalkingSheet = 4,     // 4 or 8 rows of facings seen from the camera, each of walking steps
};

// A graphic that replaces a character's own charset graphic.
struct SpriteImage {
    std::string fileName;     // path relative to the game folder; the key in imageCache
    uint16_t cellCount = 0;   // cells side by side in the sheet
    uint16_t rowCount = 0;    // rows given to add_sprite or change_hero_sprite; the facings of a WalkingSheet
    uint16_t kind = SingleImage;
    uint16_t offsetX = 0;     // stored in 16 bits, read back signed
    uint16_t offsetY = 0;
    std::string spriteName;   // the add_sprite name it was made under; empty for the hero's sheet
};

// One drawable character. Geometry is kept in unsigned 16-bit fields.
struct SpriteEntry {
    CharacterHandle character;      // owned by the host
    SpriteImage* image = nullptr;   // not owned; freed by clearSpriteImages
    uint16_t screenX = 0;           // centre column, rewritten every frame
    uint16_t footRow = 0;           // foot row, rewritten every frame; the sort key
    uint16_t height = 32;           // unscaled size in pixels
    uint16_t width = 24;
    uint16_t drawWidth = 0;         // projected size, rewritten every frame
    uint16_t drawHeight = 0;
    float depth = 0.0f;             // this frame's distance ahead of the eye (rounded to a float), for the fog
    bool visible = false;           // this frame's projection lies in the drawn window
    bool built = false;             // listed by buildSpriteList (the hero or a map event), not by add_sprite
    const HostCharacter* record = nullptr;  // this frame's host record of `character`, found by the projection
    // A standing tile (no character; buildSpriteList): the 16 x 16 chipset
    // cell at sourceX, sourceY drawn with its foot at the bottom middle of map tile tileX, tileY.
    bool standing = false;
    int32_t tileX = 0, tileY = 0;
    int16_t sourceX = 0, sourceY = 0;
};

using ImageCache = std::map<std::string, ImageHandle, std::less<>>;

// Every SpriteImage made since the last reset, and the ones add_sprite
// registered under a sprite name.
struct SpriteImageRegistry {
    std::map<std::string, SpriteImage*, std::less<>> byName;
    std::vector<std::unique_ptr<SpriteImage>> owned;
};

}  // namespace quillory
