// A whole game folder (every map's events, all pages, and the database's
// common events) and quillory-preview scene files.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "harness/harness.h"
#include "host/limits.h"
#include "host/game_data.h"
#include "plugin/command_table.h"
#include "standin/encoding.h"
#include "standin/lcf.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"

namespace lint {

namespace fs = std::filesystem;

namespace {

// One comment of a command list: its lines joined by CR LF, as the loader
// hands it to the plugins, and the 1-based index of its first line.
struct ListComment {
    std::string text;
    size_t line = 0;
    int32_t indent = 0;      // 0: not inside a branch or a loop
};

std::vector<ListComment> commentsOf(const std::vector<standin::LcfEventCommand>& commands) {
    std::vector<ListComment> comments;
    bool open = false;
    for (size_t i = 0; i < commands.size(); ++i) {
        const standin::LcfEventCommand& c = commands[i];
        if (c.code == standin::kCommentCode) {
            comments.push_back({c.text, i + 1, c.indent});
            open = true;
        } else if (c.code == standin::kCommentContinuationCode && open) {
            comments.back().text += "\r\n" + c.text;
        } else {
            open = false;
        }
    }
    return comments;
}

bool isLoad(const ListComment& c) {
    const LoaderComment read = readAsLoader(c.text);
    const quillory::CommandInfo* command = read.isCommand ? quillory::findCommand(read.word) : nullptr;
    return command != nullptr && command->map == quillory::MapNeed::Builds;
}

bool anyLoad(const std::vector<ListComment>& comments) { return std::any_of(comments.begin(), comments.end(), isLoad); }

// The first words of a comment's first line, as the editor's list shows them
// (at most four, "..." when more follow), to find the comment by.
std::string firstWords(const std::string& text) {
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    std::istringstream in(line);
    std::string words, word;
    int count = 0;
    while (count < 4 && in >> word) words += (count++ == 0 ? "" : " ") + word;
    if (words.size() > 48) words = words.substr(0, 45) + "...";
    else if (in >> word || line.size() < text.size()) words += " ...";
    return words;
}

// An autorun page or parallel process runs its commands again and again
// until something stops it; Erase Event outside any branch is the usual way.
// Empty when the list runs once; otherwise what runs it over and over.
std::string repeatsEveryFrame(int32_t trigger, const std::vector<standin::LcfEventCommand>& commands) {
    if (trigger != standin::kAutorunTrigger && trigger != standin::kParallelTrigger) return {};
    for (const standin::LcfEventCommand& c : commands)
        if (c.code == standin::kEraseEventCode && c.indent == 0) return {};
    return trigger == standin::kAutorunTrigger ? "an autostart page" : "a parallel process";
}

void checkList(const std::vector<ListComment>& comments, const Context& context, bool checkOrder,
               const std::string& where, std::vector<Finding>& findings, Totals& totals,
               const std::string& repeats = {}) {
    ListState list;
    list.checkOrder = checkOrder;
    for (const ListComment& c : comments) {
        ++totals.comments;
        const LoaderComment read = readAsLoader(c.text);
        if (read.isCommand && quillory::findCommand(read.word) != nullptr) ++totals.commands;
        const std::string place = where + " line " + std::to_string(c.line) + " (\"" + firstWords(c.text) + "\")";
        checkComment(c.text, context, list, place, findings);
        // Built again each time the list runs: the floor is painted anew every frame.
        if (!repeats.empty() && c.indent == 0 && read.isCommand &&
            (read.word == "load_map_to_texture" || read.word == "add_sprite"))
            findings.push_back({false, place, shownText(c.text),
                                read.word + " in " + repeats + " that nothing ends runs again and again, building " +
                                    (read.word == "add_sprite" ? "the sprite" : "the map") +
                                    " anew each time: end the page with Erase Event, or run it once behind a switch "
                                    "(@is_mode7_rendering N, then a branch on switch N being off)"});
    }
}

bool readBytes(const std::string& path, std::vector<uint8_t>& bytes) { return standin::readFile(path, bytes); }

std::string inQuotes(const std::string& name) { return "\"" + standin::localName(name) + "\""; }

// What reading a chipset gave: why it does not read, or what is wrong with its size.
struct ChipsetRead {
    std::string error, size;
};

// The graphics a map needs, found as the runtime finds them: its chipset (an
// error when it is missing or cannot be read: the floor would stay black; a
// warning for another size than the runtime's), its panorama and its events'
// charsets (warnings: they are left out). `unreadable` holds what reading
// each chipset file gave so far: maps share chipsets.

void checkMapGraphics(const fs::path& folder, const char* where, const standin::LcfMap& map,
                      const standin::LcfDatabase& database, std::map<std::string, ChipsetRead>& unreadable,
                      std::vector<Finding>& findings) {
    const std::string game = standin::textOf(folder);
    const std::vector<standin::RtpFolder>& rtp = standin::state().rtpFolders;
    const auto chipset = database.chipsets.find(map.chipsetId);
    if (chipset != database.chipsets.end() && !chipset->second.graphic.empty()) {
        const std::string name = "ChipSet/" + chipset->second.graphic;
        const std::optional<standin::GraphicFile> found = standin::findGraphic(game, rtp, name);
        if (!found) {
            findings.push_back({true, where, "", "the map's chipset " + standin::graphicNotFound(name, game, rtp)});
        } else {
            const std::string path = found->path();
            auto known = unreadable.find(path);
            if (known == unreadable.end()) {
                standin::IndexedPng image;
                std::string why;
                ChipsetRead read;
                if (standin::readIndexedImage(path, image, why))
                    read.size = standin::chipsetSizeProblem(image.width, image.height);
                else
                    read.error = why;
                known = unreadable.emplace(path, read).first;
            }
            if (!known->second.error.empty())
                findings.push_back({true, where, "",
                                    "the map's chipset is not a 256-colour (paletted) PNG, BMP or XYZ graphic (" +
                                        known->second.error + "); the runtime reads only 8-bit paletted chipsets"});
            else if (!known->second.size.empty())
                findings.push_back({false, where, "",
                                    "the chipset " + standin::localName(found->relative) + " " + known->second.size});
        }
    }
    if (map.panorama && !map.panoramaName.empty()) {
        const std::string name = "Panorama/" + map.panoramaName;
        if (!standin::findGraphic(game, rtp, name))
            findings.push_back({false, where, "", "the map's panorama " + standin::graphicNotFound(name, game, rtp)});
    }
    std::set<std::string> seen;
    for (const standin::LcfEvent& e : map.events) {
        if (!e.hasPage || e.charset.empty() || !seen.insert(e.charset).second) continue;
        const std::string name = "CharSet/" + e.charset;
        if (!standin::findGraphic(game, rtp, name))
            findings.push_back({false, where, "",
                                "the charset of event " + std::to_string(e.id) + " " +
                                    standin::graphicNotFound(name, game, rtp)});
    }
}

// The chipset of map `id` when its graphic is not of the runtime's size, as
// a warning; "" otherwise (or when it cannot be read: other checks say so).
// For a scene's map statement: what is wrong with the size of the map's
// chipset, found as the runtime finds it; "" when it is right or not found.
std::string chipsetSizeWarning(const fs::path& game, int32_t id) {
    const std::string name = host::mapFileName(id);
    std::vector<uint8_t> bytes, database;
    standin::LcfMap map;
    standin::LcfDatabase db;
    std::string why;
    const std::string folder = standin::textOf(game);
    if (!readBytes(standin::folderFile(folder, name), bytes) || !standin::readLcfMap(bytes, map, why) ||
        !readBytes(standin::folderFile(folder, "RPG_RT.ldb"), database) || !standin::readLcfDatabase(database, db, why))
        return {};
    const auto chipset = db.chipsets.find(map.chipsetId);
    if (chipset == db.chipsets.end() || chipset->second.graphic.empty()) return {};
    const std::string graphic = "ChipSet/" + chipset->second.graphic;
    const std::optional<standin::GraphicFile> found = standin::findGraphic(folder, standin::state().rtpFolders, graphic);
    standin::IndexedPng image;
    if (!found || !standin::readIndexedImage(found->path(), image, why)) return {};
    const std::string size = standin::chipsetSizeProblem(image.width, image.height);
    return size.empty() ? size : "the chipset " + standin::localName(found->relative) + " " + size;
}

}  // namespace

std::string notAGameFolder(const fs::path& file, bool sceneTaken) {
    std::ifstream in(file, std::ios::binary);
    char head[4096];
    in.read(head, sizeof head);
    const size_t got = size_t(std::max<std::streamsize>(in.gcount(), 0));
    const std::string_view bytes(head, got);
    const std::string expected = sceneTaken ? "a game folder or a scene file is expected" : "a game folder is expected";
    const fs::path holder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The runtime's data files open with their kind's name, its length first.
    static constexpr std::pair<std::string_view, std::string_view> kKinds[] = {
        {"LcfMapUnit", "a map file"},
        {"LcfDataBase", "the game's database"},
        {"LcfMapTree", "the game's map tree"},
        {"LcfSaveData", "a saved game"},
    };
    for (const auto& [signature, kind] : kKinds)
        if (got > signature.size() && uint8_t(bytes[0]) == signature.size() && bytes.substr(1, signature.size()) == signature)
            return standin::textOf(file) + " is " + std::string(kind) + ": " + expected +
                   "; give the folder that holds it, " + standin::textOf(holder);
    if (bytes.find('\0') != std::string_view::npos)
        return standin::textOf(file) + " is not a text file: " + expected;
    return sceneTaken ? std::string() : standin::textOf(file) + " is a file: " + expected;
}

bool mapContextOf(const fs::path& game, int32_t id, MapContext& map, std::string& error) {
    const std::string name = host::mapFileName(id);
    const std::string path = standin::folderFile(standin::textOf(game), name);
    std::vector<uint8_t> bytes;
    standin::LcfMap read;
    if (!standin::readFile(path, bytes)) return error = "no map " + std::to_string(id) + " in " + standin::textOf(game), false;
    if (!standin::readLcfMap(bytes, read, error)) return error = path + ": " + error, false;
    map = mapContext(id, read.width, read.height, read.events);
    return true;
}

MapContext mapContext(int32_t id, int32_t width, int32_t height, const std::vector<standin::LcfEvent>& events) {
    MapContext map{true, id, width, height, {}};
    for (const standin::LcfEvent& e : events) map.eventIds.insert(e.id);
    return map;
}

bool checkGameFolder(const fs::path& folder, std::vector<Finding>& findings, Totals& totals, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return error = "no game folder at " + standin::textOf(folder), false;
    const std::string dbPath = standin::folderFile(standin::textOf(folder), "RPG_RT.ldb");
    std::vector<uint8_t> database;
    if (!readBytes(dbPath, database))
        return error = standin::textOf(folder) + " is not a game folder: it has no RPG_RT.ldb", false;
    std::vector<standin::LcfCommonEvent> common;
    if (!standin::readLcfCommonEvents(database, common, error)) return error = dbPath + ": " + error, false;
    standin::LcfDatabase chipsets;
    std::string unread;
    const bool knowsChipsets = standin::readLcfDatabase(database, chipsets, unread);
    std::map<std::string, ChipsetRead> unreadable;

    std::vector<std::vector<ListComment>> commonComments;
    bool commonLoads = false;
    for (const standin::LcfCommonEvent& e : common) {
        commonComments.push_back(commentsOf(e.commands));
        commonLoads = commonLoads || anyLoad(commonComments.back());
    }

    Context context;
    context.files = folderFiles(folder);
    for (const auto& [id, path] : standin::listMapFiles(standin::textOf(folder))) {
        std::vector<uint8_t> bytes;
        standin::LcfMap map;
        std::vector<standin::LcfEventScripts> events;
        std::string why;
        const std::string name = host::mapFileName(id);
        if (!readBytes(path, bytes) || !standin::readLcfMap(bytes, map, why) ||
            !standin::readLcfMapScripts(bytes, events, why)) {
            findings.push_back({true, name, "", "the map file cannot be read: " + (why.empty() ? "no access" : why)});
            continue;
        }
        context.map = mapContext(id, map.width, map.height, map.events);
        if (knowsChipsets) checkMapGraphics(folder, name.c_str(), map, chipsets, unreadable, findings);

        struct PageList {
            std::string where;
            std::vector<ListComment> comments;
            std::string repeats;
        };
        std::vector<PageList> lists;
        bool mapLoads = false;
        for (const standin::LcfEventScripts& e : events)
            for (const standin::LcfPageScript& page : e.pages) {
                lists.push_back({std::string(name) + ": event " + std::to_string(e.id) + " " + inQuotes(e.name) +
                                     " page " + std::to_string(page.page),
                                 commentsOf(page.commands), repeatsEveryFrame(page.trigger, page.commands)});
                mapLoads = mapLoads || anyLoad(lists.back().comments);
            }
        // The order across events is not known: it is checked within a list
        // that loads the map, and in every list of a map that nothing loads.
        for (const PageList& l : lists)
            checkList(l.comments, context, anyLoad(l.comments) || (!mapLoads && !commonLoads), l.where, findings, totals,
                      l.repeats);
        ++totals.maps;
    }

    // Common events run on any map: no map context, and the order only within the event.
    context.map = {};
    for (size_t i = 0; i < common.size(); ++i)
        checkList(commonComments[i], context, anyLoad(commonComments[i]),
                  "RPG_RT.ldb: common event " + std::to_string(common[i].id) + " " + inQuotes(common[i].name),
                  findings, totals, repeatsEveryFrame(common[i].trigger, common[i].commands));
    totals.commonEvents = common.size();
    return true;
}

bool checkSceneFile(const fs::path& file, std::vector<Finding>& findings, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return error = standin::textOf(file) + ": cannot open the scene file", false;
    std::stringstream text;
    text << in.rdbuf();

    Context context;
    fs::path game = file.parent_path();
    if (game.empty()) game = ".";
    context.files = folderFiles(game);
    ListState list;
    bool heroCharset = false;    // a hero statement gave the hero a charset
    bool heroSheet = false;      // a change_hero_sprite draws the hero from a sheet
    bool heroWarned = false;
    // The lines as the previewer reads them.
    for (const harness::SceneLine& line : harness::splitSceneLines(text.str())) {
        const std::string where = standin::textOf(file) + ":" + std::to_string(line.line);
        const std::string& t = line.text;
        if (line.kind == harness::SceneLine::Kind::Comment) {
            checkComment(t, context, list, where, findings);
            heroSheet = heroSheet || readAsLoader(t).word == "change_hero_sprite";
            continue;
        }
        std::vector<std::string> args;
        std::string unread;  // the previewer refuses such a statement itself
        if (line.kind != harness::SceneLine::Kind::Statement || !harness::splitSceneWords(t, args, unread) ||
            args.empty())
            continue;
        const std::string word = args[0];
        args.erase(args.begin());
        auto number_ = [&](size_t i, int64_t& v) {
            return i < args.size() && harness::wholeNumber(args[i], v, -999999, 999999);
        };
        int64_t a = 0, b = 0;
        if (word == "hero") {
            // Without a charset the hero is drawn as the chipset's upper tile of
            // its index, tile 0 at first, which chipsets leave blank.
            if (args.size() >= 4) {
                heroCharset = true;
            } else if (!heroCharset && !heroSheet && !heroWarned) {
                heroWarned = true;
                findings.push_back({false, where, t,
                                    "the hero has no charset, so it is not drawn: write hero X Y DIR CHARSET INDEX "
                                    "(CharSet/CHARSET.png, block INDEX)"});
            }
        } else if (word == "game" && !args.empty()) {
            game = standin::pathOf(standin::joinPath(standin::textOf(file.parent_path()), args[0]));
            context.files = folderFiles(game);
        } else if (word == "map" && number_(0, a)) {
            list.mapLoaded = false;
            std::string why;
            if (!mapContextOf(game, int32_t(a), context.map, why)) context.map = {};
            if (const std::string size = chipsetSizeWarning(game, int32_t(a)); !size.empty())
                findings.push_back({false, where, t, size});
        } else if (word == "map_size" && number_(0, a) && number_(1, b)) {
            context.map.known = true;
            context.map.width = int32_t(a);
            context.map.height = int32_t(b);
        } else if (word == "event" && number_(0, a)) {
            context.map.eventIds.insert(int32_t(a));
        } else if (word == "new_game" || word == "load_game" ||
                   (word == "event_command" && number_(0, a) && host::isMapTransfer(a))) {
            list.mapLoaded = false;
        }
    }
    return true;
}

}  // namespace lint
