// runtime/records.h: the game runtime's records, slots and functions that the
// adapter uses, declared from what is known of the runtime (RPG_RT.exe 1.08
// with the DynRPG loader), each with its address or offset and meaning.
// Only what the adapter reads or writes is declared; everything else is
// padding. Every offset is checked at compile time. 32-bit Windows only.
//
// The stand-in runtime's standin-runtime/objects.h is a second transcription
// of the same facts, made apart from this one and kept apart on purpose: the
// stand-in checks the adapter, so a misread offset shared by both would pass
// unseen. Do not make one include the other or both come from one table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/host.h"

static_assert(sizeof(void*) == 4, "the runtime adapter is built for the 32-bit game runtime only");

namespace runtime {

// ---- global pointer slots (two hops: slot -> runtime variable -> object) ----
constexpr uintptr_t kScreenSlot = 0x4CDB24;   // Screen
constexpr uintptr_t kHeroSlot = 0x4CDE54;     // Character: the hero
constexpr uintptr_t kMapSlot = 0x4CDD74;      // Map: the current map's environment
constexpr uintptr_t kMapDataSlot = 0x4CDD14;  // MapData: the current map's size
constexpr uintptr_t kSystemSlot = 0x4CDC7C;   // System: the current scene, switches
// One hop: the dword at this address is the image class reference.
constexpr uintptr_t kImageClassReference = 0x46679C;

// ---- functions (arguments in eax, edx, ecx, then pushed left to right; the callee pops) ----
constexpr uintptr_t kImageCreate = 0x466D3C;         // eax = class reference, edx = 1 -> eax = Image
constexpr uintptr_t kImageDestroy = 0x466DB4;        // eax = Image, edx = 1
constexpr uintptr_t kImageSetSize = 0x466DEC;        // eax = Image, edx = width, ecx = height (said to clear the buffer; not relied on)
constexpr uintptr_t kImageBuildColours = 0x467384;   // eax = Image: colour table from the palette at the canvas brightness
constexpr uintptr_t kImageLoad = 0x467ABC;           // eax = Image, edx = runtime string, ecx = show errors
constexpr uintptr_t kStringMake = 0x4045DC;          // eax = &variable, edx = characters, ecx = length
constexpr uintptr_t kStringRelease = 0x4044EC;       // eax = &variable
constexpr uintptr_t kCanvasRow = 0x4683B8;           // eax = Canvas, edx = row -> eax = row address
constexpr uintptr_t kCanvasDraw = 0x4684C0;          // eax = Canvas, edx = x, ecx = y; push Image, push &source
constexpr uintptr_t kCanvasStretch = 0x4688B0;       // eax = Canvas, edx = &destination, ecx = Image; push &source
constexpr uintptr_t kHeapReallocate = 0x4027AC;      // eax = &entries field, edx = bytes
constexpr uintptr_t kCatalogLookup = 0x475740;       // eax = NamedCatalog, edx = id -> eax = item or 0
constexpr uintptr_t kCharacterScreenX = 0x4C46E8;    // eax = Character -> eax = screen x in pixels
constexpr uintptr_t kCharacterScreenY = 0x4C47C4;    // eax = Character -> eax = screen y in pixels

// ---- records ----

// An 8-bit indexed image (0x628 bytes).
struct Image {
    const void* vtable;            // 0x000
    uint8_t* pixels;               // 0x004 width * height bytes, top row first; null without a buffer
    uint32_t palette[256];         // 0x008 0x00RRGGBB (red in bits 16-23, as the stand-in runtime has it)
    uint16_t colours[256];         // 0x408 RGB565 from the palette, rebuilt by kImageBuildColours
    int32_t width;                 // 0x608
    int32_t height;                // 0x60C
    uint8_t useMask;               // 0x610 1: index 0 is transparent when drawn
    uint8_t unused611[3];
    int32_t alpha;                 // 0x614
    uint8_t autoResize;            // 0x618 1: a load gives the image the file's size
    uint8_t unused619[0x624 - 0x619];
    int32_t brightness;            // 0x624 the canvas brightness the colour table was built for
};
static_assert(offsetof(Image, pixels) == 0x004);
static_assert(offsetof(Image, palette) == 0x008);
static_assert(offsetof(Image, colours) == 0x408);
static_assert(offsetof(Image, width) == 0x608);
static_assert(offsetof(Image, height) == 0x60C);
static_assert(offsetof(Image, useMask) == 0x610);
static_assert(offsetof(Image, autoResize) == 0x618);
static_assert(offsetof(Image, brightness) == 0x624);
static_assert(sizeof(Image) == 0x628);

// The 16-bit drawing surface. The row address comes from kCanvasRow only.
struct Canvas {
    const void* vtable;            // 0x00
    const void* bitmap;            // 0x04 the runtime's bitmap object, not the pixels
    int32_t lineSize;              // 0x08 bytes from one row to the next; negative when bottom-up
    int32_t brightness;            // 0x0C 0 black, 100 normal, 200 white; fades change it
};
static_assert(offsetof(Canvas, lineSize) == 0x08);
static_assert(offsetof(Canvas, brightness) == 0x0C);

struct Screen {
    const void* vtable;            // 0x00
    uint8_t unused04[0x40 - 0x04];
    Canvas* canvas;                // 0x40 the canvas to draw on
};
static_assert(offsetof(Screen, canvas) == 0x40);

// The hero and the map's events.
struct Character {
    const void* vtable;            // 0x00
    int32_t eventId;               // 0x04 0 for the hero
    uint8_t unused08[0x10 - 0x08];
    int32_t mapId;                 // 0x10 the map the character is on (read for the hero's current map)
    int32_t x;                     // 0x14 tiles
    int32_t y;                     // 0x18 tiles
    uint8_t moveDirection;         // 0x1C
    uint8_t facing;                // 0x1D 0 up, 1 right, 2 down, 3 left
    uint8_t unused1E[2];
    int32_t animationStep;         // 0x20
    uint8_t unused24[0x6C - 0x24];
    const char* charsetName;       // 0x6C runtime string; null is ""
    int32_t charsetIndex;          // 0x70 charset block, or the chipset tile when the name is empty
};
static_assert(offsetof(Character, eventId) == 0x04);
static_assert(offsetof(Character, mapId) == 0x10);
static_assert(offsetof(Character, x) == 0x14);
static_assert(offsetof(Character, y) == 0x18);
static_assert(offsetof(Character, facing) == 0x1D);
static_assert(offsetof(Character, animationStep) == 0x20);
static_assert(offsetof(Character, charsetName) == 0x6C);
static_assert(offsetof(Character, charsetIndex) == 0x70);

// The runtime's list: an item array and the number of items.
struct DList {
    const void* vtable;            // 0x00
    Character* const* items;       // 0x04
    int32_t count;                 // 0x08 items at 0 .. count - 1
};
static_assert(offsetof(DList, items) == 0x04);
static_assert(offsetof(DList, count) == 0x08);

struct NamedCatalog {
    const void* vtable;            // 0x00
    const void* methods;           // 0x04
    DList* list;                   // 0x08
};
static_assert(offsetof(NamedCatalog, list) == 0x08);

// The current map's environment.
struct Map {
    const void* vtable;            // 0x00
    int32_t cameraX;               // 0x04 1/16 pixel
    int32_t cameraY;               // 0x08 1/16 pixel
    uint8_t unused0C[0x14 - 0x0C];
    const uint8_t* chipset;        // 0x14 the chipset object; the plugin reads its chipset block from its start
    NamedCatalog* events;          // 0x18 may be null
};
static_assert(offsetof(Map, cameraX) == 0x04);
static_assert(offsetof(Map, cameraY) == 0x08);
static_assert(offsetof(Map, chipset) == 0x14);
static_assert(offsetof(Map, events) == 0x18);

struct MapData {
    uint8_t unused00[0x14];
    int32_t width;                 // 0x14 tiles
    int32_t height;                // 0x18 tiles
};
static_assert(offsetof(MapData, width) == 0x14);
static_assert(offsetof(MapData, height) == 0x18);

// The current scene, and the switches: a count and byte entries, exactly HostSwitches.
struct System {
    const void* vtable;            // 0x00
    uint8_t scene;                 // 0x04 0 map, 1 menu, 2 battle, ...
    uint8_t unused05[0x1C - 0x05];
    HostSwitches switches;         // 0x1C count, 0x20 entries (switch n is entry n - 1)
};
static_assert(offsetof(System, scene) == 0x04);
static_assert(offsetof(System, switches) == 0x1C);
static_assert(offsetof(HostSwitches, count) == 0 && offsetof(HostSwitches, entries) == 4);
static_assert(offsetof(System, switches) + offsetof(HostSwitches, entries) == 0x20);

// Records the loader passes to the callbacks.
struct Picture {
    const void* vtable;            // 0x00
    int32_t id;                    // 0x04
};
static_assert(offsetof(Picture, id) == 0x04);

struct EventScriptLine {
    const void* vtable;            // 0x00
    int32_t command;               // 0x04 the event command code
};
static_assert(offsetof(EventScriptLine, command) == 0x04);

// The loader's parsed comment has ParsedComment's layout for the slots the
// plugin declares (the loader's record holds 100).
static_assert(offsetof(ParsedComment, command) == 0);
static_assert(offsetof(ParsedComment, parameterCount) == 200);
static_assert(offsetof(ParsedComment, parameters) == 208);
static_assert(sizeof(CommentParameter) == 216);
static_assert(offsetof(CommentParameter, kind) == 0);
static_assert(offsetof(CommentParameter, number) == 8);
static_assert(offsetof(CommentParameter, text) == 16);
static_assert(kCommentParameterSlots <= 100);

// A left, top, right, bottom rectangle (right and bottom exclusive).
struct Rect {
    int32_t left, top, right, bottom;
};

// The chipset block the plugin may read: both of its lengths are single
// bytes, so the lookup never reads past T + 12 + 255 < 1192 bytes.
constexpr int32_t kChipsetBlockBound = 1192;

}  // namespace runtime
