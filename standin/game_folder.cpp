// The game folder, and file names found as the runtime finds them: the
// runtime's file system ignores letter case, takes '/' and '\' alike and
// drops trailing spaces and dots; a graphic is looked for in the game folder,
// then in the RTP folders. And new temporary folders for the tools' tests
// and benchmarks.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "standin/encoding.h"
#include "standin/standin.h"

namespace standin {

namespace {

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool isFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the file system itself ignores letter case (Windows), a name that
// exists as written may still be spelt otherwise in the folder: the spelling
// is always read from the folder there, so that the tools name files as they
// do on Linux.
#ifdef _WIN32
constexpr bool kNamesKeepCase = false;
#else
constexpr bool kNamesKeepCase = true;
#endif

// The entry of `folder` whose name equals `name`, or else equals it ignoring
// letter case; of several, the first in byte order, so the answer does not
// depend on the order the folder lists them in. Empty when there is none.
std::string matchInFolder(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        if (name == entry->d_name) {
            found = name;
            break;
        }
        if (::strcasecmp(entry->d_name, name.c_str()) == 0 && (found.empty() || found > entry->d_name))
            found = entry->d_name;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::optional<std::string> findFile(const std::string& folder, std::string_view gameName) {
    const std::string local = localName(gameName);  // the game's bytes as the file system spells them
    const std::string_view name = local;
    const std::string base = folder.empty() ? "." : folder;
    std::string relative;
    size_t at = 0;
    while (at < name.size()) {
        size_t end = name.find_first_of("/\\", at);
        if (end == std::string_view::npos) end = name.size();
        std::string part(name.substr(at, end - at));
        at = end + 1;
        if (part.empty() || part == ".") continue;
        // Windows drops trailing spaces and dots from every name in a path
        // ("Sky.png. " opens Sky.png); a name of dots and spaces alone is kept.
        if (part != "..") {
            const size_t kept = part.find_last_not_of(". ");
            if (kept != std::string::npos) part.erase(kept + 1);
        }
        if (part.find('\0') != std::string::npos) return std::nullopt;
        const std::string here = relative.empty() ? base : base + "/" + relative;
        std::string entry = part;
        if (part != ".." && !(kNamesKeepCase && exists(here + "/" + part))) {
            entry = matchInFolder(here, part);
            if (entry.empty()) return std::nullopt;
        }
        relative += (relative.empty() ? "" : "/") + entry;
    }
    if (relative.empty() || !exists(base + "/" + relative)) return std::nullopt;
    return relative;
}

std::string GraphicFile::path() const { return textOf(pathOf(folder) / pathOf(relative)); }

std::optional<GraphicFile> findGraphic(const std::string& gameFolder, const std::vector<RtpFolder>& rtpFolders,
                                       std::string_view name) {
    if (name.empty()) return std::nullopt;
    for (size_t f = 0; f <= rtpFolders.size(); ++f) {
        const std::string& folder = f == 0 ? gameFolder : rtpFolders[f - 1].path;
        if (f > 0 && folder.empty()) continue;
        for (const std::string_view extension : {std::string_view(), kGraphicExtensions[0], kGraphicExtensions[1],
                                                 kGraphicExtensions[2]}) {
            std::string candidate(name);
            candidate += extension;
            const std::optional<std::string> found = findFile(folder, candidate);
            if (found && isFile(textOf(pathOf(folder.empty() ? "." : folder) / pathOf(*found))))
                return GraphicFile{folder.empty() ? "." : folder, *found, f > 0};
        }
    }
    return std::nullopt;
}

std::optional<GraphicFile> findGraphic(std::string_view name) {
    return findGraphic(state().gameFolder, state().rtpFolders, name);
}

std::string folderFile(const std::string& folder, std::string_view name) {
    return joinPath(folder, findFile(folder, name).value_or(localName(name)));
}

std::string joinPath(const std::string& folder, std::string_view name) {
    // Joined as text first: a name starting with a separator stays inside the folder.
    std::string joined = folder.empty() ? std::string(name) : folder + "/" + std::string(name);
    std::string path = textOf(pathOf(joined.empty() ? "." : joined).lexically_normal());
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    const size_t root = path.size() >= 2 && path[1] == ':' ? 3 : 1;  // keep "/" and "C:\"
    while (path.size() > root && separator(path.back())) path.pop_back();
#ifdef _WIN32
    if (folder.find('\\') == std::string::npos) std::replace(path.begin(), path.end(), '\\', '/');
#endif
    return path;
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

std::filesystem::path newTempFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        const auto candidate = temp / (prefix + std::to_string(random()));
        if (std::filesystem::create_directory(candidate, error)) return candidate;
        error.clear();
    }
    return {};
}

}  // namespace standin

namespace host {

const char* gameFolder() { return standin::state().gameFolder.c_str(); }

bool findGameFile(const char* name, char* found, int32_t foundSize) {
    if (found != nullptr && foundSize > 0) found[0] = '\0';
    if (name == nullptr || found == nullptr || foundSize <= 0) return false;
    const std::optional<std::string> file = standin::findFile(standin::state().gameFolder, name);
    if (!file || file->size() >= size_t(foundSize)) return false;
    std::memcpy(found, file->c_str(), file->size() + 1);
    return true;
}

// A graphic of the game folder by its name there (the draw records and
// traces show it so); one of an RTP folder by its full path.
bool findGraphicFile(const char* name, char* found, int32_t foundSize) {
    if (found != nullptr && foundSize > 0) found[0] = '\0';
    if (name == nullptr || found == nullptr || foundSize <= 0) return false;
    const std::optional<standin::GraphicFile> file = standin::findGraphic(name);
    if (!file) return false;
    const std::string path = file->rtp ? file->path() : file->relative;
    if (path.size() >= size_t(foundSize)) return false;
    std::memcpy(found, path.c_str(), path.size() + 1);
    return true;
}

}  // namespace host
