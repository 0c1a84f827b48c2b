// sprites/sprites.h: the sprite list, sprite images with the graphic cache,
// and the per-frame sprite projection and drawing.
//
//   sprite_list.cpp    buildSpriteList, appendSprite, sortSpritesByRow, clearSpriteList
//   sprite_images.cpp  loadCachedImage, findCachedImage, changeHeroSprite, addSprite, clearSpriteImages
//   sprite_draw.cpp    projectSprite, drawSprites
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace quillory {

// How a SpriteImage is drawn.
enum SpriteKind : uint16_t {
    SingleImage = 0,      // the whole image
    RowsWithoutCells = 1, // several rows, one cell: drawn as nothing
    RotatingSheet = 2,    // one cell of a strip, chosen by view angle and facing
    RowsOfCells = 3,      // several rows of cells: drawn as nothing
};

// A graphic that replaces a character's own charset graphic.
struct SpriteImage {
    std::string fileName;     // path relative to the game folder; the key in imageCache
    uint16_t cellCount = 0;   // cells side by side in the sheet
    uint16_t rowCount = 0;    // rows given to add_sprite; enters only `kind`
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
    bool visible = false;           // this frame's projection lies in the drawn window
    bool built = false;             // listed by buildSpriteList (the hero or a map event), not by add_sprite
    const HostCharacter* record = nullptr;  // this frame's host record of `character`, found by the projection
};

using ImageCache = std::map<std::string, ImageHandle, std::less<>>;

// Every SpriteImage made since the last reset, and the ones add_sprite
// registered under a sprite name.
struct SpriteImageRegistry {
    std::map<std::string, SpriteImage*, std::less<>> byName;
    std::vector<std::unique_ptr<SpriteImage>> owned;
};

// sprite_list.cpp
void buildSpriteList();
void appendSprite(std::unique_ptr<SpriteEntry> entry);
void sortSpritesByRow();
void clearSpriteList();

// sprite_images.cpp
ImageHandle findCachedImage(std::string_view fileName);
// Loads the graphic when it is not cached under `fileName`, found by
// `lookUpAs` (fileName when empty) in the game folder or the RTP.
ImageHandle loadCachedImage(std::string_view fileName, std::string_view lookUpAs = {});
void changeHeroSprite(const std::string& fileName, int32_t width, int32_t height, int32_t cellCount);
void addSprite(const std::string& spriteName, const std::string& fileName, int32_t width, int32_t height,
               int32_t cellCount, int32_t rowCount, int32_t eventId, int32_t offsetX, int32_t offsetY);
void clearSpriteImages();

// sprite_draw.cpp
struct ViewSettings;
// The projection of a sprite whose foot point lies (x, y) map pixels from the
// eye, with the frame's sine and cosine: its centre column, foot row and
// drawn size (truncated), and whether it is drawn.
struct SpriteProjection {
    int32_t screenX = 0, footRow = 0, drawWidth = 0, drawHeight = 0;
    bool visible = false;
};
SpriteProjection projectSprite(double x, double y, int32_t width, int32_t height, double sine, double cosine,
                               const ViewSettings& settings);
void drawSprites(float sine, float cosine);

}  // namespace quillory
