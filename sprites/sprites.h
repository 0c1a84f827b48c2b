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

#include "core/frame_view.h"
#include "core/sprite_records.h"
#include "host/host.h"

namespace quillory {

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
// The hero's sheet: `rowCount` 1 a rotating sheet of CELLS views, 4 or 8 a
// walking sheet; any other count draws nothing.
void changeHeroSprite(const std::string& fileName, int32_t width, int32_t height, int32_t cellCount,
                      int32_t rowCount = 1);
void addSprite(const std::string& spriteName, const std::string& fileName, int32_t width, int32_t height,
               int32_t cellCount, int32_t rowCount, int32_t eventId, int32_t offsetX, int32_t offsetY);
void clearSpriteImages();
// How a sheet of `cellCount` cells and `rowCount` rows is drawn (SpriteKind).
SpriteKind sheetKind(int32_t cellCount, int32_t rowCount);

// sprite_draw.cpp
struct ViewSettings;
// The projection of a sprite whose foot point lies (x, y) map pixels from the
// eye, with the frame's sine and cosine: its centre column, foot row and
// drawn size (truncated), and whether it is drawn.
struct SpriteProjection {
    int32_t screenX = 0, footRow = 0, drawWidth = 0, drawHeight = 0;
    double depth = 0.0;  // D, the distance ahead of the eye (the fog's distance)
    bool visible = false;
};
SpriteProjection projectSprite(double x, double y, int32_t width, int32_t height, double sine, double cosine,
                               const ViewSettings& settings);
// A walking sheet's row for a character facing `direction` (0 up, 1 right,
// 2 down, 3 left on the map) seen at view angle `angle`: with 4 rows the
// charset's order (away from the camera, right, toward it, left, as seen on
// the screen), with 8 the same turn in eighths (away, away-right, right,
// toward-right, toward, toward-left, left, away-left). With 4 rows it is the
// row a charset shows. `rowCount` is 1 or more (the sprite pass asks for 4 or 8).
int32_t walkingRow(int32_t rowCount, int32_t direction, float angle);
// A walking sheet's cell for animation step `step`: with 3 cells the
// charset's columns (0, 1, 2, 1 for steps 0 to 3), with any other count the
// step modulo the count. `cellCount` is 1 or more.
int32_t walkingCell(int32_t cellCount, int32_t step);
// Projects, sorts and draws the sprite list for the frame's view.
void drawSprites(const FrameView& frame);

}  // namespace quillory
