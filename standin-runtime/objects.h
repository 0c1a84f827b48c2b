// standin-runtime/objects.h: the stand-in runtime's fake objects, laid out as
// the game runtime (RPG_RT.exe 1.08) lays out its own, so that a plugin built
// for the runtime reads and writes them at the same offsets. Only the fields
// the stand-in fills or checks are named; the rest is padding. Every named
// offset is checked at compile time. 32-bit Windows only.
//
// This is a transcription of its own, made from the runtime's facts apart
// from the adapter's runtime/records.h, and kept apart on purpose: the
// stand-in checks the adapter, so a misread offset shared by both would pass
// unseen. Do not make one include the other or both come from one table.
#pragma once

#include <cstddef>
#include <cstdint>

static_assert(sizeof(void*) == 4, "the stand-in runtime is a 32-bit Windows program");

namespace rt {

// The fixed addresses: the runtime's address space the exe keeps free (the
// section .rtspace of standin-runtime/rpg_rt.cpp), the global slots and the
// functions in it.
constexpr uintptr_t kSpaceBegin = 0x401000;
constexpr uintptr_t kSpaceEnd = 0x4D0000;

constexpr uintptr_t kInputSlot = 0x4CDAEC;
constexpr uintptr_t kScreenSlot = 0x4CDB24;
constexpr uintptr_t kSystemSlot = 0x4CDC7C;
constexpr uintptr_t kMapDataSlot = 0x4CDD14;
constexpr uintptr_t kTestPlaySlot = 0x4CDD50;
constexpr uintptr_t kMapSlot = 0x4CDD74;
constexpr uintptr_t kHeroSlot = 0x4CDE54;
constexpr uintptr_t kPicturesSlot = 0x4CDF3C;
constexpr uintptr_t kImageClassReference = 0x46679C;  // one hop: the dword here goes to the constructor
constexpr uint32_t kEventVtable = 0x4AAC8C;            // marks a map event
constexpr uint32_t kRecordVtable = 0x4AAF00;           // the stand-in's vtable of other records, never called

// A runtime (Delphi long) string: the characters, with the length at -4 and
// the reference count at -8; a zero byte follows the characters.
struct StringHeader {
    int32_t references;
    int32_t length;
};
static_assert(sizeof(StringHeader) == 8);

struct Image {
    uint32_t vtable;               // 0x000
    uint8_t* pixels;               // 0x004 top row first
    uint32_t palette[256];         // 0x008 0x00RRGGBB
    uint16_t colours[256];         // 0x408 RGB565 of the palette
    int32_t width;                 // 0x608
    int32_t height;                // 0x60C
    uint8_t mask;                  // 0x610 index 0 transparent when drawn
    uint8_t pad611[3];
    int32_t alpha;                 // 0x614
    uint8_t autoResize;            // 0x618
    uint8_t pad619[3];
    void* effects[2];              // 0x61C, 0x620
    int32_t brightness;            // 0x624
};
static_assert(offsetof(Image, pixels) == 0x004);
static_assert(offsetof(Image, palette) == 0x008);
static_assert(offsetof(Image, colours) == 0x408);
static_assert(offsetof(Image, width) == 0x608);
static_assert(offsetof(Image, height) == 0x60C);
static_assert(offsetof(Image, mask) == 0x610);
static_assert(offsetof(Image, alpha) == 0x614);
static_assert(offsetof(Image, autoResize) == 0x618);
static_assert(offsetof(Image, effects) == 0x61C);
static_assert(offsetof(Image, brightness) == 0x624);
static_assert(sizeof(Image) == 0x628);

struct Canvas {
    uint32_t vtable;               // 0x00
    uint16_t* row0;                // 0x04 the runtime's bitmap object; the stand-in keeps row 0 here
    int32_t lineSize;              // 0x08 bytes from one row to the next, negative: bottom-up
    int32_t brightness;            // 0x0C 100: normal
};
static_assert(offsetof(Canvas, row0) == 0x04);
static_assert(offsetof(Canvas, lineSize) == 0x08);
static_assert(offsetof(Canvas, brightness) == 0x0C);

struct Screen {
    uint32_t vtable;               // 0x00
    uint8_t pad04[0x3C - 0x04];
    uint8_t fullScreen;            // 0x3C
    uint8_t largeWindow;           // 0x3D
    uint8_t pad3E[2];
    Canvas* canvas;                // 0x40
    uint8_t pad44[0xC0 - 0x44];
    double millisecondsPerFrame;   // 0xC0
    int32_t maxFramesPerSecond;    // 0xC8
};
static_assert(offsetof(Screen, fullScreen) == 0x3C);
static_assert(offsetof(Screen, largeWindow) == 0x3D);
static_assert(offsetof(Screen, canvas) == 0x40);
static_assert(offsetof(Screen, millisecondsPerFrame) == 0xC0);
static_assert(offsetof(Screen, maxFramesPerSecond) == 0xC8);

// The hero and the map's events (the hero's record is longer: 0xC0 here).
struct Character {
    uint32_t vtable;               // 0x00 kEventVtable for a map event
    int32_t eventId;               // 0x04 0 for the hero
    uint8_t pad08[4];
    uint8_t enabled;               // 0x0C
    uint8_t pad0D[3];
    int32_t mapId;                 // 0x10
    int32_t x;                     // 0x14 tiles
    int32_t y;                     // 0x18
    uint8_t moveDirection;         // 0x1C
    uint8_t facing;                // 0x1D 0 up, 1 right, 2 down, 3 left
    uint8_t pad1E[2];
    int32_t animationStep;         // 0x20
    int32_t transparency;          // 0x24
    int32_t moveFramesLeft;        // 0x28
    uint8_t pad2C[0x34 - 0x2C];
    uint8_t layer;                 // 0x34
    uint8_t pad35[0x40 - 0x35];
    uint8_t moving;                // 0x40
    int8_t offsetX;                // 0x41
    int8_t offsetY;                // 0x42
    uint8_t pad43[0x6C - 0x43];
    const char* charsetName;       // 0x6C runtime string, null: ""
    int32_t charsetIndex;          // 0x70
    uint8_t pad74[0x98 - 0x74];
    void* editorData;              // 0x98 events only
    int32_t vehicle;               // 0x9C hero only
    uint8_t padA0[0xC0 - 0xA0];
};
static_assert(offsetof(Character, eventId) == 0x04);
static_assert(offsetof(Character, enabled) == 0x0C);
static_assert(offsetof(Character, mapId) == 0x10);
static_assert(offsetof(Character, x) == 0x14);
static_assert(offsetof(Character, y) == 0x18);
static_assert(offsetof(Character, moveDirection) == 0x1C);
static_assert(offsetof(Character, facing) == 0x1D);
static_assert(offsetof(Character, animationStep) == 0x20);
static_assert(offsetof(Character, transparency) == 0x24);
static_assert(offsetof(Character, moveFramesLeft) == 0x28);
static_assert(offsetof(Character, layer) == 0x34);
static_assert(offsetof(Character, moving) == 0x40);
static_assert(offsetof(Character, offsetX) == 0x41);
static_assert(offsetof(Character, offsetY) == 0x42);
static_assert(offsetof(Character, charsetName) == 0x6C);
static_assert(offsetof(Character, charsetIndex) == 0x70);
static_assert(offsetof(Character, editorData) == 0x98);
static_assert(offsetof(Character, vehicle) == 0x9C);

struct DList {
    uint32_t vtable;               // 0x00
    void** items;                  // 0x04
    int32_t count;                 // 0x08
};
static_assert(offsetof(DList, items) == 0x04);
static_assert(offsetof(DList, count) == 0x08);

struct NamedCatalog {
    uint32_t vtable;               // 0x00
    uint32_t methods;              // 0x04
    DList* list;                   // 0x08
};
static_assert(offsetof(NamedCatalog, methods) == 0x04);
static_assert(offsetof(NamedCatalog, list) == 0x08);

struct Map {
    uint32_t vtable;               // 0x00
    int32_t cameraX;               // 0x04 1/16 pixel
    int32_t cameraY;               // 0x08
    uint8_t pad0C[0x14 - 0x0C];
    const uint8_t* chipset;        // 0x14 the chipset object; it starts with the chipset block
    NamedCatalog* events;          // 0x18 may be null
};
static_assert(offsetof(Map, cameraX) == 0x04);
static_assert(offsetof(Map, cameraY) == 0x08);
static_assert(offsetof(Map, chipset) == 0x14);
static_assert(offsetof(Map, events) == 0x18);

struct MapData {
    uint32_t vtable;               // 0x00
    uint8_t pad04[0x14 - 0x04];
    int32_t width;                 // 0x14 tiles
    int32_t height;                // 0x18
};
static_assert(offsetof(MapData, width) == 0x14);
static_assert(offsetof(MapData, height) == 0x18);

struct System {
    uint32_t vtable;               // 0x00
    uint8_t scene;                 // 0x04 0: map
    uint8_t pad05[3];
    int32_t frameCounter;          // 0x08
    uint8_t pad0C[0x1C - 0x0C];
    int32_t switchCount;           // 0x1C
    uint8_t* switches;             // 0x20 one byte each; switch n is entry n - 1
    int32_t variableCount;         // 0x24
    int32_t* variables;            // 0x28
};
static_assert(offsetof(System, scene) == 0x04);
static_assert(offsetof(System, frameCounter) == 0x08);
static_assert(offsetof(System, switchCount) == 0x1C);
static_assert(offsetof(System, switches) == 0x20);
static_assert(offsetof(System, variableCount) == 0x24);
static_assert(offsetof(System, variables) == 0x28);

struct Picture {
    uint32_t vtable;               // 0x00
    int32_t id;                    // 0x04
    uint8_t pad08[4];
    Image* top;                    // 0x0C
    Image* bottom;                 // 0x10 the loader calls back only when its width is non-zero
    const char* name;              // 0x14 runtime string
    double originX;                // 0x18
    double originY;                // 0x20
};
static_assert(offsetof(Picture, id) == 0x04);
static_assert(offsetof(Picture, top) == 0x0C);
static_assert(offsetof(Picture, bottom) == 0x10);
static_assert(offsetof(Picture, name) == 0x14);
static_assert(offsetof(Picture, originX) == 0x18);
static_assert(offsetof(Picture, originY) == 0x20);

struct EventScriptLine {
    uint32_t vtable;               // 0x00
    int32_t command;               // 0x04 bit 31 clear while callbacks run
    int32_t indent;                // 0x08
    const char* text;              // 0x0C runtime string
    int32_t parameterCount;        // 0x10
    int32_t* parameters;           // 0x14
};
static_assert(offsetof(EventScriptLine, command) == 0x04);
static_assert(offsetof(EventScriptLine, indent) == 0x08);
static_assert(offsetof(EventScriptLine, text) == 0x0C);
static_assert(offsetof(EventScriptLine, parameterCount) == 0x10);
static_assert(offsetof(EventScriptLine, parameters) == 0x14);

// Filled by the loader once per comment; one record for the whole run.
struct CommentParameterData {
    int32_t kind;                  // +0 0 number, 1 string, 2 token
    double number;                 // +8
    char text[200];                // +16
};
static_assert(offsetof(CommentParameterData, kind) == 0);
static_assert(offsetof(CommentParameterData, number) == 8);
static_assert(offsetof(CommentParameterData, text) == 16);
static_assert(sizeof(CommentParameterData) == 216);

struct ParsedCommentData {
    char command[200];             // 0
    int32_t parameterCount;        // 200, at most 99 filled
    CommentParameterData parameters[100];  // 208
};
static_assert(offsetof(ParsedCommentData, parameterCount) == 200);
static_assert(offsetof(ParsedCommentData, parameters) == 208);
static_assert(sizeof(ParsedCommentData) == 21808);

// left, top, right, bottom; right and bottom exclusive.
struct Rect {
    int32_t left, top, right, bottom;
};
static_assert(sizeof(Rect) == 16);

// At least this many bytes of chipset object, zero past the block.
constexpr size_t kChipsetObjectBytes = 1192;

}  // namespace rt
