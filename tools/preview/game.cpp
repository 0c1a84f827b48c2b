#include <algorithm>
#include <cstdio>
#include <map>

#include "plugin/state.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace preview {

namespace {

// The command word of a one-line comment, lowered as the loader lowers it;
// empty for a comment that is not a command or has further lines.
std::string commandWord(const std::string& text) {
    if (!text.starts_with("@") || text.find_first_of("\r\n") != std::string::npos) return {};
    // The word runs from after the "@" to the first space, or to the end when there is none: in
    // "@Set_Wrapping true" the space is at 13, so 12 characters are taken, giving "set_wrapping"
    // once lowered.
    std::string word = text.substr(1, text.find(' ') == std::string::npos ? std::string::npos : text.find(' ') - 1);
    for (char& c : word) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    return word;
}

// Takes the first page, in event and then page order, whose one-line comments include
// load_map_to_texture, and keeps that page's command comments in their order. Without such a page
// map.setup stays empty, which quickStartLines reads as no set-up of the map's own.
void findSetup(const std::vector<standin::LcfEventScripts>& events, GameMap& map) {
    for (const standin::LcfEventScripts& e : events)
        for (const standin::LcfPageScript& page : e.pages) {
            std::vector<std::string> lines;
            bool loads = false;
            for (size_t i = 0; i < page.commands.size(); ++i) {
                const standin::LcfEventCommand& c = page.commands[i];
                if (c.code != standin::kCommentCode) continue;
                // The further lines of a comment are separate commands after it, so the first
                // line's text alone does not show that more follow. Such a comment is passed over
                // whole rather than kept in part.
                const bool further = i + 1 < page.commands.size() &&
                                     page.commands[i + 1].code == standin::kCommentContinuationCode;
                const std::string word = further ? std::string() : commandWord(c.text);
                if (word.empty()) continue;
                loads = loads || word == "load_map_to_texture";
                // init_mode7 is left out because quickStartLines adds its own at the very end,
                // after the caller's lines.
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
    char name[32];
    std::snprintf(name, sizeof name, "Map%04d.lmu", int(id));
    std::vector<uint8_t> bytes;
    const std::string path = standin::folderFile(folder.string(), name);
    // An empty error with nullopt means the map file could not be read, a filled one that its
    // contents or the database's were bad. listMaps relies on this to print "no map file" or the
    // reason.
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
    // Scripts that cannot be read do not fail the map: it is returned without a set-up, and
    // quickStartLines falls back on lines made from the map's properties.
    if (standin::readLcfMapScripts(bytes, scripts, why)) findSetup(scripts, map);

    std::vector<uint8_t> database;
    const std::string dbPath = standin::folderFile(folder.string(), "RPG_RT.ldb");
    // A database that cannot be opened leaves the actor names and chipset empty and the map still
    // usable; one that opens but does not parse fails the whole read.
    if (standin::readFile(dbPath, database)) {
        standin::LcfDatabase db;
        if (!standin::readLcfDatabase(database, db, why)) {
            error = dbPath + ": " + why;
            return std::nullopt;
        }
        map.actorNames = std::move(db.actorNames);
        const auto found = db.chipsets.find(lcf.chipsetId);
        // An unknown chipset id leaves both names empty; checkChipset then passes the map and
        // listMaps shows "?".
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
    // Clears the events of a map installed earlier, which would otherwise mix with the ones added
    // below.
    standin::removeEvents();
    for (const standin::LcfEvent& e : map.events) {
        standin::Character* c = standin::character(standin::addEvent(e.id, e.x, e.y));
        // An event without a page is still added at its place, but keeps the look addEvent gave
        // it.
        if (e.hasPage) {
            standin::setCharset(*c, e.charset, e.charsetIndex);
            c->record.direction = e.direction;
            c->record.animationStep = e.pattern;
        }
    }
}

bool readGameInfo(const std::filesystem::path& folder, GameInfo& info, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) return error = "no game folder at " + folder.string(), false;
    // Filled apart from `info` and moved over at the end, so a failed read leaves the caller's
    // value untouched.
    GameInfo read;
    for (const auto& [id, path] : standin::listMapFiles(folder.string())) read.mapIds.push_back(id);
    const std::string dbPath = standin::folderFile(folder.string(), "RPG_RT.ldb");
    std::vector<uint8_t> bytes;
    if (!standin::readFile(dbPath, bytes)) {
        // Either a database or at least one map file makes a game folder; with map files alone,
        // the leader's charset keeps its default.
        if (read.mapIds.empty()) return error = folder.string() + " is not a game folder (no RPG_RT.ldb, no map files)", false;
    } else {
        standin::LcfParty party;
        if (!standin::readLcfParty(bytes, party, error)) return error = dbPath + ": " + error, false;
        // The first party member is the leader. An empty party, or an id with no actor in the
        // database, leaves the default sprite.
        if (!party.members.empty()) {
            const auto leader = party.actors.find(party.members[0]);
            if (leader != party.actors.end()) {
                read.leaderCharset = leader->second.charset;
                read.leaderIndex = leader->second.charsetIndex;
            }
        }
    }
    const std::string treePath = standin::folderFile(folder.string(), "RPG_RT.lmt");
    if (standin::readFile(treePath, bytes)) {
        if (!standin::readLcfMapTree(bytes, read.tree, error)) return error = treePath + ": " + error, false;
        read.hasTree = true;
    }
    info = std::move(read);
    return true;
}

// Joins runs of consecutive ids, so the ids must come in ascending order. A run of two is written
// out and a longer one gets a dash: 1, 2, 3, 5, 7, 8 gives "1-3, 5, 7, 8".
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

// Fails only for a chipset file that is there and does not read as a paletted PNG; a missing name
// or file passes.
bool checkChipset(const std::filesystem::path& folder, const GameMap& map, std::string& error) {
    if (map.chipsetGraphic.empty()) return true;  // the plugin reports a chipset it cannot find
    const std::string relative = "ChipSet/" + map.chipsetGraphic + ".png";
    const std::string path = standin::folderFile(folder.string(), relative);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return true;  // likewise, with its message box
    standin::IndexedPng png;
    std::string why;
    if (standin::readIndexedPng(path, png, why)) return true;
    error = path + ": the chipset of map " + std::to_string(map.id) + " is not a 256-colour (paletted) PNG (" + why +
            "); the runtime reads only 8-bit paletted chipsets: save it with a 256-colour palette";
    return false;
}

std::string listMaps(const std::filesystem::path& folder, const GameInfo& info) {
    std::map<int32_t, std::string> names;
    for (const standin::LcfMapInfo& m : info.tree.maps)
        if (m.id != 0 && m.type == 1) names[m.id] = m.name;
    std::string out = "  id  name                            size      chipset          panorama         loop\n";
    // The list covers maps with a file and maps named in the tree. binary_search needs info.mapIds
    // in ascending order, and it searches that list rather than `ids`, which loses its order as
    // ids are appended.
    std::vector<int32_t> ids = info.mapIds;
    for (const auto& [id, name] : names)
        if (!std::binary_search(info.mapIds.begin(), info.mapIds.end(), id)) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (const int32_t id : ids) {
        std::string error;
        const std::optional<GameMap> map = readGameMap(folder, id, error);
        char line[512];
        const std::string name = names.count(id) ? names[id] : "(not in the map tree)";
        if (!map) {
            std::snprintf(line, sizeof line, "%4d  %-30.30s  %s\n", int(id), name.c_str(),
                          error.empty() ? "no map file" : error.c_str());
        } else {
            static const char* kLoops[] = {"none", "vertical", "horizontal", "both"};
            // The range test guards the index into kLoops; any other scroll type shows as "?".
            const char* loop = map->scrollType >= 0 && map->scrollType <= 3 ? kLoops[map->scrollType] : "?";
            const std::string size = std::to_string(map->width) + " x " + std::to_string(map->height);
            std::snprintf(line, sizeof line, "%4d  %-30.30s  %-9s %-16.16s %-16.16s %s\n", int(id), name.c_str(),
                          size.c_str(), map->chipsetGraphic.empty() ? "?" : map->chipsetGraphic.c_str(),
                          map->panorama.empty() ? "-" : map->panorama.c_str(), loop);
        }
        out += line;
    }
    if (info.hasTree && info.tree.startMap != 0)
        out += "start: map " + std::to_string(info.tree.startMap) + " at " + std::to_string(info.tree.startX) + ", " +
               std::to_string(info.tree.startY) + "\n";
    return out;
}

// Doubles each quote mark inside the text, so that it does not end the parameter: a"b becomes
// "a""b".
std::string quotedParameter(const std::string& text) {
    std::string s = "\"";
    for (const char c : text) s += c == '"' ? std::string("\"\"") : std::string(1, c);
    return s + "\"";
}

std::vector<std::string> quickStartLines(const std::filesystem::path& folder, const GameMap& map,
                                         const std::vector<std::string>& sets, std::string& note) {
    note.clear();
    if (!map.setup.empty()) {
        std::vector<std::string> lines = map.setup;
        // The caller's lines follow the map's own, so where both set the same thing the caller's
        // runs later; init_mode7 comes last, when all settings have been given.
        lines.insert(lines.end(), sets.begin(), sets.end());
        lines.push_back("@init_mode7 true");
        note = "the view starts from the map's own set-up, in " + map.setupPlace;
        return lines;
    }
    std::vector<std::string> lines = {"@load_map_to_texture",
                                      map.scrollType != 0 ? "@set_wrapping true" : "@set_boundary_texture 0, 0"};
    if (!map.panorama.empty()) {
        std::string found;
        // The first file that exists wins, in this order; the empty extension serves a panorama
        // name that already carries one.
        for (const char* extension : {".png", ".bmp", ".xyz", ""}) {
            const std::string relative = "Panorama/" + map.panorama + extension;
            std::error_code ec;
            if (std::filesystem::is_regular_file(standin::folderFile(folder.string(), relative), ec)) {
                found = relative;
                break;
            }
        }
        // A missing panorama is no failure: the note tells of it and the list simply has no
        // background line.
        if (found.empty())
            note = "the map's panorama Panorama/" + map.panorama + " is not in the game folder (an RTP file?); the sky stays black";
        else
            lines.push_back("@set_background " + quotedParameter(found));
    }
    lines.insert(lines.end(), sets.begin(), sets.end());
    lines.push_back("@init_mode7 true");
    return lines;
}

}  // namespace preview
