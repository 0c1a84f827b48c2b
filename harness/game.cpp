// The game folder as the previewer reads it: maps, the database's start and
// party, the chipset check and quick mode's lines.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "host/limits.h"
#include "host/game_data.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace harness {

namespace {

// The command word of a one-line comment, lowered as the loader lowers it;
// empty for a comment that is not a command or has further lines.
std::string commandWord(const std::string& text) {
    if (!text.starts_with("@") || text.find_first_of("\r\n") != std::string::npos) return {};
    // For "@init_mode7 true" the blank is at index 11, so 10 characters are taken from index 1:
    // "init_mode7". Without a blank the whole rest is the word.
    std::string word = text.substr(1, text.find(' ') == std::string::npos ? std::string::npos : text.find(' ') - 1);
    // Only A to Z are changed, whatever the locale, so bytes of a game's code page pass through as
    // they are.
    for (char& c : word) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return word;
}

// Collects the command comments of one page at a time and keeps those of the first page that loads
// the map, including lines that stand before the load. When no page does, `map.setup` stays empty,
// and quickStartLines then builds its own lines.
void findSetup(const std::vector<standin::LcfEventScripts>& events, GameMap& map) {
    for (const standin::LcfEventScripts& e : events)
        for (const standin::LcfPageScript& page : e.pages) {
            std::vector<std::string> lines;
            bool loads = false;
            for (size_t i = 0; i < page.commands.size(); ++i) {
                const standin::LcfEventCommand& c = page.commands[i];
                if (c.code != standin::kCommentCode) continue;
                // A comment's further lines are separate commands after it, so the next command
                // has to be looked at. Such a comment gets an empty word and is dropped whole; its
                // continuation commands fail the code test above.
                const bool further = i + 1 < page.commands.size() &&
                                     page.commands[i + 1].code == standin::kCommentContinuationCode;
                const std::string word = further ? std::string() : commandWord(c.text);
                if (word.empty()) continue;
                loads = loads || word == "load_map_to_texture";
                // quickStartLines adds its own "@init_mode7 true" after the designer's sets, so
                // the page's switch is left out here. The text is kept as written, not lowered.
                if (word != "init_mode7" && word != "is_mode7_rendering") lines.push_back(c.text);
            }
            if (!loads) continue;
            map.setup = std::move(lines);
            map.setupPlace = "event " + std::to_string(e.id) + " \"" + e.name + "\" page " + std::to_string(page.page);
            return;
        }
}

}  // namespace

std::optional<GameMap> readGameMap(const std::filesystem::path& folder, int32_t id, std::string& error) {
    const std::string name = host::mapFileName(id);
    std::vector<uint8_t> bytes;
    const std::string path = standin::folderFile(standin::textOf(folder), name);
    // Cleared before the first return, because an empty `error` with no map is how callers such as
    // listMaps tell a missing file from an unreadable one.
    error.clear();
    if (!standin::readFile(path, bytes)) return std::nullopt;
    standin::LcfMap lcf;
    std::string why;
    if (!standin::readLcfMap(bytes, lcf, why)) {
        error = path + ": " + why;
        return std::nullopt;
    }
    GameMap map;
    map.id = id;
    map.width = lcf.width;
    map.height = lcf.height;
    if (lcf.panorama) map.panorama = lcf.panoramaName;
    map.scrollType = lcf.scrollType;
    map.events = std::move(lcf.events);
    std::vector<standin::LcfEventScripts> scripts;
    // Scripts that cannot be read do not fail the map: it is returned without a set-up, and the
    // reason is not passed on.
    if (standin::readLcfMapScripts(bytes, scripts, why)) findSetup(scripts, map);

    std::vector<uint8_t> database;
    const std::string dbPath = standin::folderFile(standin::textOf(folder), "RPG_RT.ldb");
    // A folder without a database still gives a map, with no actor names and no chipset. A
    // database that is there but cannot be read fails the whole call.
    if (standin::readFile(dbPath, database)) {
        standin::LcfDatabase db;
        if (!standin::readLcfDatabase(database, db, why)) {
            error = dbPath + ": " + why;
            return std::nullopt;
        }
        map.actorNames = std::move(db.actorNames);
        // An id the database does not hold leaves both chipset names empty, which checkChipset
        // lets pass.
        const auto found = db.chipsets.find(lcf.chipsetId);
        if (found != db.chipsets.end()) {
            map.chipsetGraphic = found->second.graphic;
            map.chipsetName = found->second.name;
        }
    }
    return map;
}

void installGameMap(const GameMap& map) {
    standin::setMap(map.id, map.width, map.height);
    standin::setChipsetBlock(standin::makeChipsetBlock(map.chipsetGraphic, map.chipsetName));
    standin::state().actorNames = map.actorNames;
    // The old map's events go before the new ones are added, so the host holds only this map's.
    standin::removeEvents();
    for (const standin::LcfEvent& e : map.events) {
        standin::Character* c = standin::character(standin::addEvent(e.id, e.x, e.y));
        // An event without a page is still added at its place, but gets no charset, direction or
        // step. missingCharsets passes over the same events.
        if (e.hasPage) {
            standin::setCharset(*c, e.charset, e.charsetIndex);
            c->record.direction = e.direction;
            c->record.animationStep = e.pattern;
        }
    }
}

bool readGameInfo(const std::filesystem::path& folder, GameInfo& info, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return error = "no game folder at " + standin::textOf(folder), false;
    // Everything is gathered here and moved to `info` at the end, so a failed call leaves the
    // caller's `info` as it was.
    GameInfo read;
    for (const auto& [id, path] : standin::listMapFiles(standin::textOf(folder))) read.mapIds.push_back(id);
    const std::string dbPath = standin::folderFile(standin::textOf(folder), "RPG_RT.ldb");
    std::vector<uint8_t> bytes;
    if (!standin::readFile(dbPath, bytes)) {
        // A missing database is accepted as long as there is at least one map file; the leader's
        // charset then stays empty.
        if (read.mapIds.empty()) return error = standin::textOf(folder) + " is not a game folder (no RPG_RT.ldb, no map files)", false;
    } else {
        standin::LcfParty party;
        if (!standin::readLcfParty(bytes, party, error)) return error = dbPath + ": " + error, false;
        if (!party.members.empty()) {
            // The leader is the first party member. If the actors lack that id, the charset stays
            // empty and the index 0.
            const auto leader = party.actors.find(party.members[0]);
            if (leader != party.actors.end()) {
                read.leaderCharset = leader->second.charset;
                read.leaderIndex = leader->second.charsetIndex;
            }
        }
    }
    const std::string treePath = standin::folderFile(standin::textOf(folder), "RPG_RT.lmt");
    // The map tree is optional: without the file `hasTree` stays false, but a tree that cannot be
    // read fails the call.
    if (standin::readFile(treePath, bytes)) {
        if (!standin::readLcfMapTree(bytes, read.tree, error)) return error = treePath + ": " + error, false;
        read.hasTree = true;
    }
    info = std::move(read);
    return true;
}

// Expects ascending ids, since a run grows only while the next id is one higher. 1, 2, 3, 7, 9, 10
// gives "1-3, 7, 9, 10": a run of two is written with a comma, a longer one with a dash.
std::string idRanges(const std::vector<int32_t>& ids) {
    std::string s;
    for (size_t i = 0; i < ids.size();) {
        size_t j = i;
        while (j + 1 < ids.size() && ids[j + 1] == ids[j] + 1) ++j;
        s += (s.empty() ? "" : ", ") + std::to_string(ids[i]);
        if (j > i) s += (j == i + 1 ? ", " : "-") + std::to_string(ids[j]);
        i = j + 1;
    }
    return s.empty() ? "none" : s;
}

bool checkChipset(const std::filesystem::path& folder, const GameMap& map, std::string& error,
                  std::string* warning) {
    // Cleared before any return, so a warning from an earlier call cannot be taken for this one's.
    if (warning != nullptr) warning->clear();
    if (map.chipsetGraphic.empty()) return true;  // the plugin reports a chipset it cannot name
    const std::string name = "ChipSet/" + map.chipsetGraphic;
    const std::vector<standin::RtpFolder>& rtp = standin::state().rtpFolders;
    const std::optional<standin::GraphicFile> found = standin::findGraphic(standin::textOf(folder), rtp, name);
    if (!found) {
        error = "the chipset of map " + std::to_string(map.id) + ", " + standin::graphicNotFound(name, standin::textOf(folder), rtp);
        return false;
    }
    const std::string path = found->path();
    standin::IndexedPng image;
    std::string why;
    if (standin::readIndexedImage(path, image, why)) {
        // An odd size only warns: the result is true either way, and nothing is written when the
        // caller passed no `warning`.
        if (const std::string size = standin::chipsetSizeProblem(image.width, image.height);
            warning != nullptr && !size.empty())
            *warning = path + ": warning: the chipset of map " + std::to_string(map.id) + " " + size;
        return true;
    }
    // The advice is picked by the wording of the reader's message, so a change to that wording
    // would send oversized files to the paletted-graphic advice below.
    if (why.find("larger than a graphic can be") != std::string::npos)
        error = path + ": the chipset of map " + std::to_string(map.id) + " cannot be read: " + why +
                "; a chipset is " + std::to_string(host::kChipsetWidth) + " x " + std::to_string(host::kChipsetHeight);
    else
        error = path + ": the chipset of map " + std::to_string(map.id) + " is not a 256-colour (paletted) PNG, " +
                "BMP or XYZ graphic (" + why + "); the runtime reads only 8-bit paletted chipsets: save it with a " +
                "256-colour palette";
    return false;
}

std::vector<std::string> missingCharsets(const std::filesystem::path& folder, const GameMap& map,
                                         const std::string& heroCharset) {
    std::vector<std::string> names;
    // The hero's charset goes first, so its warning heads the list. Names are compared exactly,
    // and one used by several events is looked up and reported once.
    if (!heroCharset.empty()) names.push_back(heroCharset);
    for (const standin::LcfEvent& e : map.events)
        if (e.hasPage && !e.charset.empty()) names.push_back(e.charset);
    std::vector<std::string> warnings;
    std::vector<std::string> seen;
    const std::vector<standin::RtpFolder>& rtp = standin::state().rtpFolders;
    for (const std::string& charset : names) {
        if (std::find(seen.begin(), seen.end(), charset) != seen.end()) continue;
        seen.push_back(charset);
        const std::string name = "CharSet/" + charset;
        if (!standin::findGraphic(standin::textOf(folder), rtp, name))
            warnings.push_back("the charset " + standin::graphicNotFound(name, standin::textOf(folder), rtp) +
                               "; its sprites are not drawn");
    }
    return warnings;
}

std::string listMaps(const std::filesystem::path& folder, const GameInfo& info) {
    std::map<int32_t, std::string> names;
    // Tree entries with id 0 or a type other than 1 get no name, so they add no row of their own.
    for (const standin::LcfMapInfo& m : info.tree.maps)
        if (m.id != 0 && m.type == 1) names[m.id] = standin::localName(m.name);
    std::string out = "  id  name                            size      chipset          panorama         loop\n";
    std::vector<int32_t> ids = info.mapIds;
    // Maps the tree names but that have no file are listed too, as "no map file". The search needs
    // `mapIds` ascending, which is why the additions go to the copy and are sorted afterwards.
    for (const auto& [id, name] : names)
        if (!std::binary_search(info.mapIds.begin(), info.mapIds.end(), id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (const int32_t id : ids) {
        std::string error;
        // Each row reads the map and the database again, so an unreadable database shows as the
        // error of every map whose file reads.
        const std::optional<GameMap> map = readGameMap(folder, id, error);
        char line[512];
        const std::string name = names.count(id) ? names[id] : "(not in the map tree)";
        if (!map) {
            std::snprintf(line, sizeof line, "%4d  %-30.30s  %s\n", int(id), name.c_str(),
                          error.empty() ? "no map file" : error.c_str());
        } else {
            static const char* kLoops[] = {"none", "vertical", "horizontal", "both"};
            // The range is tested before the table is indexed, so an unexpected scroll type prints
            // "?".
            const char* loop = map->scrollType >= 0 && map->scrollType <= 3 ? kLoops[map->scrollType] : "?";
            const std::string size = std::to_string(map->width) + " x " + std::to_string(map->height);
            const std::string chipset = standin::localName(map->chipsetGraphic), panorama = standin::localName(map->panorama);
            std::snprintf(line, sizeof line, "%4d  %-30.30s  %-9s %-16.16s %-16.16s %s\n", int(id), name.c_str(),
                          size.c_str(), chipset.empty() ? "?" : chipset.c_str(), panorama.empty() ? "-" : panorama.c_str(), loop);
        }
        out += line;
    }
    if (info.hasTree && info.tree.startMap != 0)
        out += "start: map " + std::to_string(info.tree.startMap) + " at " + std::to_string(info.tree.startX) + ", " +
               std::to_string(info.tree.startY) + "\n";
    return out;
}

// The text a"b comes back as "a""b", the form in which splitSceneWords takes a doubled quote as
// one.
std::string quotedParameter(const std::string& text) {
    std::string s = "\"";
    for (const char c : text) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

std::string wrappingComment(bool on, quillory::WrapAxes axes) {
    std::string line = std::string("@set_wrapping ") + (on ? "true" : "false");
    // The axes are left out when wrapping is off or goes both ways. The word is looked up by the
    // enum's value, so kWrapAxesWords must keep the order of WrapAxes.
    if (on && axes != quillory::WrapAxes::Both) line += ", " + std::string(quillory::kWrapAxesWords[size_t(axes)]);
    return line;
}

std::optional<quillory::WrapAxes> loopAxes(const GameMap& map) {
    switch (map.scrollType) {
        case 0: return std::nullopt;
        case 1: return quillory::WrapAxes::Vertical;
        case 2: return quillory::WrapAxes::Horizontal;
        default: return quillory::WrapAxes::Both;  // 3, and any value a map file should not hold
    }
}

std::vector<std::string> quickStartLines(const std::filesystem::path& folder, const GameMap& map,
                                         const std::vector<std::string>& sets, std::string& note) {
    note.clear();
    // A map with its own set-up returns early: the wrapping, boundary and panorama lines below are
    // not added to it. The sets follow the page's lines and come before init_mode7.
    if (!map.setup.empty()) {
        std::vector<std::string> lines = map.setup;
        lines.insert(lines.end(), sets.begin(), sets.end());
        lines.push_back("@init_mode7 true");
        note = "the view starts from the map's own set-up, in " + map.setupPlace;
        return lines;
    }
    // A map that loops one way wraps that way and shows its top-left tile
    // beyond the other.
    const std::optional<quillory::WrapAxes> loops = loopAxes(map);
    std::vector<std::string> lines = {"@load_map_to_texture"};
    if (loops) lines.push_back(wrappingComment(true, *loops));
    // An empty optional also differs from Both, so a map that does not loop gets this line alone.
    // Scroll type 1 gives "@set_wrapping true, vertical" and this line; type 3 gives
    // "@set_wrapping true" without it.
    if (loops != quillory::WrapAxes::Both) lines.push_back("@set_boundary_texture 0, 0");
    if (!map.panorama.empty()) {
        // The name to paste is the map's own (in the game's code page, as an
        // event script holds it) with the extension of the file found: the
        // game finds it in the game folder or the RTP as the previewer does.
        const std::string name = "Panorama/" + map.panorama;
        const std::vector<standin::RtpFolder>& rtp = standin::state().rtpFolders;
        const std::optional<standin::GraphicFile> found = standin::findGraphic(standin::textOf(folder), rtp, name);
        if (!found) {
            // A missing panorama is no failure: the background line is left out and the caller
            // learns of it through `note`.
            note = "warning: the map's panorama " + standin::graphicNotFound(name, standin::textOf(folder), rtp) +
                   "; the sky stays black";
        } else {
            const std::string extension = standin::pathOf(found->relative).extension().string();
            // True when the name already ends in the extension found, in either case: "Sky" with a
            // .png file becomes "Sky.png", while "Sky.PNG" stays. The length test comes first so
            // that the pointer cannot start before the name.
            const bool written = name.size() >= extension.size() &&
                                 strcasecmp(name.c_str() + name.size() - extension.size(), extension.c_str()) == 0;
            lines.push_back("@set_background " + quotedParameter(written ? name : name + extension));
        }
    }
    lines.insert(lines.end(), sets.begin(), sets.end());
    lines.push_back("@init_mode7 true");
    return lines;
}

}  // namespace harness
