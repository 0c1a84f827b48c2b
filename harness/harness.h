// harness/harness.h: the scene harness. It plays scenes and game maps through
// a plugin against the stand-in host and writes what the plugin draws; the
// previewer, the tuner, the stand-in runtime, tests, fuzz targets and
// benchmarks all run the plugin through it. It reaches the plugin only
// through the table of harness/plugin.h.
//
//   game.cpp    a game folder's map and database into the stand-in host
//   scene.cpp   the scene file: parsing (all of it, before anything runs) and running
//   frame.cpp   one frame of the host: scroll, screen, the picture drawn
//   output.cpp  frames as PNG and raw RGB565, the contact sheet, the trace, the texture
//   writer.cpp  PNG in memory, files written beside and renamed, the threaded frame writer
//   plugin.cpp  the plugin loaded from a library file (dlopen)
//   linked.cpp  the plugin linked into the program (library quillory_harness_linked)
#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/state.h"
#include "harness/plugin.h"
#include "standin/lcf.h"
#include "standin/standin.h"

namespace harness {

// ---- game.cpp ----
struct GameMap {
    int32_t id = 0;
    int32_t width = 0, height = 0;
    std::string chipsetGraphic;     // from the database; empty when unknown
    std::string chipsetName;        // the database's display name
    std::string panorama;           // the map's panorama name, when it shows one
    int32_t scrollType = 0;         // 0 none, 1 vertical loop, 2 horizontal loop, 3 both
    std::vector<standin::LcfEvent> events;
    std::map<int32_t, std::string> actorNames;  // from the database
    // The map's own set-up: the one-line "@" comments of the first event page
    // (in the file's order) that runs @load_map_to_texture, without init_mode7
    // and is_mode7_rendering; empty when no page loads the map.
    std::vector<std::string> setup;
    std::string setupPlace;         // "event 1 \"EV1\" page 1"
};

// Reads MapNNNN.lmu and RPG_RT.ldb of the folder. A missing map file gives
// nullopt with `error` empty; an unreadable one gives nullopt and a reason.
std::optional<GameMap> readGameMap(const std::filesystem::path& folder, int32_t id, std::string& error);

// Makes the map the stand-in host's current map: id, size, chipset block,
// events; and the database's actor names the host's.
void installGameMap(const GameMap& map);

// What quick mode takes from a game folder besides the map: the map tree
// (names, the start position) and the party leader's charset.
struct GameInfo {
    bool hasTree = false;
    standin::LcfMapTree tree;
    std::string leaderCharset;      // empty when the database names none
    int32_t leaderIndex = 0;
    std::vector<int32_t> mapIds;    // ids of the map files present, ascending
};
// False with a reason when the folder is missing or is not a game folder.
bool readGameInfo(const std::filesystem::path& folder, GameInfo& info, std::string& error);
// "1-5, 7, 9-12"
std::string idRanges(const std::vector<int32_t>& ids);
// The map's chipset graphic is in the folder or the host's RTP folders and is
// a 256-colour (paletted) PNG, BMP or XYZ graphic, as the runtime needs it;
// false with what to do otherwise (the file, every folder searched, how to
// name the RTP). A chipset of another size than 480 x 256 reads, with a
// warning in `warning` when given.
bool checkChipset(const std::filesystem::path& folder, const GameMap& map, std::string& error,
                  std::string* warning = nullptr);
// A warning for each charset of the hero (`heroCharset`, when not empty) and
// of the map's events that is in neither the folder nor the host's RTP folders.
std::vector<std::string> missingCharsets(const std::filesystem::path& folder, const GameMap& map,
                                         const std::string& heroCharset);
// One line per map: id, name, size, chipset, panorama, loop flags.
std::string listMaps(const std::filesystem::path& folder, const GameInfo& info);
// `text` in double quotes as a comment parameter: each quote doubled.
std::string quotedParameter(const std::string& text);
// The set_wrapping comment that sets wrapping to `on` along `axes`, as short
// as it can be written: "@set_wrapping true", "@set_wrapping true, vertical".
std::string wrappingComment(bool on, quillory::WrapAxes axes);
// The axes along which a map loops (its scroll type: 1 vertical, 2
// horizontal, 3 both; any other value but 0 counts as both); none when 0.
std::optional<quillory::WrapAxes> loopAxes(const GameMap& map);
// The comment lines that build a map's view as a designer starts from it,
// around the designer's own `sets`: load_map_to_texture; wrapping on along
// the axes the map loops along (loopAxes), and the map's top-left tile
// outside it unless it loops both ways; the map's panorama as
// the background when the folder has it (or, in place of those, the map's
// own set-up when an event page of the map has one); the sets; init_mode7
// true. Quick mode and quillory-tune both start so. `note` names the page of
// the map's set-up, or says that the map names a panorama the folder does
// not have.
std::vector<std::string> quickStartLines(const std::filesystem::path& folder, const GameMap& map,
                                         const std::vector<std::string>& sets, std::string& note);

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
// Every file below is written whole or not at all: beside its place, then renamed.
bool writeFramePng(const std::filesystem::path& path, const Frame& frame, std::string& error);
bool writeFrameRaw(const std::filesystem::path& path, const Frame& frame, std::string& error);
// All frames in a grid (at most 64, evenly picked), for a person to look at.
bool writeContactSheet(const std::filesystem::path& path, const std::vector<Frame>& frames, std::string& error);
// The frames in a grid, in order, cell i labelled with labels[i] when given.
bool writeLabelledSheet(const std::filesystem::path& path, const std::vector<Frame>& frames,
                        const std::vector<std::string>& labels, std::string& error);
bool writeTexture(const std::filesystem::path& path, const std::optional<standin::IndexedPng>& texture,
                  std::string& error);

// ---- writer.cpp ----
bool encodePng(int32_t width, int32_t height, const std::vector<uint8_t>& rgb, std::vector<uint8_t>& bytes,
               std::string& error);
bool frameToPngBytes(const Frame& frame, std::vector<uint8_t>& bytes, std::string& error);
// Writes PATH.part, then renames it to PATH; a failed write names PATH and removes the part.
bool writeFileReplacing(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

// Flushes and closes `file`, written for `named`: false with "cannot write
// NAMED: REASON", the reason of the first call that failed (`earlierErrno`, of
// a write before, when not 0).
bool closeWritten(std::FILE* file, int earlierErrno, const std::filesystem::path& named, std::string& error);

// A text file written as the run goes, beside its place (PATH.part) and
// renamed into it at the end; a file not finished is removed.
class PartFile {
public:
    PartFile() = default;
    ~PartFile() { discard(); }
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool open(const std::filesystem::path& path, std::string& error);
    void add(std::string_view line);  // the line and a line end; a failure is kept for finish()
    bool finish(std::string& error);
    void discard();

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_, part_;
    int errno_ = 0;
};

// Writes frames as PNG (and raw) files on worker threads while the run goes
// on. At most two frames per thread wait, so memory stays flat however long
// the run; add() waits for room. After an error add() returns false.
class FrameWriter {
public:
    FrameWriter(const std::filesystem::path& folder, bool raw, unsigned threads);
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    bool add(size_t number, Frame frame);  // number: the drawn frame's, from 1 (frame-NNNN)
    bool finish();                                // waits for every frame; false after an error
    std::string error() const;
    size_t written() const;                       // frames whose files are written whole

private:
    struct Job {
        size_t number = 0;
        Frame frame;
    };
    void work();

    std::filesystem::path folder_;
    bool raw_;
    size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable ready_, space_;
    std::deque<Job> jobs_;
    bool closing_ = false;
    std::string error_;
    size_t written_ = 0;
    std::vector<std::thread> workers_;
};


// ---- output.cpp: names and trace lines ----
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
Frame drawFrame(const Plugin& plugin, int32_t picture, uint16_t backdrop, bool centreScroll);
// The same with the plugin linked into the program (linked.cpp).
Frame drawFrame(int32_t picture, uint16_t backdrop, bool centreScroll);

// ---- scene.cpp ----
// A scene's text cut into lines as the scene reader reads them (a UTF-8 byte
// order mark and CR line ends dropped), blank lines and "#" lines left out.
struct SceneLine {
    enum class Kind {
        Statement,          // `text`: the line without the blanks around it
        Comment,            // `text`: an "@" line without its indentation, as the game gets it:
                            // the ":" lines below it joined on by CR LF, each without its ":"
                            // and one space after it
        StrayContinuation,  // a ":" line that no comment line stands above
    };
    Kind kind = Kind::Statement;
    int line = 0;           // the number of its (first) line, from 1
    std::string text;
};
std::vector<SceneLine> splitSceneLines(const std::string& text);
// A statement's words, separated by blanks; "a ""b""" is one word with its
// quotes removed. False with the reason when a quoted text is not closed.
bool splitSceneWords(const std::string& line, std::vector<std::string>& words, std::string& error);
// A statement's word as a whole number, decimal or 0x hexadecimal, from `low` to `high`.
bool wholeNumber(const std::string& text, int64_t& value, int64_t low = INT64_MIN, int64_t high = INT64_MAX);

struct Statement {
    std::string word;                 // game, map, hero, event, ..., "@" for a comment, repeat
    std::vector<std::string> args;    // words, quotes removed
    std::string comment;              // for "@": the comment's text, its lines joined by CR LF
    int line = 0;
    std::vector<Statement> body;      // for repeat
    int64_t count = 0;                // for repeat
};

// Argument i of a statement as a whole number (the scene reader has checked
// its range), or `fallback` when it is not there or not one.
int64_t intArg(const Statement& s, size_t i, int64_t fallback);

struct Scene {
    std::filesystem::path file;
    std::vector<Statement> statements;
    std::vector<std::string> warnings;  // "FILE:LINE: warning: ..." for comments the game reads unexpectedly
    std::vector<int> warningComments;   // for each warning, the first line of its comment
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
};

struct RunResult {
    std::vector<Frame> frames;
    std::vector<std::string> trace;
    std::optional<standin::IndexedPng> texture;  // the last load_map_to_texture's
};


// Takes each frame and trace line as it is produced instead of keeping it
// in RunResult (an unset member keeps it there). A frame sink that returns
// false stops the run with its error.
struct RunSinks {
    std::function<bool(size_t number, Frame&& frame, std::string& error)> frame;  // number: from 1
    std::function<void(const std::string& line)> trace;
    std::function<bool()> stop;  // asked before each statement: true ends the run with the error "interrupted"
};
// Runs the scene through `plugin`; false with "FILE:LINE: what" in `error`
// for a statement that fails. Frames and trace lines go to `sinks`, or are
// kept in `result`. The texture is kept only of a plugin that shows it
// (Plugin::mapTexture).
bool runScene(const Plugin& plugin, const Scene& scene, RunResult& result, std::string& error,
              const RunSinks& sinks);
// The same with the plugin linked into the program (linked.cpp); without
// sinks, every frame and trace line is kept in `result`.
bool runScene(const Scene& scene, RunResult& result, std::string& error, const RunSinks& sinks);
bool runScene(const Scene& scene, RunResult& result, std::string& error, bool progress);

// The frames the scene draws, repeats counted (saturating at SIZE_MAX).
size_t countFrames(const Scene& scene);

// Writes frames, contact sheet and the optional outputs.
bool writeOutputs(const RunResult& result, const RunOptions& options, std::string& error);

}  // namespace harness
