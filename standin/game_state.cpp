// The game world: hero, map, events, switches and the chipset data block.
#include <algorithm>
#include <cstring>

#include "standin/standin.h"

namespace standin {

namespace {

// Keeps one lazily built world that the standin functions change and the host functions read.
// Characters live in a table addressed by handle, while events are a separate list of such
// handles. The records handed out through the host functions hold raw pointers into vectors and
// strings owned here, so code that changes such storage has to publish the pointers again, mostly
// through syncEventList.
Host* theHost = nullptr;  // never destroyed: the plugin may still call the host at exit
void startWorld();

// Out of line, so that state() stays small enough to inline.
[[gnu::noinline]] void makeHost() {
    // The pointer must be set before startWorld runs, because the functions called there go
    // through state(), which would otherwise enter makeHost again without end.
    theHost = new Host;
    startWorld();
}

}  // namespace

Host& state() {
    if (theHost == nullptr) makeHost();
    return *theHost;
}

namespace {

CharacterHandle newCharacter(int32_t eventId, int32_t x, int32_t y) {
    Host& h = state();
    auto c = std::make_unique<Character>();
    c->eventId = eventId;
    c->record.x = x;
    c->record.y = y;
    // The record borrows the character's own string, so this pointer holds only until charset
    // changes.
    c->record.charsetName = c->charset.c_str();
    // With slot 0 taken by a null entry, the first character made, the hero, gets handle 1.
    if (h.characters.empty()) h.characters.emplace_back();  // id 0: absent
    const CharacterHandle handle{uint32_t(h.characters.size())};
    h.characters.push_back(std::move(c));
    return handle;
}

int32_t scrollPixelsOf(int32_t sixteenths) { return sixteenths / 16; }

// Gives null for handle 0, for a handle past the table and for a removed event, whose slot stays
// but is empty.
Character* characterOf(const Host& h, CharacterHandle handle) {
    return handle.id < h.characters.size() ? h.characters[handle.id].get() : nullptr;
}

void startWorld() {
    Host& h = *theHost;
    setScreenLayout(kScreenWidth, false);
    h.hero = newCharacter(0, 0, 0);
    character(h.hero)->record.mapId = 1;
    syncEventList();
}

}  // namespace

// Call this after any change to the events, the chipset block or the switch store, since a vector
// that grows may move its data and leave the old pointers dangling. Empty vectors are published as
// null. It does not set the switch count.
void syncEventList() {
    Host& h = state();
    h.eventList.count = int32_t(h.events.size());
    h.eventList.items = h.events.empty() ? nullptr : h.events.data();
    h.map.events = h.hasEventList ? &h.eventList : nullptr;
    h.map.chipsetBlock = h.chipsetBlock.empty() ? nullptr : h.chipsetBlock.data();
    h.map.chipsetBlockLength = int32_t(h.chipsetBlock.size());
    h.switches.entries = h.switchStore.empty() ? nullptr : h.switchStore.data();
}

void resetHost() {
    Host& h = state();
    const std::string folder = h.gameFolder;
    std::vector<RtpFolder> rtp = std::move(h.rtpFolders);
    const bool print = h.printMessages;
    // The world is rebuilt in the same storage, so theHost keeps its address, but every Character
    // pointer taken earlier is dead. Only the three settings saved above survive.
    h.~Host();
    new (&h) Host;
    h.gameFolder = folder;
    h.rtpFolders = std::move(rtp);
    h.printMessages = print;
    startWorld();
}

Character* character(CharacterHandle handle) { return characterOf(state(), handle); }

Character& hero() { return *character(state().hero); }

CharacterHandle addEvent(int32_t id, int32_t x, int32_t y) {
    Host& h = state();
    const CharacterHandle handle = newCharacter(id, x, y);
    h.events.push_back(handle);
    syncEventList();
    return handle;
}

Character* eventWithId(int32_t id) {
    for (const CharacterHandle handle : state().events) {
        Character* c = character(handle);
        if (c != nullptr && c->eventId == id) return c;
    }
    return nullptr;
}

void removeEvents() {
    Host& h = state();
    // Slots are emptied rather than erased, so the hero's handle stays valid and old event handles
    // give null instead of naming a later character.
    for (const CharacterHandle handle : h.events)
        if (handle.id < h.characters.size()) h.characters[handle.id].reset();
    h.events.clear();
    syncEventList();
}

void setCharset(Character& c, std::string_view name, int32_t index) {
    c.charset.assign(name);
    // Assigning may move the text, so the record's pointer is taken anew.
    c.record.charsetName = c.charset.c_str();
    c.record.charsetIndex = index;
}

void setMap(int32_t mapId, int32_t width, int32_t height) {
    Host& h = state();
    hero().record.mapId = mapId;
    h.mapWidth = width;
    h.mapHeight = height;
}

void setScroll(int32_t sixteenthsX, int32_t sixteenthsY) {
    state().map.scrollX = sixteenthsX;
    state().map.scrollY = sixteenthsY;
}

void centreScrollOnHero() {
    Host& h = state();
    const Character& c = hero();
    const int64_t maxX = std::max<int64_t>(0, int64_t(h.mapWidth) * 16 - kScreenWidth);
    const int64_t maxY = std::max<int64_t>(0, int64_t(h.mapHeight) * 16 - kScreenHeight);
    // Works in pixels, then stores sixteenths. On a wide enough map, a hero at x 20 with no
    // movement gives 320 - 144 = 176, stored as 2816. A map smaller than the screen has a maximum
    // of 0 and stays at 0.
    const int64_t x = std::clamp<int64_t>(int64_t(c.record.x) * 16 + c.moveX - 144, 0, maxX);
    const int64_t y = std::clamp<int64_t>(int64_t(c.record.y) * 16 + c.moveY - 112, 0, maxY);
    setScroll(int32_t(x * 16), int32_t(y * 16));
}

std::vector<uint8_t> makeChipsetBlock(std::string_view graphicName, std::string_view displayName) {
    const bool secondText = !displayName.empty() && displayName != graphicName;
    const std::string_view first = (secondText ? displayName : graphicName).substr(0, 255);
    const std::string_view second = graphicName.substr(0, 255);
    // The marker falls on a 4-byte step past the text, with at least one zero byte between. A
    // 5-byte text fills 668 to 672 and puts the marker at 676; an 8-byte text puts it at 680.
    const size_t marker = 672 + 4 * (first.size() / 4);
    std::vector<uint8_t> block(marker + 16 + (secondText ? second.size() : 0), 0);
    block[660] = 0;
    block[664] = uint8_t(first.size());
    std::memcpy(block.data() + 668, first.data(), first.size());
    block[marker] = secondText ? 0 : 150;
    if (secondText) {
        block[marker + 8] = uint8_t(second.size());
        std::memcpy(block.data() + marker + 12, second.data(), second.size());
    }
    return block;
}

void setChipsetBlock(std::vector<uint8_t> block) {
    state().chipsetBlock = std::move(block);
    syncEventList();
}

void setSwitchCount(int32_t count) {
    Host& h = state();
    // Every switch is cleared, including those that existed before, and a negative count gives
    // none.
    h.switchStore.assign(size_t(std::max(count, 0)), 0);
    h.switches.count = int32_t(h.switchStore.size());
    syncEventList();
}

bool switchOn(int32_t id) {
    const Host& h = state();
    // Ids start at 1, so id 1 reads entry 0; ids outside the count read as off.
    return id >= 1 && id <= h.switches.count && h.switchStore[size_t(id - 1)] != 0;
}

}  // namespace standin

namespace host {

using standin::state;

CharacterHandle hero() { return state().hero; }

const HostCharacter* character(CharacterHandle handle) {
    const standin::Character* c = standin::character(handle);
    return c != nullptr ? &c->record : nullptr;
}

int32_t screenX(CharacterHandle handle) {
    const standin::Host& h = state();
    const standin::Character* c = standin::characterOf(h, handle);
    if (c == nullptr) return 0;
    // Tile x 3 with no movement and scrollX 256 gives 48 + 8 - 16 = 40, the middle of the tile. A
    // missing character gives 0, which is also a possible position.
    return int32_t(int64_t(c->record.x) * 16 + 8 + c->moveX - standin::scrollPixelsOf(h.map.scrollX));
}

int32_t screenY(CharacterHandle handle) {
    const standin::Host& h = state();
    const standin::Character* c = standin::characterOf(h, handle);
    if (c == nullptr) return 0;
    return int32_t(int64_t(c->record.y) * 16 + 16 + c->moveY - standin::scrollPixelsOf(h.map.scrollY));
}

MapSize mapSize() { return {state().mapWidth, state().mapHeight}; }

const HostMap* currentMap() { return &state().map; }

// If events share an id, the one added first is found.
CharacterHandle eventById(int32_t id) {
    for (const CharacterHandle handle : state().events) {
        const standin::Character* c = standin::character(handle);
        if (c != nullptr && c->eventId == id) return handle;
    }
    return CharacterHandle{};
}

// Without a system record there are no switches either.
HostSwitches* switches() { return state().scene != kNoScene ? &state().switches : nullptr; }

int32_t currentScene() { return state().scene; }

bool growSwitches(int32_t n) {
    standin::Host& h = state();
    if (n < 0 || n > h.maxSwitches || h.scene == kNoScene) return false;
    h.switchStore.resize(size_t(n), 0x5A);  // new entries as the host leaves them: not yet zeroed
    // Resizing may move the store, so the pointer is renewed; switches.count is left unchanged
    // here.
    h.switches.entries = h.switchStore.empty() ? nullptr : h.switchStore.data();
    return true;
}

}  // namespace host
