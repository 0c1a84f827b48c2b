// standin/lcf.h: the runtime's chunk format (map files, the database), read
// and written by the stand-in host and the tools.
//
// Numbers are big-endian base 128 (bit 7 set on every byte but the last, at
// most 5 bytes). A file starts with a header string; a struct is a run of
// chunks (id, length, data) ending at an id 0 or at the end of its data.
// The reader trusts nothing: every length is checked against what is left.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace standin {

struct LcfEvent {
    int32_t id = 0;
    std::string name;
    int32_t x = 0;
    int32_t y = 0;
    bool hasPage = false;        // the fields below are those of the first page
    std::string charset;         // empty: the upper-layer chipset tile numbered by index
    int32_t charsetIndex = 0;
    int32_t direction = 2;
    int32_t pattern = 1;
};

struct LcfMap {
    int32_t chipsetId = 1;
    int32_t width = 20;
    int32_t height = 15;
    int32_t scrollType = 0;
    bool panorama = false;
    std::string panoramaName;
    std::vector<uint16_t> lower; // width * height, row-major
    std::vector<uint16_t> upper;
    std::vector<LcfEvent> events;
};

struct LcfChipset {
    std::string name;            // display name
    std::string graphic;         // file name in ChipSet/, no extension
};

struct LcfDatabase {
    std::map<int32_t, std::string> actorNames;
    std::map<int32_t, LcfChipset> chipsets;
};

// Readers: false with a reason on a file that is not of the kind or is cut short.
bool readLcfMap(std::span<const uint8_t> file, LcfMap& map, std::string& error);
bool readLcfDatabase(std::span<const uint8_t> file, LcfDatabase& database, std::string& error);

// A chunk written before the layers, as the editor writes some.
struct LcfChunk {
    uint32_t id;
    std::vector<uint8_t> data;
};

// Writers, in the runtime's real format.
std::vector<uint8_t> writeLcfMap(const LcfMap& map, const std::vector<LcfChunk>& extraBeforeLayers = {});
std::vector<uint8_t> writeLcfDatabase(const LcfDatabase& database);

// The building blocks, for fixtures that need odd files.
void putLcfNumber(std::vector<uint8_t>& out, uint32_t value);
void putLcfChunk(std::vector<uint8_t>& out, uint32_t id, const std::vector<uint8_t>& data);
std::vector<uint8_t> lcfNumberBytes(uint32_t value);

}  // namespace standin
