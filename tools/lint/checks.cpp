// The checks of one comment: the word, each parameter as the loader reads it
// against what the command reads, the values, the order within its command
// list, and the map and graphic files it names.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "plugin/command_table.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"

namespace lint {

namespace {

using quillory::CommandInfo;
using quillory::ParameterInfo;
using quillory::ParameterKind;

// The folders of the runtime's standard resource package (RTP): a graphic
// missing from the game folder may still load from there on a player's machine.
constexpr std::string_view kRtpFolders[] = {"Backdrop", "Battle",  "Battle2",  "BattleCharSet", "BattleWeapon",
                                            "CharSet",  "ChipSet", "FaceSet",  "Frame",         "GameOver",
                                            "Monster",  "Panorama", "Picture", "System",        "System2",
                                            "Title"};

size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

std::string withoutUnderscores(std::string_view s) {
    std::string out;
    for (const char c : s)
        if (c != '_') out += c;
    return out;
}

std::string formatNumber(double v) {
    std::ostringstream s;
    s.precision(10);
    s << v;
    return s.str();
}

// "parameter 2 (OFFSET)"
std::string named(const CommandInfo& command, size_t i) {
    std::string s = "parameter " + std::to_string(i + 1);
    if (i < command.parameters.size()) s += " (" + std::string(command.parameters[i].name) + ")";
    return s;
}

std::string usage(const CommandInfo& c) {
    std::string s = "@" + std::string(c.word);
    for (size_t i = 0; i < c.parameters.size(); ++i)
        s += (i == 0 ? " " : ", ") + std::string(c.parameters[i].name);
    return s;
}

// The comment written with commas where blanks stood inside number parameters.
std::string withCommas(std::string_view word, const std::vector<LoaderParameter>& parameters) {
    std::string s = "@" + std::string(word);
    bool first = true;
    for (const LoaderParameter& p : parameters) {
        std::string written = p.written;
        if (p.kind == Kind::Number && p.spacesJoined) {
            std::istringstream parts(written);
            std::string part, joined;
            while (parts >> part) joined += (joined.empty() ? "" : ", ") + part;
            written = joined;
        }
        s += (first ? " " : ", ") + written;
        first = false;
    }
    return s;
}

bool looksFalse(std::string_view text) {
    const std::string t = lowered(text);
    return t.empty() || t[0] == 'f' || t[0] == 'n' || t == "off" || t == "0" || t == "disabled" || t == "disable";
}

// The truth value a parameter gives, when it is known before the game runs.
std::optional<bool> truthOf(const LoaderParameter& p) {
    if (p.variable) return std::nullopt;
    if (p.kind == Kind::Number) return p.number != 0.0;
    const char first = p.text.empty() ? '\0' : p.text[0];
    return first == 'T' || first == 't' || first == 'Y' || first == 'y';
}

// The file, matched without regard to letter case as the runtime matches it;
// a name without an extension also matches the graphic extensions the
// runtime tries.
bool graphicExists(const std::filesystem::path& folder, const std::string& name) {
    const auto exists = [&](const std::string& n) {
        std::error_code ec;
        return std::filesystem::is_regular_file(standin::folderFile(folder.string(), n), ec);
    };
    if (exists(name)) return true;
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    if (std::filesystem::path(path).has_extension()) return false;
    for (const char* extension : {".png", ".bmp", ".xyz"})
        if (exists(name + extension)) return true;
    return false;
}

std::string rtpFolderOf(const std::string& name) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    const std::string first = lowered(path.substr(0, path.find('/')));
    if (path.find('/') == std::string::npos) return {};
    for (const std::string_view folder : kRtpFolders)
        if (lowered(folder) == first) return std::string(folder);
    return {};
}

// A comment or message on one report line: each line break shown as " / ".
std::string shownText(std::string_view text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        s += text[i] == '\n' ? std::string(" / ") : std::string(1, text[i]);
    }
    return s;
}

struct Checker {
    const Context& context;
    ListState& list;
    const std::string& where;
    std::string shown;               // the comment as the report shows it
    std::vector<Finding>& findings;

    void add(bool error, const std::string& message) { findings.push_back({error, where, shown, shownText(message)}); }

    void word(const LoaderComment& c) {
        // A word that ran into the comment's next line: the loader ends it only at a space.
        const size_t lineBreak = c.word.find_first_of("\r\n");
        if (lineBreak != std::string::npos) {
            const std::string head = c.word.substr(0, lineBreak);
            if (quillory::findCommand(head) != nullptr || !closestWord(head).empty())
                add(true, "the comment's next line is taken into the command word (the loader ends the word only at "
                          "a space): give @" + head + " a comment of its own");
            return;
        }
        // A word that ran into its parameters: "@set_horizon,50" or "@rotate_to90".
        for (const CommandInfo& command : quillory::commandTable()) {
            const std::string ours = lowered(command.word);
            if (c.word.size() > ours.size() && c.word.starts_with(ours)) {
                const char next = c.word[ours.size()];
                if (!(next >= 'a' && next <= 'z') && next != '_') {
                    add(true, "the command word runs to the first space, so the loader reads \"" + c.word +
                                  "\": write a space after " + std::string(command.word));
                    return;
                }
            }
        }
        const std::string close = closestWord(c.word);
        if (!close.empty()) add(true, "unknown word; did you mean " + close + "?");
    }

    void parameterKind(const CommandInfo& command, size_t i, const LoaderParameter& p) {
        const ParameterKind kind = command.parameters[i].kind;
        const std::string what =
            named(command, i) + " " + (p.kind == Kind::Text && !p.actorName ? p.written : "\"" + p.written + "\"");
        if (p.kind == Kind::Number && p.spacesJoined) return;  // reported for the whole comment
        if (kind == ParameterKind::Number || kind == ParameterKind::Integer) {
            if (p.kind == Kind::Token)
                add(true, what + " is a word where a number is read: it gives no number, and the command reads the "
                                 "number an earlier comment left in its slot");
            else if (p.kind == Kind::Text)
                add(true, what + " is a text where a number is read: it gives no number, and the command reads the "
                                 "number an earlier comment left in its slot");
            else if (p.unreadTail)
                add(false, what + " reads as " + formatNumber(p.number) + ": what follows the number is not read");
        } else if (kind == ParameterKind::Truth) {
            const std::optional<bool> truth = truthOf(p);
            if (p.kind != Kind::Number && truth == false && !looksFalse(p.text))
                add(true, what + " is a text and reads false: a text is true only when it starts with T, t, Y or y; "
                                 "write true or 1");
        } else if (kind == ParameterKind::Text) {
            if (p.kind == Kind::Number)
                add(true, what + " is a number where a text is read: write it in double quotes");
            else if (p.kind == Kind::Token && p.text != p.written)
                add(false, what + " is a bare word, which the loader reads as \"" + p.text +
                               "\" (lowered, spaces dropped): write it in double quotes");
        }
    }

    // A number parameter's value, when it is known before the game runs.
    static std::optional<double> valueOf(const std::vector<LoaderParameter>& ps, size_t i) {
        if (i >= ps.size() || ps[i].kind != Kind::Number || ps[i].variable || ps[i].spacesJoined) return std::nullopt;
        return ps[i].number;
    }

    void values(const CommandInfo& command, const std::vector<LoaderParameter>& ps) {
        const std::string_view w = command.word;
        const auto v0 = valueOf(ps, 0), v1 = valueOf(ps, 1);
        for (size_t i = 0; i < std::min(ps.size(), command.parameters.size()); ++i)
            if (const auto v = valueOf(ps, i); v && !std::isfinite(*v))
                add(true, named(command, i) + " is not a finite number");
        if ((w == "set_z_value" || w == "set_texture_scale") && v0 && std::isfinite(*v0) && *v0 <= 0)
            add(true, named(command, 0) + " " + formatNumber(*v0) +
                          " leaves the view unusable: the floor needs a value above 0");
        if (w == "set_horizon" && v0 && std::isfinite(*v0)) {
            const double row = std::trunc(*v0);
            if (row >= 240)
                add(true, "ROW " + formatNumber(row) + " is below the screen (rows 0 to 239): no floor is drawn");
            else if (row < 0)
                add(true, "ROW " + formatNumber(row) + " is above the screen (rows 0 to 239)");
            else if (v1 && std::isfinite(*v1) && row + std::trunc(*v1) <= 0)
                add(true, "ROW + OFFSET is " + formatNumber(row + std::trunc(*v1)) +
                              ": the top floor rows fall at or behind the eye; keep ROW + OFFSET above 0");
        }
        if (w == "add_sprite" && ps.size() >= 7) {
            for (size_t i : {size_t(2), size_t(3), size_t(4)})
                if (const auto v = valueOf(ps, i); v && *v < 1)
                    add(true, named(command, i) + " " + formatNumber(*v) + " must be 1 or more");
            if (const auto rows = valueOf(ps, 5); rows && std::trunc(*rows) != 1)
                add(false, "ROWS " + formatNumber(*rows) + ": a sprite with other than 1 row is not drawn");
            if (const auto event = valueOf(ps, 6); event && context.map.known &&
                                                   !context.map.eventIds.contains(int32_t(std::clamp(*event, -1e9, 1e9))))
                add(true, "map " + std::to_string(context.map.id) + " has no event " + formatNumber(std::trunc(*event)));
        }
        if (w == "change_hero_sprite" && ps.size() >= 4)
            for (size_t i : {size_t(1), size_t(2), size_t(3)})
                if (const auto v = valueOf(ps, i); v && *v < 1)
                    add(true, named(command, i) + " " + formatNumber(*v) + " must be 1 or more");
        if (w == "set_boundary_texture" && ps.size() == 2 && v0 && v1 && context.map.known) {
            const double column = std::trunc(*v0), row = std::trunc(*v1);
            if (column < 0 || row < 0 || column >= context.map.width || row >= context.map.height)
                add(true, "tile " + formatNumber(column) + ", " + formatNumber(row) + " is outside the map (" +
                              std::to_string(context.map.width) + " x " + std::to_string(context.map.height) +
                              " tiles: columns 0 to " + std::to_string(context.map.width - 1) + ", rows 0 to " +
                              std::to_string(context.map.height - 1) + "); the command does nothing");
        }
    }

    void files(const CommandInfo& command, const std::vector<LoaderParameter>& ps) {
        if (!context.gameFolder) return;
        const std::string_view w = command.word;
        const size_t at = w == "set_background" || w == "change_hero_sprite" ? 0 : w == "add_sprite" ? 1 : SIZE_MAX;
        if (at >= ps.size() || ps[at].kind == Kind::Number || ps[at].actorName || ps[at].text.empty()) return;
        const std::string& name = ps[at].text;
        if (graphicExists(*context.gameFolder, name)) return;
        const std::string rtp = rtpFolderOf(name);
        if (rtp.empty())
            add(true, "\"" + name + "\" is not in the game folder " + standin::joinPath(context.gameFolder->string(), ""));
        else
            add(false, "\"" + name + "\" is not in the game folder: it loads only if it is a file of the RTP's " +
                           rtp + " folder and the player has the RTP installed");
    }

    void order(const CommandInfo& command, const std::vector<LoaderParameter>& ps) {
        const std::string_view w = command.word;
        if (w == "load_map_to_texture") {
            list.mapLoaded = true;
            return;
        }
        if (!list.checkOrder || list.mapLoaded) return;
        if (w == "init_mode7" && !ps.empty() && truthOf(ps[0]) == true)
            add(false, "init_mode7 true before load_map_to_texture on this map: nothing is drawn until the map is "
                       "painted; run load_map_to_texture first");
        else if (w == "set_boundary_texture" || w == "change_hero_sprite")
            add(false, std::string(w) + " before load_map_to_texture on this map does nothing; run it after");
    }

    void run(std::string_view text) {
        const LoaderComment c = readAsLoader(text);
        if (!c.isCommand) return;
        const CommandInfo* command = quillory::findCommand(c.word);
        if (command == nullptr) return word(c);
        const std::vector<LoaderParameter>& ps = c.parameters;
        const bool spaces = std::any_of(ps.begin(), ps.end(), [](const LoaderParameter& p) {
            return p.kind == Kind::Number && p.spacesJoined;
        });
        const size_t typed = std::min(ps.size(), command->parameters.size());
        for (size_t i = 0; i < typed; ++i) parameterKind(*command, i, ps[i]);
        if (spaces) {
            std::string joined;
            for (size_t i = 0; i < ps.size(); ++i)
                if (ps[i].kind == Kind::Number && ps[i].spacesJoined)
                    joined += (joined.empty() ? "" : "; ") + named(*command, i) + " \"" + ps[i].written +
                              "\" reads as one number, " + formatNumber(ps[i].number) +
                              (ps[i].linesJoined ? " (across the line break)" : "");
            add(true, joined + ": the loader drops spaces; separate parameters with commas: " + withCommas(c.word, ps));
        } else if (command->exactCount && ps.size() != command->parameters.size()) {
            add(true, std::string(command->word) + " needs exactly " + std::to_string(command->parameters.size()) +
                          " parameters (" + usage(*command) + "); with " + std::to_string(ps.size()) +
                          " it does nothing");
        } else {
            const size_t read = quillory::parametersRead(*command, ps.size());
            if (ps.size() < read) {
                std::string missing;
                for (size_t i = ps.size(); i < read; ++i)
                    missing += (missing.empty() ? "" : ", ") + std::string(command->parameters[i].name);
                add(true, "missing " + missing + ": a parameter left out reads what the previous comment left in "
                          "its slot; write " + usage(*command));
            } else if (ps.size() > command->parameters.size()) {
                add(false, std::to_string(ps.size()) + " parameters given; " + std::string(command->word) +
                               " reads " + std::to_string(command->parameters.size()) + " (" + usage(*command) + ")");
            }
        }
        values(*command, ps);
        files(*command, ps);
        order(*command, ps);
    }
};

}  // namespace

std::string closestWord(std::string_view word) {
    if (word.empty()) return {};
    const std::string w = lowered(word);
    std::string best;
    size_t bestDistance = SIZE_MAX;
    for (const CommandInfo& command : quillory::commandTable()) {
        const std::string ours = lowered(command.word);
        const size_t d = withoutUnderscores(w) == withoutUnderscores(ours) ? 0 : editDistance(w, ours);
        const size_t allowed = ours.size() >= 8 ? 2 : 1;
        if (d <= allowed && d < bestDistance) {
            best = std::string(command.word);
            bestDistance = d;
        }
    }
    return best;
}

void checkComment(std::string_view text, const Context& context, ListState& list, const std::string& where,
                  std::vector<Finding>& findings) {
    Checker checker{context, list, where, shownText(text), findings};
    checker.run(text);
}

std::string formatFinding(const Finding& f) {
    return f.where + ": " + f.comment + ": " + (f.error ? "" : "warning: ") + f.message;
}

}  // namespace lint
