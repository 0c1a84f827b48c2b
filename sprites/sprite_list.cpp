// The sprite list: one entry for the hero, each map event, each standing tile
// and each add_sprite, kept in drawing order by a stable sort on the foot row.
#include <array>
#include <utility>
#include <vector>

#include "core/state.h"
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
}

// The map's standing tiles (mapTexture.standingTiles, in their order), the
// hero, then the map's events from the last to the first, ahead of the
// add_sprite entries: a character on the same foot row as a standing tile
// (one standing on it or beside it) is drawn after it, in front. A build
// after an earlier one replaces that build's entries (the hero's entry is
// kept, with its sheet): the list never holds a character twice for running
// the command twice.
void buildSpriteList() {
    const HostMap* map = host::currentMap();
    const HostEventList* events = map != nullptr ? map->events : nullptr;
    const int32_t n = events != nullptr && events->items != nullptr ? events->count : 0;

    std::vector<std::unique_ptr<SpriteEntry>> added;
    std::unique_ptr<SpriteEntry> hero;
    for (auto& entry : spriteList) {
        if (entry.get() == heroEntry) hero = std::move(entry);
        else if (!entry->built) added.push_back(std::move(entry));
    }
    spriteList.clear();
    for (const StandingTile& tile : mapTexture.standingTiles) {
        auto entry = std::make_unique<SpriteEntry>();
        entry->built = true;
        entry->standing = true;
        entry->width = entry->height = 16;
        entry->tileX = tile.x;
        entry->tileY = tile.y;
        entry->sourceX = tile.sourceX;
        entry->sourceY = tile.sourceY;
        appendSprite(std::move(entry));
    }
    if (hero == nullptr) {
        hero = entryFor(host::hero());
        heroEntry = hero.get();
    }
    hero->character = host::hero();
    hero->built = true;
    appendSprite(std::move(hero));
    for (int32_t i = n - 1; i >= 0; --i) {
        auto entry = entryFor(events->items[i]);
        entry->built = true;
        appendSprite(std::move(entry));
    }
    for (auto& entry : added) appendSprite(std::move(entry));
}

namespace {

// The sort's working copy of the list (frameScratch.sort) is kept from frame
// to frame: it grows with the list and allocates nothing once the list stops
// growing.
SpriteSortBuffers& scratch = frameScratch.sort;

// One stable counting pass on the byte of the key at `shift`, from (keys,
// entries) to (toKeys, toEntries), with `start` the count of each byte value.
void countingPass(const uint16_t* keys, SpriteEntry* const* entries, uint16_t* toKeys, SpriteEntry** toEntries,
                  size_t n, int shift, std::array<size_t, 256>& start) {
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
}

// Stable least-significant-byte radix sort of the working copy; returns the
// sorted entries (in scratch.entries or scratch.swapEntries). A byte that
// every key shares is skipped.
SpriteEntry* const* radixSort(size_t n) {
    uint16_t* keys = scratch.keys.data();
    uint16_t* swapKeys = scratch.swapKeys.data();
    SpriteEntry** entries = scratch.entries.data();
    SpriteEntry** swapEntries = scratch.swapEntries.data();
    std::array<size_t, 256> low{}, high{};
    for (size_t i = 0; i < n; ++i) {
        ++low[keys[i] & 0xFF];
        ++high[keys[i] >> 8];
    }
    if (low[keys[0] & 0xFF] != n) {
        countingPass(keys, entries, swapKeys, swapEntries, n, 0, low);
        std::swap(keys, swapKeys);
        std::swap(entries, swapEntries);
    }
    if (high[keys[0] >> 8] != n) {
        countingPass(keys, entries, swapKeys, swapEntries, n, 8, high);
        entries = swapEntries;
    }
    return entries;
}

// Stable insertion sort of the working copy, from the list's order; false
// when it gave up after moving more entries than `budget`, with the copy
// still a permutation of the list in which equal keys keep their order.
bool insertionSort(size_t n, size_t budget) {
    uint16_t* keys = scratch.keys.data();
    SpriteEntry** entries = scratch.entries.data();
    size_t moves = 0;
    for (size_t i = 1; i < n; ++i) {
        if (moves > budget) return false;
        const uint16_t key = keys[i];
        if (keys[i - 1] <= key) continue;
        SpriteEntry* const taken = entries[i];
        size_t j = i;
        while (j > 0 && keys[j - 1] > key) {
            keys[j] = keys[j - 1];
            entries[j] = entries[j - 1];
            --j;
        }
        moves += i - j;
        keys[j] = key;
        entries[j] = taken;
    }
    return true;
}

}  // namespace

// Ascending foot rows, stable: entries with equal rows keep the order they
// had. An insertion sort starts from the last frame's order, which costs one
// pass when little changed; when the list is too far out of order for that
// (many neighbours out of order, or more entries moved than a radix sort
// would move), a radix sort does the job. Both are stable and the insertion
// sort never reorders equal rows, so the result is the same either way.
void sortSpritesByRow() {
    if (spriteList.size() < 2) return;
    const size_t n = spriteList.size();
    if (scratch.keys.size() < n) {
        scratch.keys.resize(n);
        scratch.swapKeys.resize(n);
        scratch.entries.resize(n);
        scratch.swapEntries.resize(n);
    }
    size_t descents = 0;
    for (size_t i = 0; i < n; ++i) {
        const uint16_t key = spriteList[i]->footRow;
        scratch.keys[i] = key;
        scratch.entries[i] = spriteList[i].get();
        descents += i > 0 && scratch.keys[i - 1] > key;
    }
    if (descents == 0) return;
    // Each neighbour pair out of order costs the insertion sort one move at
    // least, and a list with many of them far more: the radix sort takes those.
    const size_t budget = n + 64;
    SpriteEntry* const* sorted = scratch.entries.data();
    if (descents > budget / 4 || !insertionSort(n, budget)) sorted = radixSort(n);
    // The sorted copy holds every entry once: hand the ownership over in its order.
    for (auto& entry : spriteList) (void)entry.release();
    for (size_t i = 0; i < n; ++i) spriteList[i].reset(sorted[i]);
}

void clearSpriteList() {
    spriteList.clear();
    heroEntry = nullptr;
}

}  // namespace quillory
