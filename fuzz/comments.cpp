// Comment sequences with frames, resets and host changes, on the example game.
//
// Input: lines. A line that starts with "!" changes the host or runs a
// callback; any other line is an event-script comment, parsed as the host
// parses it and handed to onComment.
//   !draw [PICTURE]              the host draws a picture (at most 12 frames an input)
//   !new_game | !load_game       the lifecycle callbacks
//   !event_command CODE          (10810 and 10830 are the map transfers)
//   !hero X Y [DIR]              the hero's tile and facing
//   !walk DX DY                  pixels off the hero's tile
//   !map ID                      the hero's map (the file read by load_map_to_texture)
//   !map_size W H                the host's map size (maps above 65536 tiles are left out: slow, not deep)
//   !switches N                  the host's switch count (0 to 65536)
//   !max_switches N              how many switches the host can hold
//   !event ID X Y [CHARSET [INDEX]]  an event of the map
//   !no_events | !events         the map without or with an event list
//   !scroll X Y                  the scroll in sixteenths of a pixel
//   !layout LINE_PIXELS [BOTTOM_UP]  the screen's row layout
//   !chipset NAME                the chipset block names this graphic
//   !chipset_byte AT VALUE       one byte of the chipset block (inside it)
//   !chipset_length N            the chipset block cut or grown to N bytes (0 to 4096)
//   !brightness N                the screen's brightness (any number; 100 normal)
//   !scene N                     the runtime's scene (-1: no system record, 0 the map, up to 255)
//
// Checks: the guard space around the screen is untouched after each frame,
// and the reset at the end destroys every image the plugin made.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/support.h"
#include "plugin/exports.h"
#include "standin/standin.h"

namespace {

constexpr int kMaxFrames = 12;
constexpr int64_t kMaxTiles = 1 << 16;

std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The word as a 32-bit number, saturated; `fallback` when it is none.
int32_t number(const std::vector<std::string_view>& w, size_t i, int32_t fallback) {
    if (i >= w.size()) return fallback;
    int64_t v = 0;
    const auto [end, error] = std::from_chars(w[i].data(), w[i].data() + w[i].size(), v);
    if (error == std::errc::result_out_of_range) return w[i][0] == '-' ? INT32_MIN : INT32_MAX;
    if (error != std::errc() || end == w[i].data()) return fallback;
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void hostChange(std::string_view line, int& frames) {
    const std::vector<std::string_view> w = words(line);
    if (w.empty()) return;
    const std::string_view op = w[0];
    standin::Host& h = standin::state();
    if (op == "!draw") {
        if (frames++ < kMaxFrames) fuzzing::drawAndCheck(number(w, 1, 1));
    } else if (op == "!new_game") {
        onNewGame();
    } else if (op == "!load_game") {
        onLoadGame(1, nullptr, 0);
    } else if (op == "!event_command") {
        const HostScriptLine script{number(w, 1, 10810)};
        onEventCommand(&script);
    } else if (op == "!hero") {
        standin::hero().record.x = number(w, 1, 0);
        standin::hero().record.y = number(w, 2, 0);
        standin::hero().record.direction = number(w, 3, 2);
    } else if (op == "!walk") {
        standin::hero().moveX = number(w, 1, 0);
        standin::hero().moveY = number(w, 2, 0);
    } else if (op == "!map") {
        standin::hero().record.mapId = number(w, 1, 1);
    } else if (op == "!map_size") {
        const int64_t width = number(w, 1, 20), height = number(w, 2, 15);
        if (width <= 0 || height <= 0 || width * height <= kMaxTiles)
            standin::setMap(standin::hero().record.mapId, int32_t(width), int32_t(height));
    } else if (op == "!switches") {
        standin::setSwitchCount(std::clamp(number(w, 1, 0), 0, 65536));
    } else if (op == "!max_switches") {
        h.maxSwitches = std::clamp(number(w, 1, 0), -1, 65536);
    } else if (op == "!event") {
        const int32_t id = number(w, 1, 1);
        standin::Character* c = standin::eventWithId(id);
        if (c == nullptr) c = standin::character(standin::addEvent(id, 0, 0));
        c->record.x = number(w, 2, 0);
        c->record.y = number(w, 3, 0);
        if (w.size() > 4) standin::setCharset(*c, w[4] == "-" ? "" : w[4], number(w, 5, 0));
    } else if (op == "!no_events" || op == "!events") {
        h.hasEventList = op == "!events";
        standin::syncEventList();
    } else if (op == "!scroll") {
        standin::setScroll(number(w, 1, 0), number(w, 2, 0));
    } else if (op == "!layout") {
        standin::setScreenLayout(std::clamp(number(w, 1, 320), 320, 1024), number(w, 2, 0) != 0);
    } else if (op == "!chipset") {
        standin::setChipsetBlock(standin::makeChipsetBlock(w.size() > 1 ? w[1] : ""));
    } else if (op == "!chipset_byte") {
        std::vector<uint8_t> block = h.chipsetBlock;
        const int32_t offset = number(w, 1, 0);
        if (offset >= 0 && size_t(offset) < block.size()) block[size_t(offset)] = uint8_t(number(w, 2, 0));
        standin::setChipsetBlock(std::move(block));
    } else if (op == "!brightness") {
        standin::setBrightness(number(w, 1, standin::kNormalBrightness));
    } else if (op == "!scene") {
        h.scene = std::clamp(number(w, 1, kMapScene), kNoScene, 255);
    } else if (op == "!chipset_length") {
        std::vector<uint8_t> block = h.chipsetBlock;
        block.resize(size_t(std::clamp(number(w, 1, 0), 0, 4096)), 0);
        standin::setChipsetBlock(std::move(block));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::startWorld(fuzzing::exampleGame());
    standin::setMap(1, 40, 30);
    standin::setChipsetBlock(standin::makeChipsetBlock("Meadow", "Meadow Fields"));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    int frames = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line[0] == '!') hostChange(line, frames);
        else fuzzing::comment(line);
    }
    fuzzing::resetAndCheck();
    return 0;
}
