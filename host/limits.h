// host/limits.h: the largest sizes the runtime's data takes and the plugin can
// use, in one place. The readers of outside bytes (map files, graphics) and the
// tools refuse or warn beyond them, naming the cap.
#pragma once

#include <cstdint>

namespace host {

// Map files larger than this are not maps; only this much of one is read.
constexpr int64_t kMaxMapFileBytes = int64_t(64) << 20;
// Maps of more tiles than this are not painted: the texture would take more
// than 256 MiB (the runtime's own maps are at most 500 x 500 tiles).
constexpr int64_t kMaxMapTiles = int64_t(1) << 20;
// The map texture of the largest map the runtime makes (500 x 500 tiles of
// 16 x 16 pixels) is the largest image the plugin works with, and the floor
// and the sprites address images with 16-bit coordinates: a graphic file of
// more pixels or a longer side is refused before its pixels are read.
constexpr int64_t kMaxImagePixels = int64_t(8000) * 8000;
constexpr int32_t kMaxImageSide = 32767;
// The runtime's chipset graphic: 30 x 16 cells of 16 x 16 pixels.
constexpr int32_t kChipsetWidth = 480, kChipsetHeight = 256;
// The runtime keeps at most this many switches: a higher id is never written.
constexpr int32_t kMaxSwitches = int32_t(1) << 20;

}  // namespace host
