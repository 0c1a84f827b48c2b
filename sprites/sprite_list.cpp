// The sprite list: one entry for the hero, each map event and each add_sprite,
// kept in drawing order by a stable sort on the foot row.
#include <array>
#include <utility>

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

namespace {

// The radix sort's scratch, kept from frame to frame: it grows with the list
// and allocates nothing once the list stops growing.
struct SortScratch {
    std::vector<uint16_t> keys, swapKeys;
    std::vector<SpriteEntry*> entries, swapEntries;
};
SortScratch scratch;

// One stable counting pass on the byte of the key at `shift`, from (keys,
// entries) to (toKeys, toEntries). False when every key has the same byte
// and nothing would move.
bool countingPass(const uint16_t* keys, SpriteEntry* const* entries, uint16_t* toKeys, SpriteEntry** toEntries,
                  size_t n, int shift) {
    std::array<size_t, 256> start{};
    for (size_t i = 0; i < n; ++i) ++start[(keys[i] >> shift) & 0xFF];
    if (start[(keys[0] >> shift) & 0xFF] == n) return false;
    size_t sum = 0;
    for (size_t& s : start) {
        const size_t count = s;
        s = sum;
        sum += count;
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t to = start[(keys[i] >> shift) & 0xFF]++;
        toKeys[to] = keys[i];
        toEntries[to] = entries[i];
    }
    return true;
}

// Stable least-significant-byte radix sort of the whole list.
void radixSortByRow() {
    const size_t n = spriteList.size();
    if (scratch.keys.size() < n) {
        scratch.keys.resize(n);
        scratch.swapKeys.resize(n);
        scratch.entries.resize(n);
        scratch.swapEntries.resize(n);
    }
    uint16_t* keys = scratch.keys.data();
    uint16_t* swapKeys = scratch.swapKeys.data();
    SpriteEntry** entries = scratch.entries.data();
    SpriteEntry** swapEntries = scratch.swapEntries.data();
    for (size_t i = 0; i < n; ++i) {
        keys[i] = spriteList[i]->footRow;
        entries[i] = spriteList[i].release();
    }
    for (int shift : {0, 8}) {
        if (countingPass(keys, entries, swapKeys, swapEntries, n, shift)) {
            std::swap(keys, swapKeys);
            std::swap(entries, swapEntries);
        }
    }
    for (size_t i = 0; i < n; ++i) spriteList[i].reset(entries[i]);
}

}  // namespace

// Ascending foot rows, stable: entries with equal rows keep the order they
// had. An insertion sort starts from the last frame's order, which costs one
// pass when little changed; once it has moved more entries than a radix sort
// would, the radix sort finishes the job. Both are stable and the insertion
// sort never reorders equal rows, so the result is the same either way.
void sortSpritesByRow() {
    if (spriteCount < 2) return;
    const size_t n = spriteList.size();
    const size_t budget = n + 64;
    size_t moves = 0;
    for (size_t i = 1; i < n; ++i) {
        if (moves > budget) {
            radixSortByRow();
            return;
        }
        const uint16_t key = spriteList[i]->footRow;
        if (spriteList[i - 1]->footRow <= key) continue;
        std::unique_ptr<SpriteEntry> taken = std::move(spriteList[i]);
        size_t j = i;
        while (j > 0 && spriteList[j - 1]->footRow > key) {
            spriteList[j] = std::move(spriteList[j - 1]);
            --j;
        }
        moves += i - j;
        spriteList[j] = std::move(taken);
    }
}

void clearSpriteList() {
    spriteList.clear();
    spriteCount = 0;
    heroEntry = nullptr;
}

}  // namespace quillory
