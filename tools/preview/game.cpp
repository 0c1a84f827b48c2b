#include <cstdio>

#include "plugin/state.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace preview {

namespace {

// The folder's file as the plugin finds it through the host; the name as
// written when no file answers to it.
std::string fileOf(const std::filesystem::path& folder, const std::string& name) {
    return (folder / standin::findFile(folder.string(), name).value_or(name)).string();
}

}  // namespace

std::optional<GameMap> readGameMap(const std::filesystem::path& folder, int32_t id, std::string& error) {
    char name[32];
    std::snprintf(name, sizeof name, "Map%04d.lmu", int(id));
    std::vector<uint8_t> bytes;
    const std::string path = fileOf(folder, name);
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
    map.events = std::move(lcf.events);

    std::vector<uint8_t> database;
    const std::string dbPath = fileOf(folder, "RPG_RT.ldb");
    if (standin::readFile(dbPath, database)) {
        standin::LcfDatabase db;
        if (!standin::readLcfDatabase(database, db, why)) {
            error = dbPath + ": " + why;
            return std::nullopt;
        }
        map.actorNames = std::move(db.actorNames);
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
    standin::removeEvents();
    for (const standin::LcfEvent& e : map.events) {
        standin::Character* c = standin::character(standin::addEvent(e.id, e.x, e.y));
        if (e.hasPage) {
            standin::setCharset(*c, e.charset, e.charsetIndex);
            c->record.direction = e.direction;
            c->record.animationStep = e.pattern;
        }
    }
}

}  // namespace preview
