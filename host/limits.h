// host/limits.h: the largest sizes the runtime's data takes and the plugin can
// use, in one place, and the overflow-checked sizes of buffers. The readers of
// outside bytes (map files, graphics, the runtime's data files), the stand-in
// host's images, the runtime adapter and the stand-in runtime refuse or warn
// beyond these caps, naming the cap, and size every buffer through
// checkedArea.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// ---- map files ----

// Map files larger than this are not maps; only this much of one is read.
constexpr int64_t kMaxMapFileBytes = int64_t(64) << 20;
// Database files (RPG_RT.ldb) larger than this are not read past it.
constexpr int64_t kMaxDatabaseFileBytes = int64_t(64) << 20;
// Maps of more tiles than this are not painted: the texture would take more
// than 256 MiB (the runtime's own maps are at most 500 x 500 tiles).
constexpr int64_t kMaxMapTiles = int64_t(1) << 20;
// A map file whose width or height says more tiles than this is not a map.
constexpr int32_t kMaxLcfMapSide = 100000;
// No map holds a million events: an event list of more is not a list to walk.
constexpr int32_t kMaxMapEvents = int32_t(1) << 20;

// ---- graphics and images ----

// The map texture of the largest map the runtime makes (500 x 500 tiles of
// 16 x 16 pixels) is the largest image the plugin works with, and the floor
// and the sprites address images with 16-bit coordinates: a graphic file of
// more pixels or a longer side is refused before its pixels are read.
constexpr int64_t kMaxImagePixels = int64_t(8000) * 8000;
constexpr int32_t kMaxImageSide = 32767;
// The largest pixel buffer the stand-in host makes: the texture of a map of
// kMaxMapTiles tiles. The BMP and XYZ decoders decode at most as many pixels,
// and no side longer than kMaxDecodedSide (libpng's own cap on a side too),
// before the checks against the caps above.
constexpr int64_t kMaxImageBufferPixels = kMaxMapTiles * 16 * 16;
constexpr int64_t kMaxDecodedSide = int64_t(1) << 20;
// A graphic file is read up to this size: the largest decoded image as a BMP,
// with up to 3 bytes of padding a row besides.
constexpr int64_t kMaxGraphicFileBytes = kMaxImageBufferPixels + (int64_t(1) << 22);
// The runtime's chipset graphic: 30 x 16 cells of 16 x 16 pixels.
constexpr int32_t kChipsetWidth = 480, kChipsetHeight = 256;

// ---- the runtime's memory ----

// The runtime keeps at most this many switches: a higher id is never written.
constexpr int32_t kMaxSwitches = int32_t(1) << 20;
// The largest buffer the adapter addresses in the runtime's 32-bit memory.
constexpr int64_t kMaxRuntimeBufferBytes = INT32_MAX;
// The stand-in runtime's largest heap block: no image, string or array the
// plugin asks of the runtime needs more.
constexpr int64_t kMaxRuntimeBlockBytes = int64_t(64) << 20;

// ---- sizes, checked ----

// width * height elements, in `area`, when both are at least 0 and the
// product is at most `cap`; false (area 0) otherwise, and for a cap that a
// size_t does not hold. The product is never formed past the cap, so nothing
// overflows whatever the numbers, on 32 bits as on 64.
constexpr bool checkedArea(int64_t width, int64_t height, int64_t cap, size_t& area) {
    area = 0;
    if (width < 0 || height < 0 || cap < 0 || uint64_t(cap) > SIZE_MAX) return false;
    if (width != 0 && height > cap / width) return false;
    area = size_t(width * height);
    return true;
}

static_assert(kMaxImageBufferPixels == int64_t(1) << 28);
static_assert(uint64_t(kMaxRuntimeBufferBytes) <= SIZE_MAX && uint64_t(kMaxImageBufferPixels) <= SIZE_MAX);

}  // namespace host
