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
//   start.cpp           the command line, DynRPG.ini, writing a file of the game folder
//   game_folder.cpp     the game folder, and file names found as the runtime finds them
//   rtp.cpp             where the RTP is, and what the tools say of a graphic that is nowhere
//   image_io.cpp        BMP and XYZ graphics; a graphic of any of the three formats
//   lcf.cpp             reading the runtime's map and database files
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/comment_reading.h"
#include "host/host.h"
#include "host/limits.h"

namespace standin {

// ---- images ----
// The screen's brightness: 0 black, 100 normal (colours as the palette has
// them), 200 white. Fades and flashes move it.
constexpr int32_t kNormalBrightness = 100;

struct ImageSlot {
    HostImage record;                // palette and colours point into the arrays below
    std::vector<uint8_t> pixels;
    std::array<uint32_t, 256> palette{};
    std::array<uint16_t, 256> colours{};
    int32_t brightness = kNormalBrightness;  // the screen brightness the colours were built for
    int64_t colourBuilds = 0;    // times the colours were built (palette set, loaded, rebuilt for a fade)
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

// ---- files ----
// An RTP folder (the runtime's standard graphics) and what named it, for messages.
struct RtpFolder {
    std::string path;          // absolute
    std::string source;        // "--rtp", "RPG2K3_RTP_PATH", ...
};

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
    std::vector<RtpFolder> rtpFolders;           // searched for graphics after the game folder, in order

    std::map<uint32_t, std::unique_ptr<ImageSlot>> images;
    uint32_t nextImageId = 1;
    std::vector<uint32_t> destroyed;             // image ids, in order
    std::vector<DrawCall> draws;
    std::set<std::string, std::less<>> imageNames;  // every path loaded since the reset, for the draw records
    std::vector<Message> messages;
    std::vector<std::string> diagnostics;        // files that could not be loaded, and why
    bool printMessages = false;                  // also print messages and diagnostics on stderr
    bool failImageCreation = false;              // createImage throws std::bad_alloc, as a host out of memory
    // The largest pixel buffer setImageSize makes, in bytes; a larger one's
    // allocation fails (std::bad_alloc), as in a 32-bit process whose address
    // space has no hole that large. Never more than the cap of host/limits.h.
    int64_t largestImageBuffer = host::kMaxImageBufferPixels;

    Screen screen;
    int32_t brightness = kNormalBrightness;      // the screen's; setBrightness
    // Palettes keep red in the low byte (0x00BBGGRR) instead of bits 16-23:
    // the other byte order a runtime could have. Files load in it, and the
    // colours are built from it; the plugin must find it out.
    bool paletteRedLow = false;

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
    int32_t maxSwitches = host::kMaxSwitches;   // the runtime's cap (host/limits.h)
    int32_t scene = kMapScene;                   // the runtime's current scene; kNoScene: no system record

    std::map<int32_t, int32_t> variables;        // game variables by id; absent ones read 0
    std::map<int32_t, std::string> actorNames;   // actor names by id, from the database
    ParsedComment comment;                       // the one comment record parseComment fills
    std::string commandLine = "RPG_RT.exe";      // host::commandLine: a normal start; "RPG_RT.exe TestPlay" is test play
    std::vector<std::string> writtenFiles;       // the game files host::writeGameFile wrote, in order
};

// The one host. Never destroyed, so the plugin may still call it at exit.
Host& state();
// Frees every image and starts a new game world: hero at (0, 0) on map 1,
// 20 x 15 tiles, no events, an empty chipset block, a plain screen.
void resetHost();

// ---- image helpers ----
ImageSlot* slot(ImageHandle image);
uint16_t rgb565(uint32_t rgb);
// The screen colour of palette colour `rgb` (0x00RRGGBB) at `brightness`,
// this host's formula: each 8-bit channel c becomes c * b / 100 for b up to
// 100 and c + (255 - c) * (b - 100) / 100 above it (whole numbers, rounded
// down), b being the brightness brought into 0 to 200; then RGB565 as
// rgb565 does. At 100 it is rgb565; it never falls as the brightness rises;
// 0 gives black and 200 white. The game runtime has its own formula, which
// may differ from this one in the last bits.
uint16_t screenColour(uint32_t rgb, int32_t brightness);
// A file's 0x00RRGGBB colour as this host's palettes store it (paletteRedLow),
// and back: the same exchange of the outer bytes.
uint32_t storedPaletteEntry(uint32_t rgb);
// Copies the palette and builds the colours at the screen's brightness.
void setPalette(ImageSlot& image, const uint32_t* palette256);
// The colours from the image's own palette at the screen's brightness.
void buildColours(ImageSlot& image);
// The screen's brightness from now on (a fade step); images are rebuilt when
// they are drawn or matched.
void setBrightness(int32_t brightness);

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
// Comment text read as the runtime's plugin loader reads it
// (host::parseCommentInto, whose rules host/comment_reading.h lists), with
// V5 reading the stand-in's game variable 5 and N1 its name of actor 1.
void parseCommentInto(std::string_view text, ParsedComment& record);
// The same into the host's one record (state().comment), which it returns.
// resetHost() clears that record.
const ParsedComment& parseComment(std::string_view text);
using host::basicVal;
using host::CommentPiece;
using host::commentPieces;
using host::CommentSurprise;
using host::commentSurprises;
using host::kMaxCommentParameters;

// ---- files ----
// The file of `folder` that the runtime opens for `name`: '/' and '\\' both
// separate folders, and each part that does not exist as written is matched
// ignoring letter case (the exact name wins). The name relative to `folder`,
// with '/' separators; nullopt when no file answers to it. host::findGameFile
// is this on the game folder. `name` is in the game's code page: it is looked
// for as localName (standin/encoding.h) spells it.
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
// A new, empty folder in the system's temporary folder, named PREFIX and a
// random number (no mkdtemp on Windows); empty when none could be made.
std::filesystem::path newTempFolder(const std::string& prefix);

// ---- graphics ----
// A graphic is found as the runtime finds it: in the game folder, then in
// each RTP folder in order; in each, the name as written, then with each of
// these extensions. Each name goes through findFile (letter case, both
// separators) and must be a file, not a folder. host::findGraphicFile is this
// on the host's game folder and RTP folders; every tool looks graphics up
// through it.
constexpr std::string_view kGraphicExtensions[] = {".png", ".bmp", ".xyz"};
struct GraphicFile {
    std::string folder;        // the game folder or the RTP folder it is in
    std::string relative;      // its name in that folder, '/' separators, spelt as the folder spells it
    bool rtp = false;          // found in an RTP folder
    std::string path() const;  // folder joined with relative
};
std::optional<GraphicFile> findGraphic(const std::string& gameFolder, const std::vector<RtpFolder>& rtpFolders,
                                       std::string_view name);
// The same in the host's game folder and RTP folders.
std::optional<GraphicFile> findGraphic(std::string_view name);
// graphicNotFound for the host's game folder and RTP folders.
std::string graphicNotFound(std::string_view name);

// The RTP folders: the --rtp folders `given`, in order, when there are any;
// else each of these that is set: the environment variables RPG2K3_RTP_PATH
// and RPG_RTP_PATH, then on Windows the folder the RTP installer records
// (Software\Enterbrain\RPG2003, value RuntimePackagePath, under
// HKEY_CURRENT_USER, then HKEY_LOCAL_MACHINE), elsewhere
// $XDG_DATA_HOME/rtp/2003 (~/.local/share/rtp/2003 without XDG_DATA_HOME)
// when that folder exists. A folder named by --rtp, a variable or the
// registry that does not exist is listed all the same (messages name it).
std::vector<RtpFolder> findRtpFolders(const std::vector<std::string>& given);
// findRtpFolders, made the host's RTP folders (state().rtpFolders).
void useRtp(const std::vector<std::string>& given);
// "the game folder G and the RTP folders A (--rtp), B (RPG_RTP_PATH; no such folder)".
std::string searchedFolders(const std::string& gameFolder, const std::vector<RtpFolder>& rtp);
// How a designer names the RTP to the tools.
std::string rtpHint();
// "NAME (as written, or with .png, .bmp or .xyz) is not in FOLDERS; HINT".
std::string graphicNotFound(std::string_view name, const std::string& gameFolder, const std::vector<RtpFolder>& rtp);

struct IndexedPng {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;                 // one byte per pixel, indexes as stored
    std::array<uint32_t, 256> palette{};         // 0x00RRGGBB; entries past the file's palette are 0
};
// A paletted PNG of bit depth 1, 2, 4 or 8. On failure returns false with a
// reason in `error`.
bool readIndexedPng(const std::string& path, IndexedPng& image, std::string& error);
// The refusal of a graphic beyond host::kMaxImageSide or host::kMaxImagePixels
// (host/limits.h), with its size and the caps, for every reader of graphics.
std::string imageTooLarge(int64_t width, int64_t height);
bool writeIndexedPng(const std::string& path, const IndexedPng& image, std::string& error);
bool writeRgbPng(const std::string& path, int32_t width, int32_t height, const std::vector<uint8_t>& rgb,
                 std::string& error);
// A PNG in memory: 8-bit paletted with `palette` (one byte a pixel), or RGB
// without one (three bytes a pixel), row y at data + y * rowBytes. `fast`:
// no filter at compression level 2, several times faster on screens of flat
// tiles than libpng's default filter search, for files of about the same
// size; otherwise libpng's defaults, as the two file writers above use.
// False with libpng's reason.
bool encodePng(int32_t width, int32_t height, const uint8_t* data, size_t rowBytes,
               const std::array<uint32_t, 256>* palette, bool fast, std::vector<uint8_t>& bytes, std::string& error);

// The runtime's other two graphic formats, into the same indexed image, with
// the indexes exactly as stored. BMP: 1, 4 or 8 bits per pixel, uncompressed
// (rows either way up) or run-length coded (8 or 4 bits), the Windows (40
// bytes or more) or OS/2 (12 bytes) header. XYZ: "XYZ1", 16-bit little-endian width and height, then a zlib stream
// of the 256-colour palette (R, G, B) and one index per pixel. On failure
// they return false with a reason in `error`.
bool decodeIndexedBmp(const uint8_t* data, size_t size, IndexedPng& image, std::string& error);
bool decodeXyz(const uint8_t* data, size_t size, IndexedPng& image, std::string& error);
// An 8-bit BMP (40-byte header, 256 palette entries, bottom row first) and an
// XYZ file of the image, as the runtime's editor saves them. False when the
// image cannot be written so (empty, a wrong pixel count, too large).
bool encodeIndexedBmp(const IndexedPng& image, std::vector<uint8_t>& bytes);
bool encodeXyz(const IndexedPng& image, std::vector<uint8_t>& bytes);
// "" for a chipset of the runtime's size (480 x 256); otherwise what is
// wrong, to follow "the chipset ...": "is W x H pixels; a chipset is ...".
std::string chipsetSizeProblem(int32_t width, int32_t height);
// A PNG, BMP or XYZ file, its format told by its first bytes (as the
// runtime reads a graphic whatever its name).
bool readIndexedImage(const std::string& path, IndexedPng& image, std::string& error);

}  // namespace standin
