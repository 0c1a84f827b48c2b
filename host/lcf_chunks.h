// host/lcf_chunks.h: the reading side of the runtime's chunk format (its map
// files, database and map tree), for the plugin's map reader and the stand-in
// host's readers of every data file alike.
//
// Numbers are big-endian base 128 (bit 7 set on every byte but the last, at
// most 5 bytes). A file starts with its kind's name, length first; a struct
// is a run of chunks (id, length, data) ending at an id 0 or at the end of its
// data. Nothing here trusts the bytes: every length is checked against what
// is left before it is used.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace host::lcf {

// The names the runtime's data files open with.
constexpr std::string_view kMapHeader = "LcfMapUnit";
constexpr std::string_view kDatabaseHeader = "LcfDataBase";
constexpr std::string_view kMapTreeHeader = "LcfMapTree";

// A map file's chipset (the database's chipset id, 1 when absent) and its
// two tile layers: little-endian 16-bit tile ids, row-major.
constexpr uint32_t kMapChipsetChunk = 0x01;
constexpr uint32_t kMapLowerLayerChunk = 0x47;
constexpr uint32_t kMapUpperLayerChunk = 0x48;

// The database's file, its chipset array, and in each chipset the terrain id
// of each lower tile: 162 little-endian 16-bit ids (1 for each one left out).
constexpr const char* kDatabaseFile = "RPG_RT.ldb";
constexpr uint32_t kDatabaseChipsetsChunk = 0x14;
constexpr uint32_t kChipsetTerrainChunk = 0x03;
constexpr int32_t kChipsetTerrains = 162;
// A chipset's water animation: its type (0 frames 1-2-3-2, 1 frames 1-2-3)
// and speed (0 slow, 1 fast). Not in the format notes the project has; from
// the format as the editor writes it, unconfirmed by a real game (none sets
// either).
constexpr uint32_t kAnimationTypeChunk = 0x0B;
constexpr uint32_t kAnimationSpeedChunk = 0x0C;


struct Cursor {
    std::span<const uint8_t> data;
    size_t at = 0;

    bool atEnd() const { return at >= data.size(); }
    size_t left() const { return data.size() - at; }

    bool number(uint32_t& value) {
        uint64_t v = 0;
        for (int i = 0; i < 5; ++i) {
            if (at >= data.size()) return false;
            const uint8_t byte = data[at++];
            v = (v << 7) | (byte & 0x7Fu);
            if ((byte & 0x80u) == 0) {
                if (v > 0xFFFFFFFFu) return false;
                value = uint32_t(v);
                return true;
            }
        }
        return false;
    }

    bool bytes(size_t count, std::span<const uint8_t>& out) {
        if (count > left()) return false;
        out = data.subspan(at, count);
        at += count;
        return true;
    }
};

inline int32_t asInt(uint32_t value) { return int32_t(value); }

// 0x47 for 71: chunk ids are named in hexadecimal.
inline std::string hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(value));
    return text;
}

inline bool intField(std::span<const uint8_t> payload, int32_t& value) {
    Cursor c{payload};
    uint32_t v = 0;
    if (!c.number(v)) return false;
    value = asInt(v);
    return true;
}

inline std::string textField(std::span<const uint8_t> payload) {
    return std::string(reinterpret_cast<const char*>(payload.data()), payload.size());
}

// Calls visit(id, payload) for each chunk of a struct; false when the data is
// cut short. Stops at an id 0 (consumed; *endedByZero set) or the end of the data.
template <typename Visit>
bool readStruct(Cursor& c, Visit visit, std::string& error, bool* endedByZero = nullptr) {
    if (endedByZero != nullptr) *endedByZero = false;
    while (!c.atEnd()) {
        uint32_t id = 0, length = 0;
        if (!c.number(id)) return error = "cut short inside a chunk id", false;
        if (id == 0) {
            if (endedByZero != nullptr) *endedByZero = true;
            return true;
        }
        if (!c.number(length)) return error = "cut short inside a chunk length", false;
        std::span<const uint8_t> payload;
        if (!c.bytes(length, payload)) return error = "chunk " + hex(id) + " runs past the end", false;
        if (!visit(id, payload)) return error.empty() ? (error = "bad chunk " + hex(id), false) : false;
    }
    return true;
}

// An array of structs: a count, then per item its id and its struct.
template <typename Visit>
bool readArray(std::span<const uint8_t> payload, Visit visit, std::string& error) {
    Cursor c{payload};
    uint32_t count = 0;
    if (!c.number(count)) return error = "array without a count", false;
    if (count > payload.size()) return error = "array count larger than its data", false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        if (!c.number(id)) return error = "array cut short", false;
        if (!visit(asInt(id), c)) return false;
    }
    return true;
}

inline bool readHeader(Cursor& c, std::string_view expected, std::string& error) {
    uint32_t length = 0;
    std::span<const uint8_t> header;
    if (!c.number(length) || length > 64 || !c.bytes(length, header) ||
        std::string_view(reinterpret_cast<const char*>(header.data()), header.size()) != expected) {
        error = "not a file of this kind (header is not \"" + std::string(expected) + "\")";
        return false;
    }
    return true;
}

}  // namespace host::lcf
