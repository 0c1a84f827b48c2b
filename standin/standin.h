// standin/standin.h: a small game runtime standing in for the real one.
//
// It defines every operation of host/host.h for real (indexed images loaded
// from PNG files, the 320 x 240 16-bit screen, the hero, the map and its
// events, switches, the message box) and records what the plugin did with
// them, in order, for tests and tools to look at.
//
//   images.cpp          image operations and the host's draw
//   png_io.cpp          reading and writing PNG files (libpng)
//   screen.cpp          the screen with guard space around it
//   game_state.cpp      hero, events, map, switches, chipset block; variables, actor names
//   comment_parser.cpp  event-script comment text -> ParsedComment
//   messages.cpp        the message box
//   game_folder.cpp     the game folder, and file names found as the runtime finds them
//   lcf.cpp             reading the runtime's map and database files
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"

namespace standin {

// ---- images ----
struct ImageSlot {
    HostImage record;                // palette and colours point into the arrays below
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    std::array<uint16_t, 256> colours{};
    std::string_view name;       // the path last loaded into it, for traces (held in Host::imageNames)
};

struct DrawCall {
    int32_t dstX, dstY, dstWidth, dstHeight;
    uint32_t image;
    std::string_view imageName;  // held in Host::imageNames until the reset
    int32_t srcX, srcY, srcWidth, srcHeight;
};

struct Message {
    std::string caption;
    std::string text;
};

// ---- screen ----
// Row r of the visible screen starts at row0 + r * lineSize bytes. Guard
// space before, after and between the rows holds a known pattern.
struct Screen {
    std::vector<uint16_t> memory;
    int32_t linePixels = kScreenWidth;
    ScreenCanvas canvas;
};
constexpr uint16_t kGuardPattern = 0xA5C3;
constexpr size_t kGuardPixels = 4096;

// ---- game state ----
struct Character {
    HostCharacter record;
    std::string charset;
    int32_t eventId = 0;         // 0 for the hero
    int32_t moveX = 0;           // pixels moved off the tile (walking)
    int32_t moveY = 0;
};

struct Host {
    std::string gameFolder = ".";

    std::map<uint32_t, std::unique_ptr<ImageSlot>> images;
    uint32_t nextImageId = 1;
    std::vector<uint32_t> destroyed;             // image ids, in order
    std::vector<DrawCall> draws;
    std::set<std::string, std::less<>> imageNames;  // every path loaded since the reset, for the draw records
    std::vector<Message> messages;
    std::vector<std::string> diagnostics;        // files that could not be loaded, and why
    bool printMessages = false;                  // also print messages and diagnostics on stderr
    bool failImageCreation = false;              // createImage throws std::bad_alloc, as a host out of memory

    Screen screen;

    // Every character made since the last reset, at the index of its handle's
    // id: ids are never reused, so a handle stays valid until its character is
    // removed, and slot 0 and removed characters are null.
    std::vector<std::unique_ptr<Character>> characters;
    CharacterHandle hero;
    std::vector<CharacterHandle> events;         // the map's event list, in order
    HostEventList eventList;
    bool hasEventList = true;
    int32_t mapWidth = 20;
    int32_t mapHeight = 15;
    HostMap map;
    std::vector<uint8_t> chipsetBlock;
    HostSwitches switches;
    std::vector<uint8_t> switchStore;
    int32_t maxSwitches = 1 << 20;

    std::map<int32_t, int32_t> variables;        // game variables by id; absent ones read 0
    std::map<int32_t, std::string> actorNames;   // actor names by id, from the database
    ParsedComment comment;                       // the one comment record parseComment fills
};

// The one host. Never destroyed, so the plugin may still call it at exit.
Host& state();
// Frees every image and starts a new game world: hero at (0, 0) on map 1,
// 20 x 15 tiles, no events, an empty chipset block, a plain screen.
void resetHost();

// ---- image helpers ----
ImageSlot* slot(ImageHandle image);
uint16_t rgb565(uint32_t rgb);
void setPalette(ImageSlot& image, const uint32_t* palette256);

// ---- screen helpers ----
// linePixels >= 320 pixels per row; bottomUp gives a negative line size.
void setScreenLayout(int32_t linePixels, bool bottomUp);
void clearScreen(uint16_t colour);
uint16_t screenPixel(int32_t x, int32_t y);
bool screenGuardsIntact();
// The visible 320 x 240 pixels, row 0 first.
std::vector<uint16_t> screenPixels();

// ---- game state helpers ----
Character* character(CharacterHandle handle);
Character& hero();
CharacterHandle addEvent(int32_t id, int32_t x, int32_t y);
Character* eventWithId(int32_t id);
void removeEvents();
void setCharset(Character& character, std::string_view name, int32_t index);
void setMap(int32_t mapId, int32_t width, int32_t height);
void setScroll(int32_t sixteenthsX, int32_t sixteenthsY);
// Centres the view on the hero, kept inside the map, as the runtime scrolls.
void centreScrollOnHero();
// A chipset data block naming the graphic: with an empty display name the
// graphic's name is the first text (marker 150); otherwise the display name
// is the first text and the graphic's name the second.
std::vector<uint8_t> makeChipsetBlock(std::string_view graphicName, std::string_view displayName = "");
void setChipsetBlock(std::vector<uint8_t> block);
void setSwitchCount(int32_t count);
bool switchOn(int32_t id);
void syncEventList();

// ---- comments ----
// Event-script comment text (all lines of the comment joined by CR LF) read
// as the runtime's plugin loader reads it:
//   - Only a text starting with '@' is read. The command word is what follows
//     up to the first space (a CR or LF does not end it), A-Z lowered, cut to
//     199 bytes. "@Init_Mode7 true" -> "init_mode7".
//   - Parameters are separated by commas only; spaces, CR and LF are dropped
//     everywhere outside quotes: "@set_horizon 50 25" -> one number, 5025.
//   - First character a digit, '.' or '-': a number (kind 0), the longest
//     leading decimal number with optional exponent, as BASIC's Val reads it
//     ("12abc" -> 12, "-" -> 0).
//   - First character '"': a string (kind 1), every character kept up to the
//     closing quote, "" for one quote; the rest up to the comma is dropped.
//   - 'V' or 'v' before a number: the game variable with that id (kind 0),
//     once per V ("VV5": the variable whose id variable 5 holds). 'N' before
//     a number, with or without V's: that actor's name (kind 1). Ids are the
//     number truncated; unknown variables read 0, unknown actors "".
//   - Anything else: a token (kind 2), its characters up to the comma, A-Z
//     lowered. A comma with nothing before it gives an empty token.
//   - Texts are cut to 199 bytes. At most 99 parameters; the rest is ignored.
// Like the loader's record, `record` is reused: only the command word and the
// count are cleared, and each parameter writes its kind and either its number
// (kind 0) or its text, so every other field, and every slot past the count,
// keeps what the previous comment left there.
constexpr int kMaxCommentParameters = 99;
void parseCommentInto(std::string_view text, ParsedComment& record);
// The same into the host's one record (state().comment), which it returns.
// resetHost() clears that record.
const ParsedComment& parseComment(std::string_view text);

// A comment's parameters as the loader cuts them out of the text, before
// their values are read (parseCommentInto reads them; tools that point at
// what was written use the cuts). At most 99.
struct CommentPiece {
    enum class Form { number, variable, actorName, string, token };
    Form form = Form::token;
    size_t begin = 0;          // the first character (not a blank) in the text
    size_t end = 0;            // one past the last character before the comma
    std::string compact;       // not a string: the characters from begin to end without blanks
    size_t numberAt = 0;       // number, variable, actor name: where in `compact` the number starts
    size_t variableReads = 0;  // variable, actor name: how many V's
};
std::vector<CommentPiece> commentPieces(std::string_view text);
// BASIC's Val as the loader reads a number: the longest leading decimal
// number of `text` ([-] digits [. digits] [e|E [+|-] digits]), 0 when there
// is none; `used`, when given, is set to the characters it read.
double basicVal(std::string_view text, size_t* used = nullptr);

// What a designer may not expect the game to do with a comment.
struct CommentSurprise {
    enum class Kind {
        numberTookSpaces,       // "50 25": one number, 5025
        commandTookNextLine,    // "@load_map_to_texture" + CR LF + a second line: the word takes it in
    };
    Kind kind;
    size_t at;                  // byte offset in the text of the parameter or the command word
    std::string written;        // the parameter as written; the command word as on its first line
    std::string reads;          // what the game reads: the parameter without its spaces; the whole word
    std::string works;          // the form that works: commas where the spaces were; the first line alone
};
std::vector<CommentSurprise> commentSurprises(std::string_view text);

// ---- files ----
// The file of `folder` that the runtime opens for `name`: '/' and '\\' both
// separate folders, and each part that does not exist as written is matched
// ignoring letter case (the exact name wins). The name relative to `folder`,
// with '/' separators; nullopt when no file answers to it. host::findGameFile
// is this on the game folder.
std::optional<std::string> findFile(const std::string& folder, std::string_view name);
// `folder` joined with what findFile finds for `name`, or with `name` as
// written when no file answers to it (so that a message names that path).
std::string folderFile(const std::string& folder, std::string_view name);

// `folder` and `name` joined by a separator as one tidy path, for opening and
// for messages: "." parts and "x/.." pairs dropped, no trailing separator
// ("Game/./ChipSet/a.png" reads "Game/ChipSet/a.png"). On Windows its
// separators are '\' when the folder is written with them, else '/'.
std::string joinPath(const std::string& folder, std::string_view name);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = size_t(256) << 20);

struct IndexedPng {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;                 // one byte per pixel, indexes as stored
    std::array<uint32_t, 256> palette{};         // 0x00RRGGBB; entries past the file's palette are 0
};
// A paletted PNG of bit depth 1, 2, 4 or 8. On failure returns false with a
// reason in `error`.
bool readIndexedPng(const std::string& path, IndexedPng& image, std::string& error);
bool writeIndexedPng(const std::string& path, const IndexedPng& image, std::string& error);
bool writeRgbPng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                 std::string& error);

}  // namespace standin
