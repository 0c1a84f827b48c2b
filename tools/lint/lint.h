// quillory-lint: finds the mistakes in event-script comments before the game runs.
//
//   rules.h      the checks of one comment (reading.cpp, checks.cpp), also linked into quillory.dll
//   files.cpp    graphic files found in a game folder and the RTP
//   game.cpp     a whole game folder: every map's event pages and the common events, scene files
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "standin/lcf.h"
#include "tools/lint/rules.h"

namespace lint {

// ---- files.cpp ----
// The graphic files of a game folder, found as the runtime finds them: in the
// folder, then in the stand-in's RTP folders (standin::useRtp).
std::shared_ptr<const GraphicFiles> folderFiles(const std::filesystem::path& folder);

// ---- game.cpp ----
// The context of map `id`, of `width` x `height` tiles and these events.
MapContext mapContext(int32_t id, int32_t width, int32_t height, const std::vector<standin::LcfEvent>& events);

struct Totals {
    size_t maps = 0;
    size_t commonEvents = 0;
    size_t comments = 0;             // comments of any kind
    size_t commands = 0;             // of them, comments whose word is one of ours
};

// Every comment of every map's events (all pages) and of the common events.
// False with a reason when the folder is not a game folder.
bool checkGameFolder(const std::filesystem::path& folder, std::vector<Finding>& findings, Totals& totals,
                     std::string& error);

// The size and event ids of map `id` of a game folder.
bool mapContextOf(const std::filesystem::path& game, int32_t id, MapContext& map, std::string& error);

// What is wrong with a file given where a game folder (or, with
// `sceneTaken`, a scene file) is expected: the runtime's map files, database,
// map tree and saved games are named as such, with the folder that holds
// them; other binary files are not text. "" for a file that may be a scene.
std::string notAGameFolder(const std::filesystem::path& file, bool sceneTaken);

// A scene file of quillory-preview: its "@" lines, with the maps it names.
bool checkSceneFile(const std::filesystem::path& file, std::vector<Finding>& findings, std::string& error);

}  // namespace lint
