// host/host.h: everything the plugin imports from the game runtime.
//
// The plugin reaches the runtime only through the records and operations
// declared here. In libquillory.so these functions stay undefined and are
// resolved from the program that loads the library; the stand-in host in
// standin/ defines them for tools and tests.
//
// Index:
//   [HANDLES]     typed handles for host-owned objects
//   [IMAGES]      HostImage, ScreenCanvas and the image operations
//   [COMMENTS]    ParsedComment, CommentParameter
//   [GAME STATE]  HostPicture, HostScriptLine, HostCharacter, HostMap, HostSwitches
//   [DIALOG]      the message box
//   [START]       how the game was started, the loader's settings file, writing a file of the game folder
#pragma once

#include <cstddef>
#include <cstdint>

// [HANDLES] ------------------------------------------------------------------

// An image owned by the host. id 0 is "absent".
struct ImageHandle {
    uint32_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(ImageHandle, ImageHandle) = default;
};

// A character (the hero or a map event) owned by the host. id 0 is "absent".
struct CharacterHandle {
    uint32_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(CharacterHandle, CharacterHandle) = default;
};

// [IMAGES] -------------------------------------------------------------------

// 8-bit indexed image. Pixel (x, y) is pixels[x + y * width]. The colour table
// holds the 16-bit screen colour (RGB565) of each palette entry at the screen
// brightness it was last built for, and is kept in step with the palette by
// the host. Fades and flashes change the screen's brightness (0 black, 100
// normal, 200 white): the host's own drawing rebuilds the table then, and
// matchScreenBrightness does it for a table the plugin reads itself.
struct HostImage {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* pixels = nullptr;      // width * height bytes, owned by the host
    const uint32_t* palette = nullptr;  // 256 entries 0x00RRGGBB, owned by the host; set through setImagePalette
    const uint16_t* colours = nullptr;  // 256 RGB565 entries from the palette, owned and kept by the host (in place)
    bool maskIndexZero = false;     // first option: index 0 is transparent when the host draws the image
    bool secondOption = false;      // second option: set by load from its last argument
};

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kScreenHeight = 240;

// The host's 320 x 240 screen. Row r starts at row0 + r * lineSize bytes; the
// line size is a whole number of 16-bit pixels and may be negative.
struct ScreenCanvas {
    uint16_t* row0 = nullptr;
    int32_t lineSize = 0;
};

namespace host {

ImageHandle createImage();
// A pixel buffer of width x height. Its bytes are whatever the host's
// allocator left there: a caller that needs them cleared clears them.
void setImageSize(ImageHandle image, int32_t width, int32_t height);
// Loads a graphic file (PNG, BMP or XYZ), path relative to the game folder or
// a full path. Returns false (and
// leaves the image as it was) when the file cannot be read as an indexed image.
bool loadImage(ImageHandle image, const char* path, bool firstOption, bool secondOption);
void destroyImage(ImageHandle image);
// Copies 256 palette entries and rebuilds the colour table.
void setImagePalette(ImageHandle image, const uint32_t* palette256);
// The first option: index 0 is transparent when the host draws this image.
void setImageMask(ImageHandle image, bool on);
// The image's record, or null when the handle names no live image.
HostImage* image(ImageHandle image);
// Rebuilds the image's colour table, from its own palette, at the screen's
// brightness now when it was built for another one; does nothing otherwise.
// The table stays where it is (HostImage::colours).
void matchScreenBrightness(ImageHandle image);

ScreenCanvas* screenCanvas();
// Stretches (nearest neighbour) the source rectangle into the destination
// rectangle, leaves out transparent pixels, converts colours through the
// image's colour table and clips to the canvas. A source width or height of
// -1 means the image's full width or height.
void drawImage(ScreenCanvas* canvas, int32_t dstX, int32_t dstY, int32_t dstWidth, int32_t dstHeight,
               ImageHandle image, int32_t srcX, int32_t srcY, int32_t srcWidth, int32_t srcHeight);

}  // namespace host

// [COMMENTS] -----------------------------------------------------------------

constexpr int kCommentTextSize = 200;     // bytes, with the terminating zero
// The runtime's record has 100 slots (its loader fills at most 99 of them).
constexpr int kCommentParameterSlots = 100;

struct CommentParameter {
    int32_t kind = 0;                     // 0: number; any other value: text
    double number = 0.0;
    char text[kCommentTextSize] = {};
};

struct ParsedComment {
    char command[kCommentTextSize] = {};
    int32_t parameterCount = 0;
    CommentParameter parameters[kCommentParameterSlots] = {};
};

// The runtime's own layout of the record (doubles aligned to 8).
static_assert(offsetof(CommentParameter, number) == 8 && offsetof(CommentParameter, text) == 16 &&
                  sizeof(CommentParameter) == 216 && offsetof(ParsedComment, parameterCount) == 200 &&
                  offsetof(ParsedComment, parameters) == 208 && sizeof(ParsedComment) == 21808,
              "ParsedComment must keep the runtime's layout");

// [GAME STATE] ---------------------------------------------------------------

struct HostPicture {
    int32_t id = 0;
};

struct HostScriptLine {
    int32_t command = 0;                  // the event command code
};

// The hero or a map event.
struct HostCharacter {
    int32_t x = 0;                        // map position in tiles
    int32_t y = 0;
    int32_t direction = 2;                // 0 up, 1 right, 2 down, 3 left
    int32_t animationStep = 1;            // 0 left foot, 1 standing, 2 right foot, 3 standing
    const char* charsetName = "";         // charset graphic name; empty: a chipset tile
    int32_t charsetIndex = 0;             // block of the charset, or the chipset tile
    int32_t mapId = 0;                    // the hero's current map
};

struct HostEventList {
    int32_t count = 0;
    const CharacterHandle* items = nullptr;
};

struct HostMap {
    int32_t scrollX = 0;                  // sixteenths of a pixel
    int32_t scrollY = 0;
    const HostEventList* events = nullptr;  // may be absent
    const uint8_t* chipsetBlock = nullptr;  // the current chipset's data block
    int32_t chipsetBlockLength = 0;
};

// Switch n is entries[n - 1], one byte each: 0 off, 1 on. The runtime keeps
// exactly this pair (a count, then the entries) in its system record.
struct HostSwitches {
    int32_t count = 0;
    uint8_t* entries = nullptr;
};

struct MapSize {
    int32_t width = 0;                    // tiles
    int32_t height = 0;
};

// The runtime's scenes as its system record numbers them: 0 the map, 1 the
// menu, 2 a battle, and others past them.
constexpr int32_t kMapScene = 0;
// No system record yet (before the runtime has made one).
constexpr int32_t kNoScene = -1;

namespace host {

CharacterHandle hero();
// The character's record, or null when the handle names no character.
const HostCharacter* character(CharacterHandle character);
// Screen position in pixels of the character's foot centre.
int32_t screenX(CharacterHandle character);
int32_t screenY(CharacterHandle character);
MapSize mapSize();
const HostMap* currentMap();
// The event of the current map with this id; absent when there is none.
CharacterHandle eventById(int32_t id);
HostSwitches* switches();
// The scene the runtime is in (kMapScene, ...), or kNoScene while it has no
// system record.
int32_t currentScene();
// Reallocates the entry storage to n entries. The caller then sets the new
// entries and the count. Returns false when the host cannot hold n switches.
bool growSwitches(int32_t n);
// The game folder that relative file names refer to.
const char* gameFolder();
// Finds a file of the game folder as the runtime does. `name` is relative to
// the game folder as the game data or a designer wrote it: its letters in any
// case, its folders separated by '/' or '\\'. Writes the name to open (relative
// to the game folder, zero-terminated) into `found`, which holds `foundSize`
// bytes, and returns true; returns false, with `found` empty, when no file
// answers to the name or its name does not fit. A host whose file system
// already ignores case and takes both separators gives the name as written.
bool findGameFile(const char* name, char* found, int32_t foundSize);
// Finds a graphic as the runtime does: in the game folder, then in the RTP
// folders; in each, the name as written, then with ".png", ".bmp" and
// ".xyz". Writes the name to hand to loadImage (zero-terminated) into
// `found`, which holds `foundSize` bytes, and returns true; returns false,
// with `found` empty, when no file answers to the name or its name does not fit.
bool findGraphicFile(const char* name, char* found, int32_t foundSize);

// [DIALOG] -------------------------------------------------------------------

// An information message box with no owner window; returns when it is closed.
void messageBox(const char* caption, const char* text);

// [START] --------------------------------------------------------------------

// The command line the runtime was started with, as one text: the program's
// name and its arguments. The editor's test play has the word TestPlay among
// them, a normal start does not. Never null.
const char* commandLine();
// The value of `key` in the section `section` of DynRPG.ini in the game
// folder, where the plugin loader's plugins keep their settings (section
// and key in any letter case), written zero-terminated into `value`, which
// holds `valueSize` bytes (cut to fit); false, with `value` empty, when the
// file, the section or the key is not there, or the value is empty. The
// file is only read.
bool pluginSetting(const char* section, const char* key, char* value, int32_t valueSize);
// Writes the file `name` of the game folder whole: the bytes go to a file
// beside it, which then takes its place, so that the file is never seen half
// written. False when that fails; the file is then as it was.
bool writeGameFile(const char* name, const char* bytes, int32_t length);

}  // namespace host
