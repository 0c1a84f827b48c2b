// quillory-tune: a live window on a game's map that tunes the view with keys.
//
// Everything but the window lives here, so that tests drive it without a
// display:
//   font.cpp    a 5 x 7 bitmap font (tails in an eighth row) for the heads-up lines and the key map
//   tuner.cpp   the tuner: the game loaded through the harness, every
//               key sent to the plugin as a comment, the hero's walk, the lines to paste
//   script.cpp  the --script file
// main.cpp (SDL2) opens the window, turns key presses into key names and
// shows what the tuner composes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/host.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace tune {

// ---- font.cpp ----
constexpr int kGlyphWidth = 5, kGlyphHeight = 8;
constexpr int kCellWidth = 6, kLineHeight = 9;   // a character's cell, a line's height

// 0x00RRGGBB pixels, row 0 first; writes outside it are dropped.
struct Canvas {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;

    Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0) {}
    void put(int32_t x, int32_t y, uint32_t colour) {
        if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * size_t(width) + size_t(x)] = colour;
    }
    void fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    // An eighth of the brightness in a rectangle (under the key map).
    void darken(int32_t x, int32_t y, int32_t w, int32_t h);
};

// Row `row` of a glyph, bit 4 the leftmost column; characters outside
// printable ASCII show as '?'.
uint8_t glyphRow(char c, int row);
void drawText(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour);

// ---- tuner.cpp ----
constexpr int32_t kHeadsUpLines = 4;
constexpr int32_t kWindowWidth = kScreenWidth;                                   // in screen pixels
constexpr int32_t kWindowHeight = kScreenHeight + kHeadsUpLines * kLineHeight + 4;
constexpr int32_t kTextColumns = kWindowWidth / kCellWidth;                     // 53

struct Setup {
    std::filesystem::path game;
    int32_t map = 0;
    std::optional<int32_t> heroX, heroY;         // default: the start position on the start map, else the middle
    std::string heroCharset;                     // CharSet/NAME.png; empty: the party leader's, as in quillory-preview
    int32_t heroCharsetIndex = 0;
    std::vector<std::string> sets;               // "@WORD P1, P2" lines sent after the map's own
    std::optional<int32_t> reportSwitch;         // --switch: the switch is_mode7_rendering writes
    std::filesystem::path shotFolder = ".";      // where F12 writes
};

class Tuner;

// One line of the key map: one key, or a key for less and a key for more
// (the action gets -1 or +1), the command table's word it sends (shown
// first; "" for a key that sends no command), the rest of its text, and what
// it changes, as a comma separated list of names (the tests check each key
// against it).
struct Binding {
    const char* keys[2];
    std::string_view command;
    const char* text;
    const char* changes;
    void (Tuner::*act)(int direction, bool shift);
    bool repeats;                                // held down, the key acts again
};
const std::vector<Binding>& keyMap();
// Whether a key name (letter case ignored) is one of the key map's.
bool inKeyMap(std::string_view key);
// A binding's text as shown: its command's word, then the rest.
std::string bindingText(const Binding& binding);
// The key map as it is shown: one line per binding, at most kTextColumns wide.
std::vector<std::string> keyMapLines();

class Tuner {
public:
    // Loads the map into the stand-in host and sends the set-up: the lines
    // quillory-preview's quick mode sends (harness::quickStartLines). Expects the plugin as at
    // load and a fresh stand-in host. Refuses, as quick mode does, a chipset
    // that is not 256-colour and --set lines with errors (lint::checkSentLines).
    bool start(const Setup& setup, std::string& error);
    // The warnings on the --set lines, one line each, for the window's console.
    const std::vector<std::string>& startWarnings() const { return startWarnings_; }

    // A key by its name ("Q", "Left", "F12", "Escape"; letter case ignored).
    // False for a key that is not in the key map.
    bool press(std::string_view key, bool shift, bool repeated = false);
    // One frame of time: the hero's walk and a fade move on.
    void tick();
    // Draws the frame as quillory-preview does and keeps it.
    const harness::Frame& draw();
    // The view, the heads-up lines and, when shown, the key map, in
    // kWindowWidth x kWindowHeight pixels.
    void compose(Canvas& canvas) const;
    std::vector<std::string> headsUp() const;

    // The comment lines that make this view, after "# map ID" and
    // "# hero X Y facing DIR, charset NAME INDEX" lines.
    std::vector<std::string> lines() const;
    void print();
    bool saveShot(const std::filesystem::path& path, std::string& error);

    // Sends one comment line through the stand-in host's parser to onComment.
    void send(const std::string& line);

    // The key actions (see keyMap()).
    void walkX(int direction, bool shift);
    void walkY(int direction, bool shift);
    void turn(int direction, bool shift);
    void changeStep(int direction, bool shift);
    void quarterTurn(int direction, bool shift);
    void glideQuarterTurn(int direction, bool shift);  // a glide to the quarter turn after the angle's target
    void zValue(int direction, bool shift);
    void horizonRow(int direction, bool shift);
    void horizonOffset(int direction, bool shift);
    void textureScale(int direction, bool shift);
    void rotationalOffset(int direction, bool shift);
    void wrapping(int direction, bool shift);
    void floorSamples(int direction, bool shift);
    void fog(int direction, bool shift);
    void fogDistance(int direction, bool shift);
    void background(int direction, bool shift);
    void skyTurn(int direction, bool shift);
    void uprightTiles(int direction, bool shift);
    void mode7(int direction, bool shift);
    void switchReport(int direction, bool shift);
    void pictureId(int direction, bool shift);
    void reloadMap(int direction, bool shift);
    void boundaryUnderHero(int direction, bool shift);
    void nextPanorama(int direction, bool shift);
    void toggleSprites(int direction, bool shift);
    void fade(int direction, bool shift);    // the screen's brightness 100 -> 0 -> 100 over the next frames
    void newGame(int direction, bool shift);
    void defaults(int direction, bool shift);
    void shot(int direction, bool shift);
    void printKey(int direction, bool shift);
    void toggleKeyMap(int direction, bool shift);
    void quit(int direction, bool shift);    // prints the lines, then stops
    void stop() { running_ = false; }

    // What the keys changed, for the window and for tests.
    bool running() const { return running_; }
    bool keyMapShown() const { return keyMapShown_; }
    bool walking() const { return walkFrames_ > 0; }
    int fadeFramesLeft() const { return fadeFrames_; }
    double turnStep() const;
    int32_t shotsWritten() const { return shotsWritten_; }
    int32_t timesPrinted() const { return timesPrinted_; }
    const std::string& backgroundLine() const { return build_.background; }
    // A window shot asked for with Shift+F12: the path, taken by the window.
    std::optional<std::filesystem::path> takeWindowShotRequest();
    bool windowShotPending() const { return windowShot_.has_value(); }

    std::ostream* out = nullptr;                 // where print writes; standard output when null

private:
    // What has been built since the last reset, as the lines that built it.
    struct Build {
        bool texture = false;
        std::string boundary, background;
        std::vector<std::string> sprites;
        bool any() const;
    };

    void walk(int dx, int dy);
    void rebuild(bool reloadMapFile, bool withSprites);
    std::filesystem::path nextShotPath(const char* stem);
    void noteMessages();

    Setup setup_;
    harness::GameMap map_;
    Build build_;
    Build resetBuild_;                           // what was built before the last reset: L builds it again
    std::vector<std::string> spriteSets_;        // the --set lines of change_hero_sprite and add_sprite
    std::vector<std::string> panoramas_;         // "Panorama/NAME.png" of the game folder
    std::optional<int32_t> reportSwitch_;
    harness::Frame frame_;
    int stepIndex_ = 1;
    int walkFrames_ = 0, walkDx_ = 0, walkDy_ = 0, walkPoseBefore_ = 0;
    int fadeFrames_ = 0;                         // frames of the fade still to come
    int32_t shotsWritten_ = 0, timesPrinted_ = 0;
    size_t messagesSeen_ = 0;
    bool running_ = true, keyMapShown_ = false;
    std::string status_;
    std::optional<std::filesystem::path> windowShot_;
    std::vector<std::string> startWarnings_;
};

// Numbers as the printed lines write them: the shortest text that reads back
// as the same 32-bit float.
std::string formatNumber(float value);

// ---- script.cpp ----
// A script line: "FRAME KEY" (a key name, "Shift+" before it for Shift),
// "FRAME shot FILE", "FRAME window FILE", "FRAME print" or "FRAME quit".
// Frames count from 1. Keys act before their frame is drawn; shot, window,
// print and quit after it.
struct ScriptStep {
    int64_t frame = 0;
    enum Kind { Key, Shot, Window, Print, Quit } kind = Key;
    std::string key;
    bool shift = false;
    std::filesystem::path file;                   // relative paths: from the script's folder
    int line = 0;
};
// Reads a script; false with "FILE:LINE: what" in `error`. Steps come out in frame order.
bool readScript(const std::filesystem::path& file, std::vector<ScriptStep>& steps, std::string& error);
bool parseScript(const std::string& text, const std::filesystem::path& file, std::vector<ScriptStep>& steps,
                 std::string& error);
// False, naming both paths, when a shot or window file of the script is a
// file the tuner reads (the script, the map, the database, a graphic) or the
// file of another step.
bool checkScriptOutputs(const Setup& setup, const std::filesystem::path& script,
                        const std::vector<ScriptStep>& steps, std::string& error);

}  // namespace tune
