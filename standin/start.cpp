// How the stand-in game was started (its command line, which a test sets),
// the plugin loader's settings file DynRPG.ini in the game folder, read as
// Windows reads such a file, and files of the game folder written whole.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "standin/encoding.h"
#include "standin/standin.h"

namespace host {

namespace {

std::string_view trimmedText(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

const char* commandLine() { return standin::state().commandLine.c_str(); }

// Lines "[section]" and "key=value"; section and key in any letter case,
// blanks around them and around the value dropped, one pair of quotes
// around the value too; the first such key of the first such section wins.
bool pluginSetting(const char* section, const char* key, char* value, int32_t valueSize) {
    if (value == nullptr || valueSize <= 0) return false;
    value[0] = '\0';
    if (section == nullptr || key == nullptr) return false;
    std::vector<uint8_t> bytes;
    if (!standin::readFile(standin::folderFile(standin::state().gameFolder, "DynRPG.ini"), bytes, 1 << 20)) return false;
    const std::string text(bytes.begin(), bytes.end());
    bool inSection = false;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmedText(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.starts_with("[")) {
            const size_t close = line.find(']');
            inSection = close != std::string_view::npos && sameLetters(trimmedText(line.substr(1, close - 1)), section);
            continue;
        }
        const size_t equals = line.find('=');
        if (!inSection || line.starts_with(";") || equals == std::string_view::npos ||
            !sameLetters(trimmedText(line.substr(0, equals)), key))
            continue;
        std::string_view found = trimmedText(line.substr(equals + 1));
        if (found.size() >= 2 && found.front() == '"' && found.back() == '"') found = found.substr(1, found.size() - 2);
        const size_t n = std::min(found.size(), size_t(valueSize - 1));
        std::memcpy(value, found.data(), n);
        value[n] = '\0';
        return n > 0;
    }
    return false;
}

bool writeGameFile(const char* name, const char* bytes, int32_t length) {
    if (name == nullptr || (bytes == nullptr && length != 0) || length < 0) return false;
    const std::string path = standin::folderFile(standin::state().gameFolder, name);
    const std::string part = path + ".part";
    {
        std::ofstream out(standin::pathOf(part), std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(bytes, length);
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(standin::pathOf(part), ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(standin::pathOf(part), standin::pathOf(path), ec);
    if (ec) {
        std::filesystem::remove(standin::pathOf(part), ec);
        return false;
    }
    standin::state().writtenFiles.emplace_back(name);
    return true;
}

}  // namespace host
