// drawSprites: every frame, project each sprite entry onto the floor, sort the
// list by foot row and draw the entries below the horizon, farthest first,
// scaled by their distance.
//
// The projection inverts the floor's camera model: relative to the focus and
// turned to the view direction, depth D and lateral distance L (each + 0.001,
// rounded to 32-bit floats) give
//   screenX = textureScaleX / D * L + 160
//   footRow = zValue * textureScaleY / D - horizonOffset
//   drawHeight, drawWidth = 120 * height / D, 120 * width / D
// truncated and stored in 16 bits. With fog on (core/fog.h) an entry is
// drawn with its image's palette blended by the weight of its D and the
// palette restored after. Whether an entry is drawn is decided on
// the foot row before it is stored: horizonRow < footRow <= 349, and only
// when the stored fields hold the values unwrapped (foot row and sizes in
// 0 to 65535, the centre column in -32768 to 32767).
//
// A standing tile has no character: its foot point is the bottom middle of
// its map tile, (16 x + 8, 16 y + 16) map pixels, where a character on that
// tile stands; while the map wraps, the copy of that point nearest the camera
// focus (within half the map's width and height). It is drawn as a 16 x 16
// sprite from its chipset cell, as a chipset-tile event is from its cell.
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "host/masked_copy.h"
#include "core/numeric.h"
#include "core/state.h"
#include "sprites/sprites.h"

namespace quillory {

namespace {

constexpr int32_t kLastDrawnFootRow = 349;
constexpr int32_t kCellWidth = 24, kCellHeight = 32;
constexpr int32_t kBlockWidth = 72, kBlockHeight = 128;
constexpr int32_t kUpperTilesInFirstColumns = 48;
constexpr int32_t kUpperTiles = 144;

// The charset file name is built in frameScratch.charsetPath, reused so that
// a frame allocates nothing once warm.
std::string& charsetPathScratch = frameScratch.charsetPath;

// The image of the file named in charsetPathScratch, found earlier in the same
// frame; absent until then. Neighbours in the drawing order often share a
// charset graphic, and they then share the lookup.
struct CharsetLookup {
    ImageHandle image;
};

ImageHandle charsetImage(const char* charsetName, CharsetLookup& last) {
    constexpr std::string_view prefix = "CharSet/", suffix = ".png";
    const std::string_view name(charsetName);
    if (last.image && charsetPathScratch.size() == prefix.size() + name.size() + suffix.size() &&
        charsetPathScratch.compare(prefix.size(), name.size(), name) == 0)
        return last.image;
    charsetPathScratch.assign(prefix);
    charsetPathScratch.append(name);
    charsetPathScratch.append(suffix);
    // Cached under the name with ".png"; found by the charset's own name, with
    // whichever extension its file has.
    const std::string_view withoutSuffix = std::string_view(charsetPathScratch).substr(0, prefix.size() + name.size());
    last.image = loadCachedImage(charsetPathScratch, withoutSuffix);
    return last.image;
}

int32_t positiveMod(int64_t value, int32_t modulus) {
    const int64_t r = value % modulus;
    return int32_t(r < 0 ? r + modulus : r);
}

// A charset's column for each animation step.
constexpr int32_t kColumnOfStep[4] = {0, 1, 2, 1};

struct HeroFrame {
    int64_t screenX, screenY;
    int64_t mapX, mapY;
};

// What the projection needs of one entry (a SpritePlacement) is gathered
// from the host first, so that the arithmetic of many entries can overlap:
// an entry's own chain of host reads, conversions and divisions is long. The
// placements (frameScratch.placements) grow with the list and are kept from
// frame to frame.
using Placement = SpritePlacement;

// Reads the host's record and screen position of the entry's character into
// `placement`; false (the entry not drawn) when the handle names no character.
bool place(SpriteEntry& entry, const HeroFrame& hero, int32_t scrollX, int32_t scrollY, Placement& placement) {
    const HostCharacter* c = host::character(entry.character);
    entry.record = c;
    entry.visible = false;
    if (c == nullptr) return false;
    // Without branches: from one sprite to the next these tests go either way.
    int64_t px = host::screenX(entry.character);
    int64_t py = host::screenY(entry.character);
    px -= int64_t((px - hero.screenX > 0) & (int64_t(c->x) - hero.mapX < 0)) * mapTexture.widthPixels;
    py -= int64_t((py - hero.screenY > 0) & (int64_t(c->y) - hero.mapY < 0)) * mapTexture.heightPixels;
    placement.entry = &entry;
    placement.x = px + scrollX;
    placement.y = py + scrollY;
    placement.offX = entry.image != nullptr ? asSigned16(entry.image->offsetX) : 0;
    placement.offY = entry.image != nullptr ? asSigned16(entry.image->offsetY) : 0;
    return true;
}

// The nearest copy of `value` to `focus`, the map repeating every `period`
// pixels: within [focus - period / 2, focus + period / 2).
int64_t nearestCopy(int64_t value, int64_t focus, int64_t period) {
    if (period <= 0) return value;
    const int64_t half = period / 2;
    return focus - half + positiveMod(value - (focus - half), int32_t(period));
}

// A standing tile's placement: its foot point, no host call.
void placeStanding(SpriteEntry& entry, const FrameView& frame, Placement& placement) {
    entry.record = nullptr;
    entry.visible = false;
    int64_t x = int64_t(entry.tileX) * 16 + 8, y = int64_t(entry.tileY) * 16 + 16;
    // Along each axis that repeats (set_wrapping's AXES), the copy nearest the camera.
    const WrapAxes axes = viewSettings.wrapAxes;
    if (viewSettings.wrapping && axes != WrapAxes::Vertical)
        x = nearestCopy(x, toInt64(double(frame.cameraX)), mapTexture.widthPixels);
    if (viewSettings.wrapping && axes != WrapAxes::Horizontal)
        y = nearestCopy(y, toInt64(double(frame.cameraY)), mapTexture.heightPixels);
    placement.entry = &entry;
    placement.x = x;
    placement.y = y;
    placement.offX = placement.offY = 0;
}

void project(const Placement& p, const FrameView& frame) {
    const ViewSettings& v = viewSettings;
    const double sine = frame.sine, cosine = frame.cosine;
    SpriteEntry& entry = *p.entry;
    const double x = double(p.x) - double(frame.cameraX) + cosine * double(v.rotationalOffset) + double(p.offX);
    const double y = double(p.y) - double(frame.cameraY) + sine * double(v.rotationalOffset) + double(p.offY);
    const SpriteProjection s = projectSprite(x, y, entry.width, entry.height, sine, cosine, v);
    entry.screenX = low16(s.screenX);
    entry.footRow = low16(s.footRow);
    entry.drawHeight = low16(s.drawHeight);
    entry.drawWidth = low16(s.drawWidth);
    entry.depth = float(s.depth);  // already a float
    entry.visible = s.visible;
}

// The fog of the entry being drawn: the frame's, and the weight of the entry's depth (0: none).
struct Fogging {
    const FrameFog& fog;
    int32_t weight;
};

// Draws the image with its palette blended toward the fog colour by the
// weight, and restores the palette after: the runtime builds the screen
// colours of both (at the screen's brightness), no pixel is touched.
void drawFogged(const Fogging& f, ScreenCanvas* canvas, int32_t x, int32_t y, const SpriteEntry& entry,
                ImageHandle image, const HostImage& record, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
    uint32_t own[256], blended[256];
    for (int i = 0; i < 256; ++i) own[i] = record.palette[i];
    const PaletteOrder order = paletteOrder();
    bool same = true;
    for (int i = 0; i < 256; ++i) {
        blended[i] = fogPaletteEntry(own[i], f.fog, f.weight, order);
        same = same && blended[i] == (own[i] & 0xFFFFFFu);
    }
    // A blend that changes no entry (a light fog rounds away) needs no colour build.
    if (same) return host::drawImage(canvas, x, y, entry.drawWidth, entry.drawHeight, image, sx, sy, sw, sh);
    host::setImagePalette(image, blended);
    host::drawImage(canvas, x, y, entry.drawWidth, entry.drawHeight, image, sx, sy, sw, sh);
    host::setImagePalette(image, own);
}

// Draws `image` with a source rectangle that must lie inside it (-1: full size).
// A sprite projected to no width or no height (far away, or a size of 0 given)
// is not drawn: no host draw for an empty destination (the game runtime's
// draw is never asked for one).
void drawFrom(const Fogging& f, ScreenCanvas* canvas, int32_t x, int32_t y, const SpriteEntry& entry, ImageHandle image, int32_t sx,
              int32_t sy, int32_t sw, int32_t sh) {
    if (entry.drawWidth == 0 || entry.drawHeight == 0) return;
    const HostImage* record = host::image(image);
    if (record == nullptr) return;
    const int64_t w = sw == -1 ? record->width : sw, h = sh == -1 ? record->height : sh;
    if (w <= 0 || h <= 0 || !rectInside(*record, sx, sy, w, h)) return;
    if (f.weight != 0 && record->palette != nullptr)
        return drawFogged(f, canvas, x, y, entry, image, *record, sx, sy, sw, sh);
    host::drawImage(canvas, x, y, entry.drawWidth, entry.drawHeight, image, sx, sy, sw, sh);
}

void drawEntry(const Fogging& f, ScreenCanvas* canvas, const SpriteEntry& entry, CharsetLookup& charsets) {
    const HostCharacter* c = entry.record;  // visible entries other than standing tiles have one
    const ViewSettings& v = viewSettings;
    const int32_t x = asSigned16(entry.screenX) - entry.drawWidth / 2;
    const int32_t y = int32_t(entry.footRow) - int32_t(entry.drawHeight);

    if (entry.standing) {
        if (mapTexture.chipsetGraphic)
            drawFrom(f, canvas, x, y, entry, mapTexture.chipsetGraphic, entry.sourceX, entry.sourceY, 16, 16);
        return;
    }

    if (const SpriteImage* s = entry.image) {
        const ImageHandle image = loadCachedImage(s->fileName);
        if (s->kind == SingleImage) {
            drawFrom(f, canvas, asSigned16(s->offsetX) + x, asSigned16(s->offsetY) + y, entry, image, 0, 0, -1, -1);
        } else if (s->kind == RotatingSheet && s->cellCount > 0) {
            const int64_t n = s->cellCount;
            const int64_t k = 90 * (int64_t(c->direction) * n + 2);
            const int64_t cell = toInt64(((630.0 - double(v.angle)) * double(n) + double(k)) / 360.0);
            const int32_t chosen = positiveMod(cell, int32_t(n));
            const int64_t sx = int64_t(chosen) * entry.width;
            if (sx <= INT32_MAX) drawFrom(f, canvas, x, y, entry, image, int32_t(sx), 0, entry.width, -1);
        } else if (s->kind == WalkingSheet && s->cellCount > 0) {
            const int64_t sx = int64_t(walkingCell(s->cellCount, c->animationStep)) * entry.width;
            const int64_t sy = int64_t(walkingRow(s->rowCount, c->direction, v.angle)) * entry.height;
            if (sx <= INT32_MAX && sy <= INT32_MAX)
                drawFrom(f, canvas, x, y, entry, image, int32_t(sx), int32_t(sy), entry.width, entry.height);
        }
        return;  // kinds 1 and 3 draw nothing
    }

    if (c->charsetName == nullptr || c->charsetName[0] == '\0') {
        const int32_t t = c->charsetIndex;
        if (t < 0 || t >= kUpperTiles) return;
        const int32_t column = t < kUpperTilesInFirstColumns ? 18 + t % 6 : 24 + t % 6;
        const int32_t row = t < kUpperTilesInFirstColumns ? 8 + t / 6 : (t - kUpperTilesInFirstColumns) / 6;
        if (mapTexture.chipsetGraphic)
            drawFrom(f, canvas, x, y, entry, mapTexture.chipsetGraphic, column * 16, row * 16, 16, 16);
        return;
    }

    const ImageHandle image = charsetImage(c->charsetName, charsets);
    const int32_t column = kColumnOfStep[positiveMod(c->animationStep, 4)];
    const int64_t q = (int64_t(toInt32(v.angle)) + 135) / 90;
    const int32_t row = positiveMod(int64_t(c->direction) - q, 4);
    const int64_t b = c->charsetIndex;
    const int64_t sx = (b % 4) * kBlockWidth + column * kCellWidth;
    const int64_t sy = row * kCellHeight + (b / 4) * kBlockHeight;
    if (sx < 0 || sy < 0 || sx > INT32_MAX || sy > INT32_MAX) return;
    drawFrom(f, canvas, x, y, entry, image, int32_t(sx), int32_t(sy), kCellWidth, kCellHeight);
}

}  // namespace

int32_t walkingRow(int32_t rowCount, int32_t direction, float angle) {
    // How far the facing is turned clockwise from the view direction, in
    // whole degrees (0: walking away from the camera): the facing's map
    // angle (up 270, right 0, down 90, left 180) less the view angle's whole
    // degrees, as the charset's rows take it. Row k covers the turns from
    // just above (k - 1/2) to (k + 1/2) rows' worth of 360 / rowCount degrees.
    const int64_t turn = positiveMod(90 * int64_t(direction) + 270 - int64_t(toInt32(angle)), 360);
    return positiveMod((int64_t(rowCount) * turn + 179) / 360, rowCount);
}

int32_t walkingCell(int32_t cellCount, int32_t step) {
    const int32_t s = positiveMod(step, 4);
    return cellCount == 3 ? kColumnOfStep[s] : s % cellCount;
}

SpriteProjection projectSprite(double x, double y, int32_t width, int32_t height, double sine, double cosine,
                               const ViewSettings& v) {
    const double depth = toFloat32(cosine * x + sine * y + 0.001);
    const double lateral = toFloat32(cosine * y - sine * x + 0.001);

    const double screenX = double(v.textureScaleX) / depth * lateral + 160;
    const double footRow = double(v.zValue) * double(v.textureScaleY) / depth - double(v.horizonOffset);
    const double drawHeight = 120.0 * double(height) / depth;
    const double drawWidth = 120.0 * double(width) / depth;

    SpriteProjection s;
    s.depth = depth;
    s.footRow = toInt32(footRow);
    s.screenX = toInt32(screenX);
    s.drawHeight = toInt32(drawHeight);
    s.drawWidth = toInt32(drawWidth);
    // Drawn only from values the 16-bit fields hold unwrapped: a foot row or
    // a size that wrapped (a character behind the eye has a negative depth
    // and size) would draw it across the whole screen.
    const bool stored = s.footRow >= 0 && s.drawHeight >= 0 && s.drawHeight <= 0xFFFF && s.drawWidth >= 0 &&
                        s.drawWidth <= 0xFFFF && s.screenX >= -0x8000 && s.screenX <= 0x7FFF;
    s.visible = !std::isnan(footRow) && s.footRow > v.horizonRow && s.footRow <= kLastDrawnFootRow && stored;
    return s;
}

void drawSprites(const FrameView& frame) {
    const CharacterHandle heroHandle = host::hero();
    const HostCharacter* heroRecord = host::character(heroHandle);
    if (heroRecord == nullptr) return;
    const HeroFrame hero{host::screenX(heroHandle), host::screenY(heroHandle), heroRecord->x, heroRecord->y};

    std::vector<Placement>& placements = frameScratch.placements;
    if (placements.size() < spriteList.size()) placements.resize(spriteList.size());
    size_t placed = 0;
    for (auto& entry : spriteList) {
        if (entry->standing) {
            placeStanding(*entry, frame, placements[placed++]);
            continue;
        }
        placed += place(*entry, hero, frame.scrollX, frame.scrollY, placements[placed]);
    }
    for (size_t i = 0; i < placed; ++i) project(placements[i], frame);
    sortSpritesByRow();

    ScreenCanvas* canvas = host::screenCanvas();
    CharsetLookup charsets;
    for (const auto& entry : spriteList) {
        if (!entry->visible) continue;
        const Fogging fog{frame.fog, frame.fog.on ? fogWeight(double(entry->depth), frame.fog) : 0};
        drawEntry(fog, canvas, *entry, charsets);
    }
}

}  // namespace quillory
