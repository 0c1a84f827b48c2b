// quillory-tune's tuner without its window: the game's map loaded through the
// harness, every key sent to the plugin as a comment, the hero's walk, the
// heads-up lines and the lines to paste. It reads the view through plugin/readout.h.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>

#include "core/numeric.h"
#include "host/game_data.h"
#include "plugin/command_table.h"
#include "plugin/readout.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"
#include "tools/tune/tune.h"
#include "view/view.h"

namespace tune {

namespace fs = std::filesystem;

namespace {

// stepIndex_ picks the entry, and changeStep() clamps it to this table, so turnStep() can index
// without a check of its own. Shift divides the chosen step by 10 when it is used, so the tenths
// need no entries here.
constexpr double kTurnSteps[] = {1, 5, 15, 45, 90};
constexpr int kTurnStepCount = int(std::size(kTurnSteps));
// Tied to walk() and tick(): the hero's drawing offset starts at 16 pixels and loses 2 a frame, so
// 8 frames bring it to exactly 0. With another count the hero would stop beside its tile.
constexpr int kWalkFrames = 8;                 // frames per tile, 2 pixels a frame
constexpr int kFadeFrames = 15;                // frames of a fade-out, and as many of the fade-in
// Indexed by the character's direction, with the same numbers walk() sets: 0 up, 1 right, 2 down,
// 3 left. Readers mask the direction with 3 to stay inside the table.
constexpr const char* kFacing[4] = {"up", "right", "down", "left"};

// Compares key names without regard to letter case. The casts to unsigned char are needed because
// std::tolower is undefined for a negative char.
bool sameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string formatDouble(double value) {
    char text[64];
    const auto r = std::to_chars(text, text + sizeof text, value);
    return std::string(text, r.ptr);
}

// Takes 64 bits so that callers can add a step to an int32 value without overflow and clamp
// afterwards: INT32_MAX + 5 becomes INT32_MAX. walk() also uses it as a range test, by checking
// whether the value changed.
int32_t clampInt32(int64_t value) { return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

const char* onOff(bool on) { return on ? "on" : "off"; }
const char* trueFalse(bool on) { return on ? "true" : "false"; }
// Wrapping as the heads-up shows it, short enough for its line: off, on
// (both ways), horiz (set_wrapping's AXES horizontal) or vert.
const char* wrapText(const quillory::ViewSettings& v) {
    // With wrapping off the axes are not looked at, so the line shows "off" whatever axes are
    // still stored.
    if (!v.wrapping || v.wrapAxes == quillory::WrapAxes::Both) return onOff(v.wrapping);
    return v.wrapAxes == quillory::WrapAxes::Horizontal ? "horiz" : "vert";
}

// The line that sets the fog to the values in `v`.
std::string fogLine(const quillory::ViewSettings& v) {
    // The fixed order is on, begin, full, red, green, blue. fogAtLoad() compares the same text, so
    // a value added here takes part in that comparison too.
    return std::string("@set_fog ") + trueFalse(v.fogOn) + ", " + formatNumber(v.fogBegin) + ", " +
           formatNumber(v.fogFull) + ", " + std::to_string(v.fogRed) + ", " + std::to_string(v.fogGreen) + ", " +
           std::to_string(v.fogBlue);
}

// Whether the fog settings are those at load (a view without fog needs no line for it).
bool fogAtLoad(const quillory::ViewSettings& v) {
    // Equal means equal as printed, in each of the six values. A fog that is off but begins at 200
    // still differs from the defaults, so its line is printed and the distances are not lost.
    return fogLine(v) == fogLine(quillory::ViewSettings{});
}

// The upright choice's lines (set_upright_terrain, set_upright_tiles), each
// only when its set is not empty: the choice that no tile stands prints nothing.
void uprightLines(const quillory::UprightChoice& u, std::vector<std::string>& out) {
    std::string terrains, tiles;
    // The second bound keeps the loop inside the array should the count ever be larger than its
    // capacity.
    for (uint32_t i = 0; i < u.terrainCount && i < quillory::kMaxUprightTerrains; ++i)
        terrains += (terrains.empty() ? "" : ", ") + std::to_string(u.terrains[i]);
    for (int32_t n = 0; n < quillory::kUpperPaletteTiles; ++n)
        if (u.upperStands(n)) tiles += (tiles.empty() ? "" : ", ") + std::to_string(n);
    if (!terrains.empty()) out.push_back("@set_upright_terrain " + terrains);
    if (!tiles.empty()) out.push_back("@set_upright_tiles " + tiles);
}

// The lines that set every setting to the values in `v`; the options a game
// turns on with the newer words only when they differ from the defaults, so
// that a view without them prints as before (`all`: those too, as the
// defaults key sends them). set_tile_animation has no key: the water's step
// hangs on the frames drawn, so lines printed after a key turned it on would
// not give the frame seen. The upright choice is printed when not empty, and
// the defaults key leaves it.
std::vector<std::string> settingLines(const quillory::ViewSettings& v, bool all = false) {
    // These eight lines are printed whatever their values; the ones pushed below depend on `all`
    // or on a difference from the defaults.
    std::vector<std::string> lines = {
        "@set_mode7_picture_id " + std::to_string(v.mode7PictureId),
        "@rotate_to " + formatNumber(v.angle),
        "@set_z_value " + formatNumber(v.zValue),
        "@set_horizon " + std::to_string(v.horizonRow) + ", " + std::to_string(v.horizonOffset),
        "@set_texture_scale " + formatNumber(v.textureScaleX),
        "@set_rotational_offset " + formatNumber(v.rotationalOffset),
        harness::wrappingComment(v.wrapping, v.wrapAxes),
        std::string("@usingBackground ") + trueFalse(v.usingBackground),
    };
    // A default-constructed ViewSettings stands for the settings at load, both here and in
    // fogAtLoad().
    const quillory::ViewSettings d{};
    if (all || v.skyTurnsWithFloor != d.skyTurnsWithFloor)
        lines.push_back(std::string("@set_sky_turn ") + trueFalse(v.skyTurnsWithFloor));
    // One command carries both the flag and the row, so a difference in either prints the two
    // together.
    if (all || v.skyHorizonSet != d.skyHorizonSet || v.skyHorizonRow != d.skyHorizonRow)
        lines.push_back(std::string("@set_sky_horizon ") + trueFalse(v.skyHorizonSet) + ", " +
                        std::to_string(v.skyHorizonRow));
    if (all || v.floorSamples != d.floorSamples)
        lines.push_back("@set_floor_samples " + std::to_string(v.floorSamples));
    if (all || v.tileAnimation != d.tileAnimation)
        lines.push_back(std::string("@set_tile_animation ") + trueFalse(v.tileAnimation));
    if (all || !fogAtLoad(v)) lines.push_back(fogLine(v));
    if (!all) uprightLines(v.upright, lines);
    return lines;
}

// A line that draws the hero from a sheet instead of its charset.
bool drawsHeroSheet(const std::string& line) { return lint::readAsLoader(line).word == "change_hero_sprite"; }

// Cuts text that is too long for a line of the window and leaves shorter text as it is, without
// padding.
std::string fitted(std::string text) {
    if (text.size() > size_t(kTextColumns)) text.resize(size_t(kTextColumns));
    return text;
}

}  // namespace

// Gives text for a command line that yields exactly this float again. Usually the float's own
// shortest form will do: 0.1f is written "0.1", which read as a double and rounded is 0.1f again.
// The finite test keeps NaN out of the comparison, since it is unequal even to itself.
std::string formatNumber(float value) {
    char text[64];
    auto r = std::to_chars(text, text + sizeof text, value);
    std::string shortest(text, r.ptr);
    // A comment's number is read as a double and the command rounds it to a
    // float: when that could land elsewhere, write the float's exact double.
    if (std::isfinite(value) && quillory::toFloat32(std::strtod(shortest.c_str(), nullptr)) != value) {
        // Each float has an exact double, and the shortest text of that double reads back as that
        // double, so rounding it can only give the same float.
        r = std::to_chars(text, text + sizeof text, double(value));
        shortest.assign(text, r.ptr);
    }
    return shortest;
}

// The word of the command table's row; a word the table does not hold is
// left out, and the tests name it.
std::string_view tableWord(std::string_view word) {
    const quillory::CommandInfo* command = quillory::findCommand(word);
    return command != nullptr ? command->word : std::string_view();
}

// The one table behind press(), inKeyMap() and the F1 page. Of a pair, the first key calls the
// method with -1 and the second with +1; a key alone, with nullptr as its partner, gives +1. The
// final flag says whether a held key goes on acting. Rows are searched from the top, so a key
// entered twice would only reach its first row.
const std::vector<Binding>& keyMap() {
    static const std::vector<Binding> bindings = {
        {{"Left", "Right"}, "", "walk the hero a tile west / east", "hero", &Tuner::walkX, true},
        {{"Up", "Down"}, "", "walk the hero a tile north / south", "hero", &Tuner::walkY, true},
        {{"Q", "E"}, tableWord("rotate_left_by"), "/_right_by step, Shift: 1/10", "angle", &Tuner::turn, true},
        {{"1", "2"}, "", "the turn step: 1 5 15 45 90 degrees", "step", &Tuner::changeStep, false},
        {{"R", nullptr}, tableWord("rotate_to"), " the next quarter turn", "angle", &Tuner::quarterTurn, true},
        {{"A", nullptr}, tableWord("glide"), " angle to the next quarter, 30 frames", "angle",
         &Tuner::glideQuarterTurn, false},
        {{"Z", "X"}, tableWord("set_z_value"), " -5 / +5 (Shift: 1)", "z", &Tuner::zValue, true},
        {{"T", "G"}, tableWord("set_horizon"), " row -5 / +5 (Shift: 1)", "horizon row", &Tuner::horizonRow, true},
        {{"Y", "H"}, tableWord("set_horizon"), " offset -5 / +5 (Shift: 1)", "horizon offset", &Tuner::horizonOffset,
         true},
        {{"C", "V"}, tableWord("set_texture_scale"), " -10 / +10 (Shift: 1)", "scale", &Tuner::textureScale, true},
        {{"U", "J"}, tableWord("set_rotational_offset"), " -10 / +10 (Shift: 1)", "rotational offset",
         &Tuner::rotationalOffset, true},
        {{"W", nullptr}, tableWord("set_wrapping"), " on / off", "wrapping", &Tuner::wrapping, false},
        {{"K", nullptr}, tableWord("set_floor_samples"), " 1, 2, 4 in turn (the floor smoothed)", "floor samples",
         &Tuner::floorSamples, false},
        {{"4", nullptr}, tableWord("set_fog"), " on / off (at first 200 to 600 pixels, pale blue)", "fog",
         &Tuner::fog, false},
        {{"5", "6"}, tableWord("set_fog"), " nearer / farther by 20 (Shift: 5)", "fog", &Tuner::fogDistance, true},
        {{"B", nullptr}, tableWord("usingBackground"), " on / off", "background shown", &Tuner::background, false},
        {{"3", nullptr}, tableWord("set_sky_turn"), " on / off", "sky turn", &Tuner::skyTurn, false},
        {{"7", nullptr}, tableWord("set_upright_tiles"), ": the map's upper tiles stand up / lie flat", "upright, map texture, sprites",
         &Tuner::uprightTiles, false},
        {{"M", nullptr}, tableWord("init_mode7"), " on / off", "mode7", &Tuner::mode7, false},
        {{"I", nullptr}, tableWord("is_mode7_rendering"), ": report to the switch", "switch", &Tuner::switchReport,
         false},
        {{"9", "0"}, tableWord("set_mode7_picture_id"), " -1 / +1", "picture", &Tuner::pictureId, false},
        {{"L", nullptr}, tableWord("load_map_to_texture"), ": map file read again", "map texture", &Tuner::reloadMap,
         false},
        {{"O", nullptr}, tableWord("set_boundary_texture"), ": tile under the hero", "boundary",
         &Tuner::boundaryUnderHero, false},
        {{"N", nullptr}, tableWord("set_background"), ": next panorama, Shift: back", "panorama", &Tuner::nextPanorama,
         false},
        {{"S", nullptr}, tableWord("change_hero_sprite"), "/add_sprite --set on/off", "sprites", &Tuner::toggleSprites,
         false},
        {{"F", nullptr}, "", "fade out and in, as on a transfer", "fade", &Tuner::fade, false},
        {{"F5", nullptr}, "", "new game: the reset (the settings stay)", "map texture, mode7, boundary, panorama, sprites",
         &Tuner::newGame, false},
        {{"D", nullptr}, "", "back to the default settings",
         "angle, z, horizon row, horizon offset, scale, rotational offset, wrapping, background shown, picture, "
         "sky turn, floor samples, fog",
         &Tuner::defaults, false},
        {{"F12", nullptr}, "", "save the view as PNG (Shift: the window)", "shots", &Tuner::shot, false},
        {{"P", nullptr}, "", "print the lines to paste", "printed", &Tuner::printKey, false},
        {{"F1", nullptr}, "", "show / hide this key map", "key map", &Tuner::toggleKeyMap, false},
        {{"Escape", nullptr}, "", "print the lines and quit", "printed, running", &Tuner::quit, false},
    };
    return bindings;
}

// Joined without a separator, so each text brings its own space, colon or slash: "rotate_left_by"
// and "/_right_by step, Shift: 1/10" make one phrase.
std::string bindingText(const Binding& binding) { return std::string(binding.command) + binding.text; }

// Matches names as press() does, so it is true for exactly the keys press() would claim, but runs
// nothing.
bool inKeyMap(std::string_view key) {
    for (const Binding& b : keyMap())
        for (const char* k : b.keys)
            if (k != nullptr && sameKey(key, k)) return true;
    return false;
}

std::vector<std::string> keyMapLines() {
    std::vector<std::string> lines = {"quillory-tune keys (F1 hides this)", ""};
    for (const Binding& b : keyMap()) {
        std::string keys = b.keys[0];
        if (b.keys[1] != nullptr) keys += std::string("/") + b.keys[1];
        // Pads the key names to a column of 11, with at least one space after them: "Q/E" gets
        // eight spaces, while "Left/Right" has 10 letters and gets one. A longer pair would push
        // its text to the right rather than touch it.
        keys.resize(std::max<size_t>(keys.size() + 1, 11), ' ');
        lines.push_back(fitted(keys + bindingText(b)));
    }
    return lines;
}

// ---------------------------------------------------------------- start

bool Tuner::start(const Setup& setup, std::string& error) {
    // Kept for later: rebuild() reads the map again from this game folder, and the shot names use
    // its folder.
    setup_ = setup;
    standin::state().gameFolder = standin::textOf(setup.game);
    auto map = harness::readGameMap(setup.game, setup.map, error);
    if (!map) {
        // An empty error means the reader found no map file and gave no reason; a reason it did
        // give is passed on unchanged.
        if (error.empty()) error = "no map file for map " + std::to_string(setup.map) + " in " + setup.game.string();
        return false;
    }
    if (!harness::checkChipset(setup.game, *map, error)) return false;
    map_ = std::move(*map);
    // What quillory-preview's quick mode refuses, the tuner refuses too: a
    // chipset the runtime cannot read, and --set lines the game would not
    // run as written.
    if (!harness::checkChipset(setup.game, map_, error)) return false;
    lint::Context context;
    context.files = lint::folderFiles(setup.game);
    context.map = lint::mapContext(setup.map, map_.width, map_.height, map_.events);
    startWarnings_.clear();
    // A refused line ends the start here, before the map is installed and before anything is sent
    // to the plugin. Lines that are only doubtful add to startWarnings_ and the start goes on.
    if (!lint::checkSentLines(setup.sets, "--set", context, startWarnings_, error)) return false;
    harness::installGameMap(map_);
    standin::Character& hero = standin::hero();
    // The hero as quillory-preview's quick mode has it: the party leader's
    // charset, and the start position on the start map, unless chosen.
    harness::GameInfo info;
    // Receives the reason when the game's data cannot be read, but that is no error here: the hero
    // then starts in the middle of the map, and without a leader's charset.
    std::string why;
    const bool known = harness::readGameInfo(setup.game, info, why);
    const bool startMap = known && info.hasTree && info.tree.startMap == setup.map;
    // Each axis falls back on its own, so giving only x still takes y from the start position or
    // the middle. On a map 20 tiles wide that is not the start map, x becomes 10.
    hero.record.x = setup.heroX.value_or(startMap ? info.tree.startX : map_.width / 2);
    hero.record.y = setup.heroY.value_or(startMap ? info.tree.startY : map_.height / 2);
    // No offset from the tile: the hero begins standing, not part of the way through a step.
    hero.moveX = hero.moveY = 0;
    // A chosen charset comes before the leader's. With neither, the warning is held back when one
    // of the --set lines draws the hero from a sheet, because a charset is not needed then.
    if (!setup.heroCharset.empty())
        standin::setCharset(hero, setup.heroCharset, setup.heroCharsetIndex);
    else if (known && !info.leaderCharset.empty())
        standin::setCharset(hero, info.leaderCharset, info.leaderIndex);
    else if (std::none_of(setup.sets.begin(), setup.sets.end(), drawsHeroSheet))
        startWarnings_.push_back("the hero has no charset (the game's party leader has none): it is not drawn; give "
                                 "--charset NAME INDEX");

    // The panoramas of the game folder and of the RTP folders, each name once.
    std::vector<std::string> searched = {standin::textOf(setup.game)};
    for (const standin::RtpFolder& rtp : standin::state().rtpFolders) searched.push_back(rtp.path);
    for (const std::string& base : searched) {
        // With the error code a missing or unreadable Panorama folder ends the loop quietly
        // instead of throwing, so a game without one still starts.
        std::error_code ec;
        const fs::path folder = standin::pathOf(standin::folderFile(base, "Panorama"));
        for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = standin::textOf(it->path().filename());
            std::string extension = it->path().extension().string();
            // Lowered before the comparison, so that "SKY.PNG" counts as a picture as well.
            for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
            const bool graphic = extension == ".png" || extension == ".bmp" || extension == ".xyz";
            if (graphic && it->is_regular_file(ec)) panoramas_.push_back("Panorama/" + name);
        }
    }
    // Sorting has to come first, since std::unique removes only neighbours that are equal. A name
    // found in both the game folder and an RTP folder is then listed once, and nextPanorama()
    // steps through this order.
    std::sort(panoramas_.begin(), panoramas_.end());
    panoramas_.erase(std::unique(panoramas_.begin(), panoramas_.end()), panoramas_.end());

    // Messages already in the list are passed over, so that noteMessages() shows just those that
    // come from here on.
    messagesSeen_ = standin::state().messages.size();
    // The same lines, in the same order, as quillory-preview's quick mode.
    std::string note;
    // Sent through send(), so that the lines which build the view are also recorded in build_ for
    // rebuild() and lines().
    for (const std::string& line : harness::quickStartLines(setup.game, map_, setup.sets, note)) send(line);
    if (!note.empty()) std::cerr << "quillory-tune: warning: " << note << '\n';
    const std::string heroCharset(standin::hero().charset);
    for (const std::string& warning : harness::missingCharsets(setup.game, map_, heroCharset))
        std::cerr << "quillory-tune: warning: " << warning << '\n';
    // Copied once the start lines have run. Turning the sprites off empties build_.sprites, and
    // this copy is what toggleSprites() brings them back from.
    spriteSets_ = build_.sprites;
    if (setup.reportSwitch) send("@is_mode7_rendering " + std::to_string(*setup.reportSwitch));
    noteMessages();
    // The last send() left its line in status_, and the hint replaces it. A message from the
    // plugin, which noteMessages() marks with "Quillory:", is left for the user to read.
    if (status_.rfind("Quillory:", 0) != 0) status_ = "F1: the keys   P: print the lines   Esc: quit";
    return true;
}

// The way each command line reaches the plugin: the text is parsed as a comment, handed over, and
// then noted if it builds part of the view. A later boundary or background line replaces the
// earlier one, while sprite lines add up in the order sent. The reported switch is kept outside
// build_, so a rebuild does not forget it.
void Tuner::send(const std::string& line) {
    const ParsedComment parsed = standin::parseComment(line);
    const bool unknown = harness::linkedPlugin().comment(line.c_str(), parsed);
    // The length is bounded by the buffer's size, so a word that fills the buffer with no
    // terminator is not read past its end.
    const std::string_view word(parsed.command, strnlen(parsed.command, kCommentTextSize));
    // What is built is kept as the lines that built it, for printing and rebuilding.
    if (word == "load_map_to_texture") build_.texture = true;
    else if (word == "set_boundary_texture" && parsed.parameterCount == 2) build_.boundary = line;
    else if (word == "set_background") build_.background = line;
    else if (word == "change_hero_sprite" || word == "add_sprite") build_.sprites.push_back(line);
    else if (word == "is_mode7_rendering") reportSwitch_ = quillory::toInt32(parsed.parameters[0].number);
    status_ = "> " + line + (unknown ? "   (not a command)" : "");
}

void Tuner::noteMessages() {
    const auto& messages = standin::state().messages;
    // messagesSeen_ carries over between calls, so each message is taken up once. When several
    // have come, the last one stays in status_.
    for (; messagesSeen_ < messages.size(); ++messagesSeen_) {
        std::string text = messages[messagesSeen_].text;
        // The status is a single line of the heads-up, so line breaks in a message become spaces.
        std::replace(text.begin(), text.end(), '\n', ' ');
        status_ = "Quillory: " + text;
    }
}

// ---------------------------------------------------------------- keys

bool Tuner::press(std::string_view key, bool shift, bool repeated) {
    for (const Binding& b : keyMap()) {
        for (int i = 0; i < 2; ++i) {
            if (b.keys[i] == nullptr || !sameKey(key, b.keys[i])) continue;
            // A held key still counts as handled, but a toggle must not flip with each repeat, so
            // nothing runs.
            if (repeated && !b.repeats) return true;
            (this->*b.act)(b.keys[1] == nullptr ? 1 : (i == 0 ? -1 : 1), shift);
            // After the method, so that a message the plugin raised replaces the status text the
            // method has just set.
            noteMessages();
            return true;
        }
    }
    return false;
}

void Tuner::walk(int dx, int dy) {
    // One step at a time: keys that come during a walk are dropped, which lets a held arrow go on
    // tile by tile as each step ends.
    if (walkFrames_ > 0) return;
    standin::Character& hero = standin::hero();
    const standin::Host& host = standin::state();
    // Set before the edge test, so the hero turns towards the edge even when it cannot step there.
    hero.record.direction = dx > 0 ? 1 : dx < 0 ? 3 : dy > 0 ? 2 : 0;
    auto onMap = [&](int64_t x, int64_t y) { return x >= 0 && y >= 0 && x < host.mapWidth && y < host.mapHeight; };
    // Added in 64 bits, because a hero placed at INT32_MAX would overflow; the clampInt32()
    // comparisons below then refuse the step.
    const int64_t x = int64_t(hero.record.x) + dx, y = int64_t(hero.record.y) + dy;
    // The hero stays on the map; one placed off it may walk anywhere.
    if ((!onMap(x, y) && onMap(hero.record.x, hero.record.y)) || x != clampInt32(x) || y != clampInt32(y)) {
        status_ = "the edge of the map";
        return;
    }
    // The record is on the new tile at once, and only the drawing lags behind. For a step east
    // moveX starts at -16, which is the old tile, and tick() brings it through -14, -12 and so on
    // to 0.
    hero.record.x = int32_t(x);
    hero.record.y = int32_t(y);
    hero.moveX = -16 * dx;
    hero.moveY = -16 * dy;
    walkDx_ = dx;
    walkDy_ = dy;
    walkFrames_ = kWalkFrames;
    // The pose to return to when the step is over; tick() counts the walking poses from it.
    walkPoseBefore_ = hero.record.animationStep;
    status_ = "hero " + std::to_string(x) + ", " + std::to_string(y);
}

void Tuner::tick() {
    // The screen's brightness down to 0 and back to 100, a step a frame.
    if (fadeFrames_ > 0) {
        // Counts 1 to 30 as fadeFrames_ falls from 30 to 0. Step 1 gives 14/15 of the normal
        // brightness, step 15 gives 0 and step 30 the full value again, so a finished fade leaves
        // the screen as it was.
        const int step = 2 * kFadeFrames - --fadeFrames_;
        standin::setBrightness(standin::kNormalBrightness * std::abs(kFadeFrames - step) / kFadeFrames);
    }
    if (walkFrames_ == 0) return;
    standin::Character& hero = standin::hero();
    // Counted down before the pose is chosen, so the last frame sees 0. The first four frames show
    // the pose after the starting one, the next three the pose after that, and the eighth the
    // starting pose again; the remainder by 4 keeps the number from 0 to 3.
    --walkFrames_;
    hero.moveX += 2 * walkDx_;
    hero.moveY += 2 * walkDy_;
    hero.record.animationStep =
        walkFrames_ == 0 ? walkPoseBefore_ : (walkPoseBefore_ + 1 + (kWalkFrames - 1 - walkFrames_) / 4) % 4;
}

void Tuner::fade(int, bool) {
    // Pressing the key again during a fade does not restart it, which would make the brightness
    // jump.
    if (fadeFrames_ == 0) fadeFrames_ = 2 * kFadeFrames;
    status_ = "fade-out and fade-in, as on a transfer";
}

// The first key of a pair gives -1, so Left lowers x and Up lowers y, y growing towards the south.
void Tuner::walkX(int direction, bool) { walk(direction, 0); }
void Tuner::walkY(int direction, bool) { walk(0, direction); }

double Tuner::turnStep() const { return kTurnSteps[stepIndex_]; }

void Tuner::turn(int direction, bool shift) {
    // The direction is in the command's word, so the amount stays positive: a step of 15 with
    // Shift sends "@rotate_left_by 1.5".
    const std::string by = formatDouble(turnStep() / (shift ? 10.0 : 1.0));
    send((direction < 0 ? "@rotate_left_by " : "@rotate_right_by ") + by);
}

void Tuner::changeStep(int direction, bool) {
    // Stops at either end of the table instead of going round.
    stepIndex_ = std::clamp(stepIndex_ + direction, 0, kTurnStepCount - 1);
    status_ = "turn step " + formatDouble(turnStep()) + " degrees";
}

void Tuner::quarterTurn(int, bool) {
    // The floor plus one gives the quarter strictly after the angle: 89 goes to 90, and 90 goes to
    // 180, not to itself. From 300 the result is 4 quarters, which is sent as 0.
    const double quarters = std::floor(double(quillory::readout::settings().angle) / 90.0) + 1;
    send("@rotate_to " + std::to_string(int(quarters >= 4 ? 0 : quarters * 90)));
}

void Tuner::glideQuarterTurn(int, bool) {
    // From where a running glide of the angle lands, so that pressing again turns on by another quarter.
    const quillory::Glide& running = quillory::readout::glide(quillory::GlideSetting::Angle);
    // While the angle glides to 90 the setting is still short of it, and counting from there would
    // give 90 again; from the target the next press gives 180.
    const double from = running.running ? running.target : double(quillory::readout::settings().angle);
    const double quarters = std::floor(from / 90.0) + 1;
    send("@glide rotate_to, " + std::to_string(int(quarters >= 4 ? 0 : quarters * 90)) + ", 30");
}

void Tuner::zValue(int direction, bool shift) {
    // The sum is made in double and rounded once to a float, and formatNumber() writes it so that
    // the command reads that same float. The texture scale and the rotational offset are stepped
    // in the same way.
    const double z = double(quillory::readout::settings().zValue) + direction * (shift ? 1 : 5);
    send("@set_z_value " + formatNumber(quillory::toFloat32(z)));
}

void Tuner::horizonRow(int direction, bool shift) {
    const quillory::ViewSettings& v = quillory::readout::settings();
    // Widened before the step is added, so that the clamp and not an overflow decides at the ends
    // of the range. The command takes row and offset together, so the offset goes back with the
    // value it has.
    const int32_t row = clampInt32(int64_t(v.horizonRow) + direction * (shift ? 1 : 5));
    send("@set_horizon " + std::to_string(row) + ", " + std::to_string(v.horizonOffset));
}

void Tuner::horizonOffset(int direction, bool shift) {
    const quillory::ViewSettings& v = quillory::readout::settings();
    const int32_t offset = clampInt32(int64_t(v.horizonOffset) + direction * (shift ? 1 : 5));
    send("@set_horizon " + std::to_string(v.horizonRow) + ", " + std::to_string(offset));
}

void Tuner::textureScale(int direction, bool shift) {
    const double scale = double(quillory::readout::settings().textureScaleX) + direction * (shift ? 1 : 10);
    send("@set_texture_scale " + formatNumber(quillory::toFloat32(scale)));
}

void Tuner::rotationalOffset(int direction, bool shift) {
    const double offset = double(quillory::readout::settings().rotationalOffset) + direction * (shift ? 1 : 10);
    send("@set_rotational_offset " + formatNumber(quillory::toFloat32(offset)));
}

// On along the axes the map loops along (both for a map that does not loop), or off.
void Tuner::wrapping(int, bool) {
    const bool on = !quillory::readout::settings().wrapping;
    send(harness::wrappingComment(on, harness::loopAxes(map_).value_or(quillory::WrapAxes::Both)));
}

void Tuner::floorSamples(int, bool) {
    // The side goes from 1 to 2 to 4, and anything else starts again at 1.
    const int32_t side = quillory::floorSampleSide(quillory::readout::settings().floorSamples);
    send("@set_floor_samples " + std::to_string(side == 1 ? 2 : side == 2 ? 4 : 1));
}

void Tuner::fog(int, bool) {
    // A copy, so the plugin's settings change only when the line is sent.
    quillory::ViewSettings v = quillory::readout::settings();
    v.fogOn = !v.fogOn;
    // Only when both distances are still 0. A fog already tuned keeps its distances and colour
    // through off and on, because the line that turns it off sends them along.
    if (v.fogOn && v.fogBegin == 0.0f && v.fogFull == 0.0f) {  // a fog that shows something to start from
        v.fogBegin = 200.0f;
        v.fogFull = 600.0f;
        v.fogRed = 200, v.fogGreen = 215, v.fogBlue = 235;
    }
    send(fogLine(v));
}

void Tuner::fogDistance(int direction, bool shift) {
    quillory::ViewSettings v = quillory::readout::settings();
    // Both distances move by the same step, so the depth of the fog between them stays: 200 to 600
    // becomes 220 to 620, or 205 to 605 with Shift.
    const double step = direction * (shift ? 5.0 : 20.0);
    v.fogBegin = quillory::toFloat32(double(v.fogBegin) + step);
    v.fogFull = quillory::toFloat32(double(v.fogFull) + step);
    send(fogLine(v));
}

void Tuner::background(int, bool) {
    send(std::string("@usingBackground ") + trueFalse(!quillory::readout::settings().usingBackground));
}

void Tuner::skyTurn(int, bool) {
    send(std::string("@set_sky_turn ") + trueFalse(!quillory::readout::settings().skyTurnsWithFloor));
}

void Tuner::uprightTiles(int, bool) {
    // On: every upper tile number the map uses (at most the 99 a comment
    // takes), for the designer to keep those that should stand in the
    // printed line; off: none.
    const quillory::UprightChoice& u = quillory::readout::settings().upright;
    bool standing = false;
    // Starts at 1, because 0 is what the line for "none" sends and must not count as a standing
    // tile.
    for (int32_t n = 1; n < quillory::kUpperPaletteTiles; ++n) standing = standing || u.upperStands(n);
    std::string line = "@set_upright_tiles 0";
    if (!standing) {
        // One mark for each tile number, so a tile used many times is listed once and the list
        // comes out in rising order. An id of 10005 marks number 5; the test on the id also keeps
        // the index inside the array.
        bool used[quillory::kUpperPaletteTiles] = {};
        for (const uint16_t id : quillory::readout::upperLayer())
            if (id > 10000 && id < 10000 + quillory::kUpperPaletteTiles) used[id - 10000] = true;
        std::string numbers;
        int32_t count = 0;
        // Stops at the most numbers one line may hold; when the map uses more, the lowest ones are
        // taken.
        for (int32_t n = 1; n < quillory::kUpperPaletteTiles && count < int32_t(quillory::kMaxUprightTerrains); ++n)
            if (used[n]) numbers += (count++ == 0 ? "" : ", ") + std::to_string(n);
        if (numbers.empty()) {
            status_ = "the map has no upper tiles that can stand up";
            return;
        }
        line = "@set_upright_tiles " + numbers;
    }
    send(line);
    // The view is built again with the new choice, from the map already in memory. The sprites
    // come back only if the recorded view had some, and after a reset that record is resetBuild_,
    // since build_ is empty.
    rebuild(false, !(build_.any() ? build_ : resetBuild_).sprites.empty());
}

void Tuner::mode7(int, bool) { send(std::string("@init_mode7 ") + trueFalse(!quillory::readout::settings().mode7Enabled)); }

void Tuner::switchReport(int, bool) {
    // Uses the switch last reported to, or switch 1 when there has been none.
    send("@is_mode7_rendering " + std::to_string(reportSwitch_.value_or(1)));
}

void Tuner::pictureId(int direction, bool) {
    // Picture numbers begin at 1, so the lower key stays there; the sum is made in 64 bits for the
    // upper end.
    const int32_t id = clampInt32(std::max<int64_t>(1, int64_t(quillory::readout::settings().mode7PictureId) + direction));
    send("@set_mode7_picture_id " + std::to_string(id));
}

// True once a line that builds part of the view has been recorded. The mode7 state and the
// reported switch do not count, so those alone do not hide resetBuild_.
bool Tuner::Build::any() const { return texture || !boundary.empty() || !background.empty() || !sprites.empty(); }

void Tuner::rebuild(bool reloadMapFile, bool withSprites) {
    // After a reset nothing is built: the lines that built the view before it
    // build it again, as the map's own script runs again after a new game.
    const Build old = build_.any() ? build_ : resetBuild_;
    // Read before the transfer's reset, so that the last line can turn the mode on again if it was
    // on.
    const bool mode7 = quillory::readout::settings().mode7Enabled;
    // As when the party enters the map again: the transfer's reset, then the map's lines.
    harness::linkedPlugin().eventCommand(host::kTransferToPlace);
    build_ = Build{};
    // Held back until the end, because each send() writes over status_.
    std::string problem;
    if (reloadMapFile) {
        std::string error;
        // A map that cannot be read leaves map_ untouched, and the view is then built again from
        // the old one.
        if (auto map = harness::readGameMap(setup_.game, setup_.map, error)) map_ = std::move(*map);
        else problem = error.empty() ? "the map file is gone; the map as it was" : error;
        harness::installGameMap(map_);
    }
    // Texture, boundary, background, sprites and then the mode: the order in which lines() prints
    // them. A reload sends the texture line even if none was recorded.
    if (reloadMapFile || old.texture) send("@load_map_to_texture");
    if (!old.boundary.empty()) send(old.boundary);
    if (!old.background.empty()) send(old.background);
    // When the old view had no sprite lines, those from the start are used; this is how
    // toggleSprites() turns them on again.
    if (withSprites)
        for (const std::string& line : old.sprites.empty() ? spriteSets_ : old.sprites) send(line);
    if (mode7) send("@init_mode7 true");
    if (!problem.empty()) status_ = problem;
}

void Tuner::reloadMap(int, bool) {
    rebuild(true, !(build_.any() ? build_ : resetBuild_).sprites.empty());
    // Only the echo of a sent line is replaced, so the reason a map could not be read stays on
    // show.
    if (status_.rfind("> ", 0) == 0) status_ = "map " + std::to_string(setup_.map) + " read again and built";
}

void Tuner::boundaryUnderHero(int, bool) {
    // During a walk this is the tile the hero is heading for, since walk() moves the record at the
    // start of the step.
    const HostCharacter& h = standin::hero().record;
    send("@set_boundary_texture " + std::to_string(h.x) + ", " + std::to_string(h.y));
}

void Tuner::nextPanorama(int, bool shift) {
    if (panoramas_.empty()) {
        status_ = "no PNG files in " + (setup_.game / "Panorama").string();
        return;
    }
    const int64_t n = int64_t(panoramas_.size());
    // Stays -1 when the background line matches no listed file, for example before any was set.
    int64_t at = -1;
    for (int64_t i = 0; i < n; ++i)
        if (build_.background == "@set_background \"" + panoramas_[size_t(i)] + "\"") at = i;
    // From -1 the key starts at the first panorama, or at the last with Shift. Otherwise it goes
    // round: of 3 files, 2 is followed by 0, and going back from 0 gives (0 + 2) % 3 = 2. Adding n
    // - 1 instead of taking 1 away keeps the remainder from being negative.
    const int64_t next = at < 0 ? (shift ? n - 1 : 0) : (at + (shift ? n - 1 : 1)) % n;
    send("@set_background \"" + panoramas_[size_t(next)] + "\"");
}

void Tuner::toggleSprites(int, bool) {
    if (build_.sprites.empty() && spriteSets_.empty()) {
        status_ = "no change_hero_sprite or add_sprite among the --set lines";
        return;
    }
    // Decided before rebuild(), which replaces build_.
    const bool on = build_.sprites.empty();
    rebuild(false, on);
    status_ = on ? "the sprite lines sent again" : "the view built without the sprite lines";
}

void Tuner::newGame(int, bool) {
    harness::linkedPlugin().onNewGame();
    // Only a view with something in it is remembered, so a second F5 in a row does not wipe the
    // lines that L needs to build it again.
    if (build_.any()) resetBuild_ = build_;
    build_ = Build{};
    status_ = "new game: the reset ran; L and M build the view again";
}

void Tuner::defaults(int, bool) {
    // Sent as ordinary comments, so the plugin handles them as it would from a map. The texture,
    // boundary, panorama and sprites stay, because these words are not among those send() records.
    for (const std::string& line : settingLines(quillory::ViewSettings{}, true)) send(line);
    status_ = "the default settings";
}

fs::path Tuner::nextShotPath(const char* stem) {
    char name[64];
    std::error_code ec;
    for (int i = 1; i < 10000; ++i) {
        std::snprintf(name, sizeof name, "%s-%04d.png", stem, i);
        // Takes the first number from 0001 on that no file has, so earlier shots are kept. The
        // error code stops a failed lookup from throwing; it counts as a free name.
        if (!fs::exists(setup_.shotFolder / name, ec)) break;
    }
    return setup_.shotFolder / name;
}

void Tuner::shot(int, bool shift) {
    if (shift) {
        // Only a request: the tuner holds the game's frame but not the window's picture.
        // takeWindowShotRequest() hands the path on, and a second press before that replaces it.
        windowShot_ = nextShotPath("quillory-tune-window");
        return;
    }
    std::string error;
    const fs::path path = nextShotPath("quillory-tune");
    status_ = saveShot(path, error) ? "saved " + path.string() : error;
}

bool Tuner::saveShot(const fs::path& path, std::string& error) {
    // Writes the frame of the last draw(), without the heads-up or the key map. The count goes up
    // only for files that were written.
    if (!harness::writeFramePng(path, frame_, error)) return false;
    ++shotsWritten_;
    return true;
}

std::optional<fs::path> Tuner::takeWindowShotRequest() {
    std::optional<fs::path> request;
    // The swap empties windowShot_, so each request is handed out once.
    request.swap(windowShot_);
    return request;
}

void Tuner::printKey(int, bool) { print(); }

void Tuner::toggleKeyMap(int, bool) { keyMapShown_ = !keyMapShown_; }

void Tuner::quit(int, bool) {
    print();
    // Only clears the flag; nothing is closed here.
    running_ = false;
}

// ---------------------------------------------------------------- output

std::vector<std::string> Tuner::lines() const {
    const HostCharacter& h = standin::hero().record;
    // The facts no command sets, the map and the hero, come first as "#" lines. The mask keeps any
    // direction inside kFacing, and the charset's name is tested for null before its first letter
    // is read. A hero drawn from a sheet is not reported as missing.
    std::vector<std::string> out = {
        "# map " + std::to_string(setup_.map),
        "# hero " + std::to_string(h.x) + " " + std::to_string(h.y) + " facing " + kFacing[h.direction & 3] +
            (h.charsetName != nullptr && h.charsetName[0] != '\0'
                 ? ", charset " + std::string(h.charsetName) + " " + std::to_string(h.charsetIndex)
                 : std::string(", no charset") +
                       (std::any_of(build_.sprites.begin(), build_.sprites.end(), drawsHeroSheet)
                            ? ""
                            : " (the hero is not drawn)")),
    };
    // Read from the plugin and not from the keys pressed, so values changed by the --set lines or
    // by a glide are printed as they are now.
    for (std::string& line : settingLines(quillory::readout::settings())) out.push_back(std::move(line));
    if (build_.texture) out.push_back("@load_map_to_texture");
    if (!build_.boundary.empty()) out.push_back(build_.boundary);
    if (!build_.background.empty()) out.push_back(build_.background);
    for (const std::string& line : build_.sprites) out.push_back(line);
    out.push_back(std::string("@init_mode7 ") + trueFalse(quillory::readout::settings().mode7Enabled));
    if (reportSwitch_) out.push_back("@is_mode7_rendering " + std::to_string(*reportSwitch_));
    return out;
}

void Tuner::print() {
    // Goes to the stream in the member `out` when one is set, otherwise to standard output.
    std::ostream& o = out != nullptr ? *out : std::cout;
    const std::vector<std::string> text = lines();
    for (const std::string& line : text) o << standin::localName(line) << '\n';  // names of the game's files decoded
    o.flush();
    ++timesPrinted_;
    status_ = "printed " + std::to_string(text.size()) + " lines on standard output";
}

const harness::Frame& Tuner::draw() {
    // Kept in frame_ because compose() and saveShot() read it from there, so draw() has to run
    // before either can show the present state. Messages are collected afterwards to catch those
    // raised while drawing.
    frame_ = harness::drawFrame(quillory::readout::settings().mode7PictureId, 0, true);
    noteMessages();
    return frame_;
}

std::vector<std::string> Tuner::headsUp() const {
    const quillory::ViewSettings& v = quillory::readout::settings();
    const HostCharacter& h = standin::hero().record;
    std::string sw = "switch -";
    // The switch is looked up afresh each time, so the line shows what the plugin has reported by
    // now.
    if (reportSwitch_) sw = "switch " + std::to_string(*reportSwitch_) + " " + onOff(standin::switchOn(*reportSwitch_));
    // Four lines, with the status last; compose() relies on that place to give it its own colour.
    return {
        fitted("angle " + formatNumber(v.angle) + " (step " + formatDouble(turnStep()) + ")  z " +
               formatNumber(v.zValue) + "  horizon " + std::to_string(v.horizonRow) + "," +
               std::to_string(v.horizonOffset) + "  scale " + formatNumber(v.textureScaleX)),
        fitted("rot.offset " + formatNumber(v.rotationalOffset) + "  wrap " + wrapText(v) + "  bg " +
               onOff(v.usingBackground) + "  mode7 " + onOff(v.mode7Enabled) + "  pic " +
               std::to_string(v.mode7PictureId) + (v.tileAnimation ? "  water on" : "") +
               (v.fogOn ? "  fog " + formatNumber(v.fogBegin) + "-" + formatNumber(v.fogFull) : std::string())),
        fitted("map " + std::to_string(setup_.map) + "  hero " + std::to_string(h.x) + "," + std::to_string(h.y) +
               " " + kFacing[h.direction & 3] + "  " + sw + "  F1: keys"),
        fitted(status_),
    };
}

void Tuner::compose(Canvas& canvas) const {
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) {
            // The pixels are stored row by row. Each is widened from 16-bit colour and packed as
            // red, green and blue from the high byte down, the form the colour constants below
            // have too.
            const harness::Rgb888 c = harness::expandRgb565(frame_.pixels[size_t(y) * kScreenWidth + size_t(x)]);
            canvas.put(x, y, uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    // Clears the strip under the game's screen, so that no letters of the previous heads-up show
    // through.
    canvas.fill(0, kScreenHeight, kWindowWidth, kWindowHeight - kScreenHeight, 0x181818);
    const std::vector<std::string> text = headsUp();
    for (size_t i = 0; i < text.size(); ++i)
        drawText(canvas, 1, kScreenHeight + 3 + int32_t(i) * kLineHeight, text[i],
                 i + 1 == text.size() ? 0xFFD860 : 0xE0E0E0);
    if (keyMapShown_) {
        // Darkened after the screen and the heads-up are drawn, so they stay faintly visible
        // behind the keys; the key lines come last to keep their full brightness.
        canvas.darken(0, 0, kWindowWidth, kWindowHeight);
        const std::vector<std::string> keys = keyMapLines();
        for (size_t i = 0; i < keys.size(); ++i)
            drawText(canvas, 1, 2 + int32_t(i) * kLineHeight, keys[i], i == 0 ? 0xFFD860 : 0xF0F0F0);
    }
}

}  // namespace tune
