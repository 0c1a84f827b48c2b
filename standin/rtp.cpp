// Where the RTP (the runtime's standard graphics, installed once per
// machine) is, as the tools find it, and what they say of a graphic that is
// in neither the game folder nor the RTP.
#ifdef _WIN32
#include <windows.h>
#endif

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "standin/encoding.h"
#include "standin/standin.h"

namespace standin {

namespace {

bool isFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Absolute, without a trailing separator (a registry value often has one).
std::string folderPath(const std::string& written) {
    std::error_code ec;
    std::string path = textOf(std::filesystem::absolute(pathOf(written), ec));
    if (ec) path = written;
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && !(path.size() == 3 && path[1] == ':'))
        path.pop_back();
    return path;
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

#ifdef _WIN32
// The folder the RTP installer records: Software\Enterbrain\RPG2003, value
// RuntimePackagePath, under the key `root`.
std::string registryFolder(HKEY root) {
    char value[4096];
    DWORD size = sizeof value;
    if (RegGetValueA(root, "Software\\Enterbrain\\RPG2003", "RuntimePackagePath", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    return std::string(value);
}
#endif

}  // namespace

std::vector<RtpFolder> findRtpFolders(const std::vector<std::string>& given) {
    std::vector<RtpFolder> folders;
    auto add = [&](const std::string& written, const std::string& source) {
        if (written.empty()) return;
        const std::string path = folderPath(written);
        for (const RtpFolder& f : folders)
            if (f.path == path) return;
        folders.push_back({path, source});
    };
    for (const std::string& g : given) add(g, "--rtp");
    if (!folders.empty()) return folders;
    add(environment("RPG2K3_RTP_PATH"), "RPG2K3_RTP_PATH");
    add(environment("RPG_RTP_PATH"), "RPG_RTP_PATH");
#ifdef _WIN32
    add(registryFolder(HKEY_CURRENT_USER), "the RTP installer's registry entry (HKEY_CURRENT_USER)");
    add(registryFolder(HKEY_LOCAL_MACHINE), "the RTP installer's registry entry (HKEY_LOCAL_MACHINE)");
#else
    // The data folder's RTP only when it is there: nobody named it.
    const std::string dataHome = environment("XDG_DATA_HOME");
    const std::string home = environment("HOME");
    const std::string data = !dataHome.empty() ? dataHome + "/rtp/2003"
                             : !home.empty()   ? home + "/.local/share/rtp/2003"
                                               : std::string();
    if (!data.empty() && isFolder(data)) add(data, dataHome.empty() ? "the default data folder" : "XDG_DATA_HOME");
#endif
    return folders;
}

void useRtp(const std::vector<std::string>& given) { state().rtpFolders = findRtpFolders(given); }

std::string searchedFolders(const std::string& gameFolder, const std::vector<RtpFolder>& rtp) {
    std::string s = "the game folder " + gameFolder;
    if (rtp.empty()) return s + " (no RTP folder is named)";
    s += rtp.size() == 1 ? " and the RTP folder " : " and the RTP folders ";
    for (size_t i = 0; i < rtp.size(); ++i) {
        s += (i == 0 ? "" : ", ") + rtp[i].path + " (" + rtp[i].source;
        s += isFolder(rtp[i].path) ? ")" : "; no such folder)";
    }
    return s;
}

std::string rtpHint() { return "name the RTP's folder with --rtp DIR or the environment variable RPG2K3_RTP_PATH"; }

std::string graphicNotFound(std::string_view name, const std::string& gameFolder, const std::vector<RtpFolder>& rtp) {
    return std::string(name) + " (as written, or with .png, .bmp or .xyz) is not in " + searchedFolders(gameFolder, rtp) +
           "; " + rtpHint();
}

std::string graphicNotFound(std::string_view name) {
    return graphicNotFound(name, state().gameFolder, state().rtpFolders);
}

}  // namespace standin
