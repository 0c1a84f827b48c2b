// The two tile layers of the current map, read from its map file.
//
// The file is the runtime's chunk format: a header string ("LcfMapUnit"),
// then chunks of (id, length, data) whose id and length are 7-bit
// variable-length numbers, most significant group first. The lower layer is
// chunk 0x47 and the upper layer chunk 0x48, each little-endian 16-bit ids,
// row-major; chunk 0x01 names the map's chipset. The layers are read with the host's map size, never past the end
// of their chunk or of the file; the tiles a file does not supply keep
// kUnsuppliedTile.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "host/game_file.h"
#include "host/lcf_chunks.h"
#include "host/game_data.h"
#include "host/limits.h"
#include "maptexture/maptexture.h"
#include "core/state.h"

namespace quillory {

namespace {

using host::lcf::kMapLowerLayerChunk;
using host::lcf::kMapUpperLayerChunk;
constexpr int64_t kMaxMapFileBytes = host::kMaxMapFileBytes;

void readLayer(std::span<const uint8_t> chunk, std::vector<uint16_t>& layer) {
    const size_t tiles = std::min(layer.size(), chunk.size() / 2);
    for (size_t i = 0; i < tiles; ++i) layer[i] = uint16_t(chunk[2 * i] | (chunk[2 * i + 1] << 8));
}

}  // namespace

std::vector<uint8_t> readGameFileBytes(std::string_view name, int64_t cap) {
    std::vector<uint8_t> bytes;
    const std::string path = std::string(host::gameFolder()) + "/" + gameFileName(name);
    std::ifstream file(path, std::ios::binary);
    if (file) {
        file.seekg(0, std::ios::end);
        const std::streamoff end = file.tellg();
        file.seekg(0, std::ios::beg);
        if (end > 0) {
            bytes.resize(size_t(std::min<std::streamoff>(end, cap)));
            file.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
            bytes.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
        }
    }
    return bytes;
}

MapLayers parseMapLayers(std::span<const uint8_t> file, int32_t width, int32_t height) {
    MapLayers layers;
    size_t tiles = 0;
    if (!host::checkedArea(width, height, host::kMaxMapTiles, tiles)) tiles = 0;
    layers.lower.assign(tiles, kUnsuppliedTile);
    layers.upper.assign(tiles, kUnsuppliedTile);

    host::lcf::Cursor in{file};
    std::string headerError;
    if (!host::lcf::readHeader(in, host::lcf::kMapHeader, headerError)) return layers;

    while (!(layers.foundLower && layers.foundUpper)) {
        uint32_t id = 0, length = 0;
        if (!in.number(id) || id == 0 || !in.number(length)) break;
        const size_t available = std::min<size_t>(length, in.left());
        const std::span<const uint8_t> chunk = file.subspan(in.at, available);
        if (id == host::lcf::kMapChipsetChunk) {
            int32_t chipset = 0;
            if (available == length && host::lcf::intField(chunk, chipset)) layers.chipsetId = chipset;
        } else if (id == kMapLowerLayerChunk && !layers.foundLower) {
            readLayer(chunk, layers.lower);
            layers.foundLower = true;
        } else if (id == kMapUpperLayerChunk && !layers.foundUpper) {
            readLayer(chunk, layers.upper);
            layers.foundUpper = true;
        }
        if (available < length) break;  // the file ends inside this chunk
        in.at += available;
    }
    return layers;
}

void readMapLayers() {
    lookUpChipsetFile();

    // The sizes are formed here once, in 64 bits: a map with a negative side,
    // with more tiles than the cap, or with a side of more pixels than 32 bits
    // hold (the other side 0) is painted as 0 x 0.
    const MapSize size = host::mapSize();
    int64_t width = size.width, height = size.height;
    int64_t widthPixels = width * 16, heightPixels = height * 16;
    size_t tiles = 0;
    if (!host::checkedArea(width, height, host::kMaxMapTiles, tiles) || widthPixels > INT32_MAX ||
        heightPixels > INT32_MAX)
        width = height = widthPixels = heightPixels = 0;
    mapTexture.widthTiles = int32_t(width);
    mapTexture.heightTiles = int32_t(height);
    mapTexture.widthPixels = int32_t(widthPixels);
    mapTexture.heightPixels = int32_t(heightPixels);

    const HostCharacter* hero = host::character(host::hero());
    const std::vector<uint8_t> bytes =
        readGameFileBytes(host::mapFileName(hero != nullptr ? hero->mapId : 0), kMaxMapFileBytes);

    MapLayers layers = parseMapLayers(bytes, mapTexture.widthTiles, mapTexture.heightTiles);
    mapTexture.lowerLayer = std::move(layers.lower);
    mapTexture.upperLayer = std::move(layers.upper);
    mapTexture.chipsetId = layers.chipsetId;
}

}  // namespace quillory
