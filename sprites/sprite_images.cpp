// Sprite images and the graphic cache: every graphic a sprite uses is loaded
// once between two resets and kept under its file name as written.
#include "host/game_file.h"
#include "core/numeric.h"
#include "core/state.h"
#include "sprites/sprites.h"

namespace quillory {

ImageHandle findCachedImage(std::string_view fileName) {
    const auto found = imageCache.find(fileName);
    return found != imageCache.end() ? found->second : ImageHandle{};
}

ImageHandle loadCachedImage(std::string_view fileName, std::string_view lookUpAs) {
    if (const ImageHandle cached = findCachedImage(fileName)) return cached;
    const ImageHandle image = host::createImage();
    const std::string name(fileName);
    host::loadImage(image, graphicFileName(lookUpAs.empty() ? fileName : lookUpAs).c_str(), true, true);
    host::setImageMask(image, true);
    imageCache.emplace(name, image);
    return image;
}

SpriteKind sheetKind(int32_t cellCount, int32_t rowCount) {
    if (rowCount == 4 || rowCount == 8) return WalkingSheet;
    return SpriteKind((cellCount != 1 ? 2 : 0) + (rowCount != 1 ? 1 : 0));
}

void changeHeroSprite(const std::string& fileName, int32_t width, int32_t height, int32_t cellCount,
                      int32_t rowCount) {
    if (heroEntry == nullptr) return;  // no sprite list since the last reset
    SpriteImage* image = heroEntry->image;
    if (image == nullptr) {
        auto made = std::make_unique<SpriteImage>();
        made->kind = RotatingSheet;
        image = made.get();
        spriteImages.owned.push_back(std::move(made));
        heroEntry->image = image;
    }
    image->fileName = fileName;
    image->cellCount = low16(cellCount);
    image->rowCount = low16(rowCount);
    // One row: the rotating sheet of CELLS views, whatever CELLS is.
    image->kind = rowCount == 1 ? uint16_t(RotatingSheet) : uint16_t(sheetKind(cellCount, rowCount));
    heroEntry->width = low16(width);
    heroEntry->height = low16(height);
}

void addSprite(const std::string& spriteName, const std::string& fileName, int32_t width, int32_t height,
               int32_t cellCount, int32_t rowCount, int32_t eventId, int32_t offsetX, int32_t offsetY) {
    loadCachedImage(fileName);
    const CharacterHandle event = host::eventById(eventId);
    if (!event) return;  // no such event on this map: no entry around an invalid handle

    // The same name on the same event again replaces that entry and its image
    // (an add_sprite in a parallel process runs every frame); another name
    // for the event adds one.
    SpriteEntry* entry = nullptr;
    for (const auto& listed : spriteList)
        if (!listed->built && listed->character == event && listed->image != nullptr &&
            listed->image->spriteName == spriteName)
            entry = listed.get();
    SpriteImage* image = entry != nullptr ? entry->image : nullptr;
    if (image == nullptr) {
        auto made = std::make_unique<SpriteImage>();
        image = made.get();
        spriteImages.owned.push_back(std::move(made));
    }
    *image = SpriteImage{};
    image->fileName = fileName;
    image->offsetX = low16(offsetX);
    image->offsetY = low16(offsetY);
    image->cellCount = low16(cellCount);
    image->rowCount = low16(rowCount);
    image->kind = uint16_t(sheetKind(cellCount, rowCount));
    image->spriteName = spriteName;
    spriteImages.byName.insert_or_assign(spriteName, image);

    if (entry == nullptr) {
        auto made = std::make_unique<SpriteEntry>();
        made->character = event;
        made->image = image;
        entry = made.get();
        appendSprite(std::move(made));
    }
    entry->width = low16(width);
    entry->height = low16(height);
}

void clearSpriteImages() {
    spriteImages.byName.clear();
    spriteImages.owned.clear();
    for (auto& [name, image] : imageCache) host::destroyImage(image);
    imageCache.clear();
}

}  // namespace quillory
