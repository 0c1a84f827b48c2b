// The database's item for the map's chipset: the terrain id of each lower
// tile (the tiles that stand up choose by it) and the water's animation type
// and speed (the tiles that move follow them), read in one place.
//
// The database is the runtime's chunk format: its header ("LcfDataBase"),
// then top-level chunks; chunk 0x14 is an array of chipsets, each a struct of
// fields (host/lcf_chunks.h names the ones read). Every count and length is
// checked by the chunk readers before use. A file cut short or malformed
// gives the defaults unless the chipset's item was read whole before the
// fault; an id that comes again (in the array or in another chipset array)
// takes the last item read whole, as the stand-in's database reader does.
#include <algorithm>
#include <string>

#include "host/lcf_chunks.h"
#include "maptexture/maptexture.h"

namespace quillory {

namespace {

// The terrain chunk's ids into `terrains`, as many as it holds (at most 162).
void readTerrains(std::span<const uint8_t> chunk, std::array<uint16_t, 162>& terrains) {
    const size_t n = std::min(terrains.size(), chunk.size() / 2);
    for (size_t i = 0; i < n; ++i) terrains[i] = uint16_t(chunk[2 * i] | (chunk[2 * i + 1] << 8));
}

}  // namespace

ChipsetRecord parseChipsetRecord(std::span<const uint8_t> database, int32_t chipsetId) {
    using namespace host::lcf;
    ChipsetRecord found;
    Cursor c{database};
    std::string error;
    if (!readHeader(c, kDatabaseHeader, error)) return {};
    bool have = false;
    readStruct(
        c,
        [&](uint32_t id, std::span<const uint8_t> payload) {
            if (id != kDatabaseChipsetsChunk) return true;
            readArray(
                payload,
                [&](int32_t itemId, Cursor& item) {
                    ChipsetRecord record;
                    bool ended = false;
                    const bool whole = readStruct(
                        item,
                        [&](uint32_t field, std::span<const uint8_t> value) {
                            int32_t number = 0;
                            if (field == kChipsetTerrainChunk) readTerrains(value, record.terrains);
                            if (field == kAnimationTypeChunk && intField(value, number)) record.animationType = number;
                            if (field == kAnimationSpeedChunk && intField(value, number)) record.animationSpeed = number;
                            return true;
                        },
                        error, &ended);
                    if (!whole) return false;
                    if (itemId == chipsetId) {
                        found = record;
                        have = true;
                    }
                    return true;
                },
                error);
            return true;
        },
        error);
    if (!have) return {};
    // Values the editor does not write are read as the defaults.
    if (found.animationType != 1) found.animationType = 0;
    if (found.animationSpeed != 1) found.animationSpeed = 0;
    return found;
}

}  // namespace quillory
