// standin/lcf.h: the runtime's data files (map files, the database, the map
// tree) as records, read and written by the stand-in host and the tools: one
// source file a format (lcf_map.cpp, lcf_database.cpp, lcf_map_tree.cpp; what
// the map and the database share in lcf_common.cpp). The chunk format itself
// is in host/lcf_chunks.h; each record's chunks in a table of fields beside
// its reader and writer (standin/lcf_fields.h), its defaults those below.
// The readers trust nothing: every length is checked against what is left.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// One event command: code, indent, text and numbers, as stored.
struct LcfEventCommand {
    int32_t code = 0;
    int32_t indent = 0;
    std::string text;
    std::vector<int32_t> parameters;
};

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
    // Written only (the readers leave them): the first page's trigger (0x21:
    // 0 action key, 3 autorun, 4 parallel process) and its event commands.
    int32_t trigger = 0;
    std::vector<LcfEventCommand> commands;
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
    int32_t animationType = 0;   // 0x0B: 0 water frames 1-2-3-2, 1 frames 1-2-3
    int32_t animationSpeed = 0;  // 0x0C: 0 slow, 1 fast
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

// ---- event scripts (lcf_map.cpp, lcf_database.cpp), the map tree (lcf_map_tree.cpp), the party ----

constexpr int32_t kCommentCode = 12410;              // a comment's first line
constexpr int32_t kCommentContinuationCode = 22410;  // each further line of the same comment
constexpr int32_t kEraseEventCode = 12320;           // Erase Event: the event's pages stop until the map is entered again
constexpr int32_t kAutorunTrigger = 3, kParallelTrigger = 4;  // a page's or common event's trigger

struct LcfPageScript {
    int32_t page = 0;                                // the page number, from 1
    int32_t trigger = 0;                             // 0x21: 0 action key, 1 and 2 touch, 3 autorun, 4 parallel process
    std::vector<LcfEventCommand> commands;
};

struct LcfEventScripts {
    int32_t id = 0;
    std::string name;
    std::vector<LcfPageScript> pages;
};

struct LcfCommonEvent {
    int32_t id = 0;
    std::string name;
    int32_t trigger = 5;                             // 0x0B: 3 autorun, 4 parallel process, 5 called
    std::vector<LcfEventCommand> commands;
};

struct LcfMapInfo {
    int32_t id = 0;
    std::string name;
    int32_t parent = 0;
    int32_t type = 1;                                // 0 root, 1 map, 2 area (no map file)
};

struct LcfMapTree {
    std::vector<LcfMapInfo> maps;                    // in the file's order; the root (id 0) included
    int32_t startMap = 0;                            // the party's start: map id (0: none set)
    int32_t startX = 0;
    int32_t startY = 0;
};

struct LcfActor {
    std::string name;
    std::string charset;
    int32_t charsetIndex = 0;
};

struct LcfParty {
    std::map<int32_t, LcfActor> actors;
    std::vector<int32_t> members;                    // the initial party, leader first (default: actor 1)
};

// Every event of a map file with the command lists of all its pages.
bool readLcfMapScripts(std::span<const uint8_t> file, std::vector<LcfEventScripts>& events, std::string& error);
// The database's common events and their command lists.
bool readLcfCommonEvents(std::span<const uint8_t> file, std::vector<LcfCommonEvent>& events, std::string& error);
bool readLcfMapTree(std::span<const uint8_t> file, LcfMapTree& tree, std::string& error);
// The database's actors and the initial party.
bool readLcfParty(std::span<const uint8_t> file, LcfParty& party, std::string& error);

// Writers of the same, for fixtures: an event command list as stored in a
// page (chunk 0x34) or a common event (chunk 0x16).
std::vector<uint8_t> writeLcfCommands(const std::vector<LcfEventCommand>& commands);
// A comment as the editor stores it: its first line as a comment command,
// each further line ('\n'-separated) as a continuation.
void appendLcfComment(std::vector<LcfEventCommand>& commands, std::string_view comment);
// The actors (chunk 0x0B) and the system's initial party (chunk 0x16), to
// append to a database written by writeLcfDatabase.
std::vector<uint8_t> writeLcfPartyChunks(const LcfParty& party);
std::vector<uint8_t> writeLcfMapTree(const LcfMapTree& tree);

// The map files of a game folder by id: MapNNNN.lmu (4 or 5 digits), the
// name matched without regard to letter case.
std::map<int32_t, std::string> listMapFiles(const std::string& folder);

}  // namespace standin
