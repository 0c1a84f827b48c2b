// quillory-preview: a small host that runs the plugin's callbacks against the
// stand-in host on a scene and writes the frames.
//
//   game.cpp    a game folder's map and database into the stand-in host
//   scene.cpp   the scene file: parsing (all of it, before anything runs) and running
//   output.cpp  frames as PNG and raw RGB565, the contact sheet, the trace, the texture
//   frame.cpp   one frame of the host: scroll, screen, the picture drawn
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standin/lcf.h"
#include "standin/standin.h"

namespace preview {

// ---- game.cpp ----
struct GameMap {
    int32_t id = 0;
    int32_t width = 0, height = 0;
    std::string chipsetGraphic;     // from the database; empty when unknown
    std::string chipsetName;        // the database's display name
    std::string panorama;           // the map's panorama name, when it shows one
    std::vector<standin::LcfEvent> events;
    std::map<int32_t, std::string> actorNames;  // from the database
};

// Reads MapNNNN.lmu and RPG_RT.ldb of the folder. A missing map file gives
// nullopt with `error` empty; an unreadable one gives nullopt and a reason.
std::optional<GameMap> readGameMap(const std::filesystem::path& folder, int32_t id, std::string& error);

// Makes the map the stand-in host's current map: id, size, chipset block,
// events; and the database's actor names the host's.
void installGameMap(const GameMap& map);

// ---- output.cpp ----
struct Frame {
    std::vector<uint16_t> pixels;   // 320 x 240 RGB565, row 0 first
};

// One RGB565 pixel as 8-bit red, green and blue, the high bits of each
// repeated into its low bits. Every frame the tools show or write is expanded so.
struct Rgb888 {
    uint8_t r, g, b;
};
constexpr Rgb888 expandRgb565(uint16_t p) {
    const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    return {uint8_t((r << 3) | (r >> 2)), uint8_t((g << 2) | (g >> 4)), uint8_t((b << 3) | (b >> 2))};
}

std::vector<uint8_t> toRgb888(const std::vector<uint16_t>& rgb565);
bool writeFramePng(const std::filesystem::path& path, const Frame& frame, std::string& error);
bool writeFrameRaw(const std::filesystem::path& path, const Frame& frame, std::string& error);
// All frames in a grid (at most 64, evenly picked), for a person to look at.
bool writeContactSheet(const std::filesystem::path& path, const std::vector<Frame>& frames, std::string& error);
std::string frameName(size_t index, const char* extension);  // frame-0001.png for index 0

// Trace lines, in a stable format:
//   frame=N dst=X,Y,W,H src=X,Y,W,H image=NAME
//   message caption=CAPTION text=TEXT         (line breaks in TEXT written as \n)
std::string traceDraw(size_t frame, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, std::string_view image);
std::string traceMessage(const std::string& caption, const std::string& text);

// ---- frame.cpp ----
// A frame as the host draws it: the scroll centred on the hero when asked,
// the screen cleared to `backdrop`, the list of draw calls emptied, then
// picture `picture` shown (the plugin's onPictureDrawn). The draw calls stay
// in standin::state().draws.
Frame drawFrame(int32_t picture, uint16_t backdrop, bool centreScroll);

// ---- scene.cpp ----
struct Statement {
    std::string word;                 // game, map, hero, event, ..., "@" for a comment, repeat
    std::vector<std::string> args;    // words, quotes removed
    std::string comment;              // for "@": the comment's text, its lines joined by CR LF
    int line = 0;
    std::vector<Statement> body;      // for repeat
    int64_t count = 0;                // for repeat
};

struct Scene {
    std::filesystem::path file;
    std::vector<Statement> statements;
    std::vector<std::string> warnings;  // "FILE:LINE: warning: ..." for comments the game reads unexpectedly
};

// Reads a whole scene; false with "FILE:LINE: what was wrong" in `error`.
bool parseScene(const std::filesystem::path& file, Scene& scene, std::string& error);
bool parseSceneText(const std::string& text, const std::filesystem::path& file, Scene& scene, std::string& error);
// "warning: ..." with the form that works, for one of standin::commentSurprises.
std::string describeSurprise(const standin::CommentSurprise& surprise);

struct RunOptions {
    std::filesystem::path out;
    bool raw = false;
    std::optional<std::filesystem::path> texture;
    std::optional<std::filesystem::path> trace;
    bool progress = true;
};

struct RunResult {
    std::vector<Frame> frames;
    std::vector<std::string> trace;
    std::optional<standin::IndexedPng> texture;  // the last load_map_to_texture's
};

// Runs the scene; false with "FILE:LINE: what" in `error` for a statement that fails.
bool runScene(const Scene& scene, RunResult& result, std::string& error, bool progress);

// Writes frames, contact sheet and the optional outputs.
bool writeOutputs(const RunResult& result, const RunOptions& options, std::string& error);

}  // namespace preview
