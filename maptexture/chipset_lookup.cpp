// The chipset graphic's file name, read from the block the host keeps for the
// current map's chipset:
//   660        check byte; above 100 the block cannot be used
//   664        len1, length of the first text; its characters from 668
//   T          marker, T = 672 + 4 * (len1 / 4): 150 or 38 means the first
//              text is the graphic's name, else the second text is
//   T + 8      len2; its characters from T + 12
// Nothing is read past the end of the block: a block too short for what it
// claims is refused like one whose check byte is too high.
#include <cstdint>
#include <string>

#include "maptexture/maptexture.h"
#include "core/state.h"

namespace quillory {

namespace {

constexpr uint8_t kMaxCheckValue = 100;
constexpr uint8_t kFirstTextMarkers[] = {150, 38};

void refuse() { host::messageBox(kMessageCaption, kChipsetSlotError); }

}  // namespace

void lookUpChipsetFile() {
    const HostMap* map = host::currentMap();
    const uint8_t* block = map != nullptr ? map->chipsetBlock : nullptr;
    const int64_t size = block != nullptr && map->chipsetBlockLength > 0 ? map->chipsetBlockLength : 0;
    auto has = [size](int64_t offset, int64_t count) { return offset >= 0 && count >= 0 && offset + count <= size; };

    if (!has(kChipsetCheckOffset, 1) || block[kChipsetCheckOffset] > kMaxCheckValue) return refuse();
    if (!has(kChipsetFirstLengthOffset, 1)) return refuse();
    const int64_t len1 = block[kChipsetFirstLengthOffset];
    const int64_t marker = 672 + 4 * (len1 / 4);
    if (!has(kChipsetFirstTextOffset, len1) || !has(marker, 1)) return refuse();

    const uint8_t value = block[marker];
    if (value == kFirstTextMarkers[0] || value == kFirstTextMarkers[1]) {
        mapTexture.chipsetFile.assign(reinterpret_cast<const char*>(block + kChipsetFirstTextOffset), size_t(len1));
    } else {
        if (!has(marker + 8, 1)) return refuse();
        const int64_t len2 = block[marker + 8];
        if (!has(marker + 12, len2)) return refuse();
        mapTexture.chipsetFile.assign(reinterpret_cast<const char*>(block + marker + 12), size_t(len2));
    }
    mapTexture.chipsetFile += ".png";
}

}  // namespace quillory
