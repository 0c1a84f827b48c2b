// The chunk reader: map files and the database, the same bytes through both.
//
// Checks: a refused file gives a reason; a file that reads, written again in
// the runtime's format, reads back to the same records (the layers as the
// writer stores them: width x height tiles, missing ones 0); the plugin's
// reader of the chipsets' animation settings agrees with the stand-in's.
#include <string>

#include "fuzz/support.h"
#include "maptexture/maptexture.h"
#include "standin/lcf.h"

namespace {

// Tiles the writer writes: width x height, the layer's own first, then 0.
std::vector<uint16_t> asWritten(const std::vector<uint16_t>& layer, size_t tiles) {
    std::vector<uint16_t> out(tiles, 0);
    for (size_t i = 0; i < tiles && i < layer.size(); ++i) out[i] = layer[i];
    return out;
}

bool sameEvent(const standin::LcfEvent& a, const standin::LcfEvent& b) {
    return a.id == b.id && a.name == b.name && a.x == b.x && a.y == b.y && a.hasPage == b.hasPage &&
           a.charset == b.charset && a.charsetIndex == b.charsetIndex && a.direction == b.direction &&
           a.pattern == b.pattern;
}

// Maps of more tiles are read but not written again (the writer spells out every tile).
constexpr size_t kMaxWrittenTiles = size_t(1) << 20;

void mapRoundTrip(std::span<const uint8_t> file) {
    standin::LcfMap map;
    std::string error;
    if (!standin::readLcfMap(file, map, error)) {
        fuzzing::require(!error.empty(), "a refused map without a reason");
        return;
    }
    const size_t tiles = size_t(map.width) * size_t(map.height);
    if (tiles > kMaxWrittenTiles) return;
    standin::LcfMap back;
    fuzzing::require(standin::readLcfMap(standin::writeLcfMap(map), back, error), "a written map does not read: " + error);
    bool same = back.chipsetId == map.chipsetId && back.width == map.width && back.height == map.height &&
                back.scrollType == map.scrollType && back.panorama == map.panorama &&
                back.panoramaName == map.panoramaName && back.lower == asWritten(map.lower, tiles) &&
                back.upper == asWritten(map.upper, tiles) && back.events.size() == map.events.size();
    for (size_t i = 0; same && i < map.events.size(); ++i) same = sameEvent(back.events[i], map.events[i]);
    fuzzing::require(same, "a map written and read back changed");
}

void databaseRoundTrip(std::span<const uint8_t> file) {
    standin::LcfDatabase database;
    std::string error;
    if (!standin::readLcfDatabase(file, database, error)) {
        fuzzing::require(!error.empty(), "a refused database without a reason");
        return;
    }
    standin::LcfDatabase back;
    fuzzing::require(standin::readLcfDatabase(standin::writeLcfDatabase(database), back, error),
                     "a written database does not read: " + error);
    bool same = back.chipsets.size() == database.chipsets.size();
    for (auto a = database.chipsets.begin(), b = back.chipsets.begin(); same && a != database.chipsets.end(); ++a, ++b)
        same = a->first == b->first && a->second.name == b->second.name && a->second.graphic == b->second.graphic &&
               a->second.animationType == b->second.animationType &&
               a->second.animationSpeed == b->second.animationSpeed;
    same = same && back.actorNames == database.actorNames;
    fuzzing::require(same, "a database written and read back changed");
    // The plugin's own reader of a chipset's animation settings reads what
    // the stand-in's reader reads (values other than 0 and 1 as 0).
    for (const auto& [id, chipset] : database.chipsets) {
        const quillory::ChipsetRecord a = quillory::parseChipsetRecord(file, id);
        fuzzing::require(a.animationType == (chipset.animationType == 1 ? 1 : 0) &&
                             a.animationSpeed == (chipset.animationSpeed == 1 ? 1 : 0),
                         "the plugin reads another chipset animation than the stand-in");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    mapRoundTrip(file);
    databaseRoundTrip(file);
    // Whatever the bytes, the plugin's reader gives settings it can use.
    for (const int32_t id : {0, 1, 2, -1}) {
        const quillory::ChipsetRecord a = quillory::parseChipsetRecord(file, id);
        fuzzing::require((a.animationType == 0 || a.animationType == 1) && (a.animationSpeed == 0 || a.animationSpeed == 1),
                         "a chipset animation setting out of its range");
    }
    return 0;
}
