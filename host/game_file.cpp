// Names of game files and graphics to open, from what the host finds.
#include "host/game_file.h"

#include "host/host.h"

namespace quillory {

namespace {

// Longer names than this are not looked up: no game folder holds them.
constexpr int32_t kMaxFoundName = 1024;

}  // namespace

std::string gameFileName(std::string_view name) {
    std::string written(name);
    char found[kMaxFoundName];
    if (!host::findGameFile(written.c_str(), found, kMaxFoundName)) return written;
    return found;
}

std::string graphicFileName(std::string_view name) {
    std::string written(name);
    char found[kMaxFoundName];
    if (!host::findGraphicFile(written.c_str(), found, kMaxFoundName)) return written;
    return found;
}

}  // namespace quillory
