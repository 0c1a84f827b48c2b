// The sprite list: one entry for the hero, each map event and each add_sprite,
// kept in drawing order by a stable sort on the foot row.
#include "plugin/state.h"
#include "sprites/sprites.h"

namespace quillory {

namespace {

std::unique_ptr<SpriteEntry> entryFor(CharacterHandle character) {
    auto entry = std::make_unique<SpriteEntry>();
    entry->character = character;
    return entry;
}

}  // namespace

void appendSprite(std::unique_ptr<SpriteEntry> entry) {
    spriteList.push_back(std::move(entry));
    spriteCount = int32_t(spriteList.size());
}

void buildSpriteList() {
    const HostMap* map = host::currentMap();
    const HostEventList* events = map != nullptr ? map->events : nullptr;
    const int32_t n = events != nullptr && events->items != nullptr ? events->count : 0;

    auto hero = entryFor(host::hero());
    if (heroEntry == nullptr) heroEntry = hero.get();
    appendSprite(std::move(hero));
    for (int32_t i = n - 1; i >= 0; --i) appendSprite(entryFor(events->items[i]));
}

void sortSpritesByRow() {
    if (spriteCount < 2) return;
    for (size_t i = 1; i < spriteList.size(); ++i) {
        std::unique_ptr<SpriteEntry> taken = std::move(spriteList[i]);
        const uint16_t key = taken->footRow;
        size_t j = i;
        while (j > 0 && spriteList[j - 1]->footRow > key) {
            spriteList[j] = std::move(spriteList[j - 1]);
            --j;
        }
        spriteList[j] = std::move(taken);
    }
}

void clearSpriteList() {
    spriteList.clear();
    spriteCount = 0;
    heroEntry = nullptr;
}

}  // namespace quillory
