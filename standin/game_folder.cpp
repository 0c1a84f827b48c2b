// The game folder, and file names matched without regard to letter case
// (games are made on a platform whose file names ignore it).
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <fstream>

#include "standin/standin.h"

namespace standin {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring case, or "".
std::string matchInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string resolvePath(const std::string& path) {
    if (path.empty() || exists(path)) return path;
    std::string resolved;
    size_t at = 0;
    if (path[0] == '/') {
        resolved = "/";
        at = 1;
    }
    while (at <= path.size()) {
        size_t next = path.find('/', at);
        if (next == std::string::npos) next = path.size();
        const std::string part = path.substr(at, next - at);
        if (!part.empty()) {
            std::string candidate = resolved + part;
            if (!exists(candidate) && part != "." && part != "..") {
                const std::string match = matchInFolder(resolved.empty() ? "." : resolved, part);
                if (match.empty()) return path;
                candidate = resolved + match;
            }
            resolved = candidate;
            if (next < path.size()) resolved += '/';
        }
        at = next + 1;
    }
    return resolved;
}

std::string gamePath(std::string_view relative) {
    return resolvePath(state().gameFolder + "/" + std::string(relative));
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    bytes.clear();
    char buffer[65536];
    while (file && bytes.size() < limit) {
        file.read(buffer, sizeof buffer);
        const size_t got = size_t(file.gcount());
        bytes.insert(bytes.end(), buffer, buffer + std::min(got, limit - bytes.size()));
    }
    return true;
}

}  // namespace standin

namespace host {
const char* gameFolder() { return standin::state().gameFolder.c_str(); }
}  // namespace host
