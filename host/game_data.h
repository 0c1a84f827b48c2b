// host/game_data.h: the runtime's fixed names and codes that the plugin, its
// stand-ins and the tools all use: the map files' name and the event commands
// that transfer the party to another map.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace host {

// Map NNNN's file in the game folder: "Map0001.lmu"; ids of more than four
// digits are written whole ("Map12345.lmu").
constexpr const char* kMapFilePattern = "Map%04d.lmu";

inline std::string mapFileName(int32_t mapId) {
    char name[32];
    std::snprintf(name, sizeof name, kMapFilePattern, int(mapId));
    return name;
}

// The event commands that move the party to another map: Teleport, and the
// teleport to a memorized place.
constexpr int32_t kTransferToPlace = 10810;
constexpr int32_t kTransferToMemorisedPlace = 10830;

constexpr bool isMapTransfer(int64_t commandCode) {
    return commandCode == kTransferToPlace || commandCode == kTransferToMemorisedPlace;
}

}  // namespace host
