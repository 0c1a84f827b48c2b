// The checks of one comment: the word, each parameter as the loader reads it
// against what the command reads, the values, the order within its command
// list, and the map and graphic files it names.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/limits.h"
#include "plugin/command_table.h"
#include "plugin/commands.h"
#include "core/numeric.h"
#include "core/state.h"
#include "sprites/sprites.h"
#include "tools/lint/rules.h"
#include "view/view.h"

namespace lint {

// A comment or message on one report line: each line break shown as " / ".
std::string shownText(std::string_view text) {
    std::string s;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        s += text[i] == '\n' ? std::string(" / ") : std::string(1, text[i]);
    }
    return s;
}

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

char lowerChar(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Letters compared without regard to case; the words themselves are never
// copied, so that a comment found right costs no allocation.
bool equalLowered(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerChar(a[i]) != lowerChar(b[i])) return false;
    return true;
}

bool startsLowered(std::string_view word, std::string_view prefix) {
    return word.size() >= prefix.size() && equalLowered(word.substr(0, prefix.size()), prefix);
}

// The edit distance of the two words, letter case ignored. `b` is one of
// our words or parts: its row fits a fixed buffer.
size_t editDistance(std::string_view a, std::string_view b) {
    constexpr size_t kFixedRow = 64;
    size_t fixed[kFixedRow];
    std::vector<size_t> grown;
    if (b.size() >= kFixedRow) grown.resize(b.size() + 1);
    size_t* row = b.size() < kFixedRow ? fixed : grown.data();
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (lowerChar(a[i - 1]) == lowerChar(b[j - 1]) ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lowerChar(c);
    return out;
}

// Whether the words are the same, letter case and underscores left out.
bool sameWithoutUnderscores(std::string_view a, std::string_view b) {
    size_t i = 0, j = 0;
    for (;;) {
        while (i < a.size() && a[i] == '_') ++i;
        while (j < b.size() && b[j] == '_') ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (lowerChar(a[i++]) != lowerChar(b[j++])) return false;
    }
}

// A word's characters, letter case and underscores left out, in a buffer
// of the loader's longest word (a longer one is cut).
struct Squeezed {
    char data[kCommentTextSize];
    size_t size = 0;
    explicit Squeezed(std::string_view word) {
        for (const char ch : word)
            if (ch != '_' && size < sizeof data) data[size++] = lowerChar(ch);
    }
    std::string_view view() const { return {data, size}; }
};

// The number as a stream with 10 digits of precision writes it (%.10g).
std::string formatNumber(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.10g", v);
    return text;
}

// "parameter 2 (OFFSET)"
std::string named(const CommandInfo& command, size_t i) {
    std::string s = "parameter " + std::to_string(i + 1);
    if (const ParameterInfo* p = quillory::parameterAt(command, i)) s += " (" + std::string(p->name) + ")";
    return s;
}

std::string usage(const CommandInfo& c) {
    std::string s = "@" + std::string(c.word);
    for (size_t i = 0; i < c.parameters.size(); ++i)
        s += (i == 0 ? " " : ", ") + std::string(c.parameters[i].name) + (c.parameters[i].repeats ? ", ..." : "");
    return s;
}

// The comment written with commas where blanks stood inside number parameters.
std::string withCommas(std::string_view word, const LoaderParameters& parameters) {
    std::string s = "@" + std::string(word);
    bool first = true;
    for (const LoaderParameter& p : parameters) {
        std::string written = p.written;
        if (p.kind == Kind::Number && p.spacesJoined) {
            // The blank-separated parts, each after a comma.
            std::string joined;
            bool blank = true;
            for (const char ch : written) {
                const bool isBlank = ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\v' || ch == '\f';
                if (!isBlank && blank && !joined.empty()) joined += ", ";
                if (!isBlank) joined += ch;
                blank = isBlank;
            }
            written = joined;
        }
        s += (first ? " " : ", ") + written;
        first = false;
    }
    return s;
}

bool looksFalse(std::string_view t) {
    if (t.empty()) return true;
    const char first = lowerChar(t[0]);
    return first == 'f' || first == 'n' || equalLowered(t, "off") || t == "0" || equalLowered(t, "disabled") ||
           equalLowered(t, "disable");
}

// The truth value a parameter gives, when it is known before the game runs.
std::optional<bool> truthOf(const LoaderParameter& p) {
    if (p.variable) return std::nullopt;
    return quillory::truthValue(p.kind != Kind::Number, p.number, p.text);
}

// Whether the parameter sets this setting.
template <class T>
bool sets(const ParameterInfo& p, T quillory::ViewSettings::*field) {
    const auto* set = std::get_if<T quillory::ViewSettings::*>(&p.setting);
    return set != nullptr && *set == field;
}

// The settings the hero's place depends on (the angle aside: the hero stands
// at the focus whatever it is), and the field of HeroView that follows each.
constexpr std::pair<float quillory::ViewSettings::*, float HeroView::*> kHeroFloats[] = {
    {&quillory::ViewSettings::zValue, &HeroView::zValue},
    {&quillory::ViewSettings::textureScaleX, &HeroView::textureScale},
    {&quillory::ViewSettings::rotationalOffset, &HeroView::rotationalOffset}};
constexpr std::pair<int32_t quillory::ViewSettings::*, int32_t HeroView::*> kHeroIntegers[] = {
    {&quillory::ViewSettings::horizonRow, &HeroView::horizonRow},
    {&quillory::ViewSettings::horizonOffset, &HeroView::horizonOffset}};

// Whether a known, finite value breaks one of the table's limits; an
// integer parameter's value is truncated first.
bool broken(const quillory::Limit& limit, ParameterKind kind, double value) {
    const double v = kind == ParameterKind::Integer ? std::trunc(value) : value;
    switch (limit.test) {
        case quillory::Limit::None: return false;
        case quillory::Limit::AtMost: return v <= limit.bound;
        case quillory::Limit::Below: return v < limit.bound;
        case quillory::Limit::Above: return v > limit.bound;
        case quillory::Limit::Other: return v != limit.bound;
        case quillory::Limit::NoneOf: return std::find(limit.values.begin(), limit.values.end(), v) == limit.values.end();
    }
    return false;
}

// A limit's message with its {named}, {name}, {value}, {whole} and {bound} filled in.
std::string limitMessage(const quillory::Limit& limit, const CommandInfo& command, size_t i, double value) {
    const std::pair<std::string_view, std::string> fields[] = {
        {"{named}", named(command, i)},
        {"{name}", std::string(quillory::parameterAt(command, i)->name)},
        {"{value}", formatNumber(value)},
        {"{whole}", formatNumber(std::trunc(value))},
        {"{bound}", formatNumber(limit.bound)},
    };
    std::string s;
    for (std::string_view rest = limit.message; !rest.empty();) {
        bool filled = false;
        for (const auto& [field, text] : fields)
            if (rest.starts_with(field)) {
                s += text;
                rest.remove_prefix(field.size());
                filled = true;
                break;
            }
        if (!filled) {
            s += rest[0];
            rest.remove_prefix(1);
        }
    }
    return s;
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

// ---- words near ours, by their parts

// A word's parts, views into it: cut at underscores and, with `atCase`,
// where a lower-case letter meets an upper-case one ("usingBackground":
// using, Background). Compared without regard to case. At most kMostParts:
// more than any of our words has.
constexpr size_t kMostParts = 16;
struct Parts {
    std::string_view items[kMostParts];
    size_t count = 0;
    bool tooMany = false;       // more parts than kMostParts: none of our words
    size_t size() const { return count; }
    std::string_view operator[](size_t i) const { return items[i]; }
};

Parts partsOf(std::string_view word, bool atCase) {
    Parts parts;
    size_t start = 0;
    auto cut = [&](size_t end) {
        if (end > start) {
            if (parts.count == kMostParts) parts.tooMany = true;
            else parts.items[parts.count++] = word.substr(start, end - start);
        }
    };
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        const bool upper = c >= 'A' && c <= 'Z';
        if (c == '_') {
            cut(i);
            start = i + 1;
        } else if (atCase && upper && i > 0 && word[i - 1] >= 'a' && word[i - 1] <= 'z') {
            cut(i);
            start = i;
        }
    }
    cut(word.size());
    return parts;
}

// Parts that only join others ("rotate_right_by", "load_map_to_texture"):
// a word that leaves them out still names the command.
bool isJoiningPart(std::string_view part) { return equalLowered(part, "to") || equalLowered(part, "by"); }

enum class PartMatch { None, Shortened, Near, Exact };

// How a written part stands for one of ours: the same; a near miss (an edit
// distance of 1, 2 for long parts); or shortened (its first letter and then
// letters of ours in their order, as "bg" for background, "wrap" for wrapping).
PartMatch matchPart(std::string_view written, std::string_view ours) {
    if (equalLowered(written, ours)) return PartMatch::Exact;
    if (written.size() >= 4 && ours.size() >= 4 &&
        editDistance(written, ours) <= (std::min(written.size(), ours.size()) >= 8 ? 2u : 1u))
        return PartMatch::Near;
    if (written.size() >= 2 && written.size() < ours.size() && lowerChar(written[0]) == lowerChar(ours[0])) {
        size_t at = 0;
        for (const char c : ours)
            if (at < written.size() && lowerChar(written[at]) == lowerChar(c)) ++at;
        if (at == written.size()) return PartMatch::Shortened;
    }
    return PartMatch::None;
}

// The best way the written parts stand for distinct parts of a command.
struct PartsMatch {
    bool found = false;
    size_t droppedContent = 0;   // our parts left out, other than joining parts
    size_t exact = 0;            // written parts that are ours exactly
    size_t keptLetters = 0;      // letters of the written parts that match exactly or nearly
    bool allClose = true;        // every written part exact or a near miss
};

// `used`: a bit for each of our parts already stood for.
void matchParts(const Parts& written, const Parts& ours, size_t at, uint32_t used, PartsMatch current,
                PartsMatch& best) {
    if (at == written.size()) {
        for (size_t j = 0; j < ours.size(); ++j)
            if ((used >> j & 1u) == 0 && !isJoiningPart(ours[j])) ++current.droppedContent;
        current.found = true;
        if (!best.found || current.droppedContent < best.droppedContent ||
            (current.droppedContent == best.droppedContent && current.exact > best.exact))
            best = current;
        return;
    }
    for (size_t j = 0; j < ours.size(); ++j) {
        if ((used >> j & 1u) != 0) continue;
        const PartMatch m = matchPart(written[at], ours[j]);
        if (m == PartMatch::None) continue;
        PartsMatch next = current;
        next.exact += m == PartMatch::Exact;
        next.keptLetters += m == PartMatch::Shortened ? 0 : written[at].size();
        next.allClose = next.allClose && m != PartMatch::Shortened;
        matchParts(written, ours, at + 1, used | 1u << j, next, best);
    }
}

bool isWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

// Our command whose word, underscores aside, runs straight into what reads
// as its first parameter: "init_mode7true", "set_wrapping_false", "rotate_tov5".
const CommandInfo* joinedCommand(std::string_view word) {
    const Squeezed squeezed(word);
    const std::string_view w = squeezed.view();
    for (const CommandInfo& command : quillory::commandTable()) {
        const Squeezed oursSqueezed(command.word);
        const std::string_view ours = oursSqueezed.view();
        if (command.parameters.empty() || w.size() <= ours.size() || !w.starts_with(ours)) continue;
        const std::string_view tail = w.substr(ours.size());
        const ParameterKind kind = command.parameters[0].kind;
        const bool number = kind == ParameterKind::Number || kind == ParameterKind::Integer;
        if (!(tail[0] >= 'a' && tail[0] <= 'z')) return &command;
        if (kind == ParameterKind::Truth)
            for (const char* truth : {"true", "false", "yes", "no", "on", "off"})
                if (tail == truth) return &command;
        if (number && tail.size() >= 2 && tail[0] == 'v' &&
            tail.find_first_not_of("0123456789", 1) == std::string_view::npos)
            return &command;
    }
    return nullptr;
}

struct Checker {
    const Context& context;
    ListState& list;
    std::string_view where;
    std::string_view text;           // the comment; the report shows it (shownText) only with a finding
    std::vector<Finding>& findings;

    // Every text of a finding is made here, so a comment without one makes none.
    void add(bool error, const std::string& message) {
        findings.push_back({error, std::string(where), shownText(text), shownText(message)});
    }

    void word(const LoaderComment& c) {
        // A word that ran into the comment's next line: the loader ends it only at a space.
        const size_t lineBreak = c.word.find_first_of("\r\n");
        if (lineBreak != std::string::npos) {
            const std::string_view head = std::string_view(c.word).substr(0, lineBreak);
            if (quillory::findCommand(head) != nullptr || !closestWord(head).empty() || nearWords(head).sure)
                add(true, "the comment's next line is taken into the command word (the loader ends the word only at "
                          "a space): give @" + std::string(head) + " a comment of its own");
            return;
        }
        // A word that ran into its parameters: "@set_horizon,50" or "@rotate_to90".
        for (const CommandInfo& command : quillory::commandTable()) {
            const std::string_view ours = command.word;
            if (c.word.size() > ours.size() && startsLowered(c.word, ours)) {
                const char next = c.word[ours.size()];
                if (!(next >= 'a' && next <= 'z') && next != '_') {
                    add(true, "the command word runs to the first space, so the loader reads \"" + c.word +
                                  "\": write a space after " + std::string(command.word));
                    return;
                }
            }
        }
        // A word that ran into a parameter that starts with a letter: "@init_mode7true".
        if (const CommandInfo* joined = joinedCommand(c.word)) {
            add(true, "the command word runs to the first space, so the loader reads \"" + c.word +
                          "\": write a space after " + std::string(joined->word));
            return;
        }
        const std::string close = closestWord(c.word);
        if (!close.empty()) return add(true, "unknown word; did you mean " + close + "?");
        const NearWords near = nearWords(c.word);
        std::string list;
        for (size_t i = 0; i < near.words.size(); ++i)
            list += (i == 0 ? "" : i + 1 == near.words.size() ? " or " : ", ") + near.words[i];
        if (near.sure)
            add(true, "unknown word; did you mean " + list + "?");
        else if (!near.words.empty())
            add(false, "unknown word; did you mean " + list + "? (it keeps only some of the parts of " +
                           (near.words.size() == 1 ? "that word" : "those words") +
                           "; leave it if it is another plugin's word)");
    }

    void parameterKind(const CommandInfo& command, size_t i, const LoaderParameter& p) {
        const ParameterKind kind = quillory::parameterAt(command, i)->kind;
        const auto what = [&] {
            return named(command, i) + " " + (p.kind == Kind::Text && !p.actorName ? p.written : "\"" + p.written + "\"");
        };
        if (p.kind == Kind::Number && p.spacesJoined) return;  // reported for the whole comment
        if (kind == ParameterKind::Number || kind == ParameterKind::Integer) {
            if (p.kind == Kind::Token)
                add(true, what() + " is a word where a number is read: it gives no number, and the command reads the "
                                 "number an earlier comment left in its slot");
            else if (p.kind == Kind::Text)
                add(true, what() + " is a text where a number is read: it gives no number, and the command reads the "
                                 "number an earlier comment left in its slot");
            else if (p.unreadTail)
                add(false, what() + " reads as " + formatNumber(p.number) + ": what follows the number is not read");
        } else if (kind == ParameterKind::Truth) {
            const std::optional<bool> truth = truthOf(p);
            if (p.kind != Kind::Number && truth == false && !looksFalse(p.text))
                add(true, what() + " is a text and reads false: a text is true only when it starts with T, t, Y or y; "
                                 "write true or 1");
        } else if (kind == ParameterKind::Text && !quillory::parameterAt(command, i)->choices.empty()) {
            choiceWord(*quillory::parameterAt(command, i), what(), p);
        } else if (kind == ParameterKind::Text) {
            if (p.kind == Kind::Number)
                add(true, what() + " is a number where a text is read: write it in double quotes");
            else if (p.kind == Kind::Token && p.text != p.written)
                add(false, what() + " is a bare word, which the loader reads as \"" + p.text +
                               "\" (lowered, spaces dropped): write it in double quotes");
        }
    }

    // A parameter that takes one of its words (letter case ignored, so a bare
    // word in capitals is one too); a name read from the game is not known.
    void choiceWord(const ParameterInfo& parameter, const std::string& what, const LoaderParameter& p) {
        std::string words, nearest;
        size_t nearestDistance = 3;
        for (size_t i = 0; i < parameter.choices.size(); ++i) {
            const std::string_view choice = parameter.choices[i];
            words += (i == 0 ? "" : i + 1 == parameter.choices.size() ? " or " : ", ") + std::string(choice);
            const size_t d = editDistance(lowered(p.text), choice);
            if (d < nearestDistance) {
                nearest = std::string(choice);
                nearestDistance = d;
            }
        }
        const std::string does =
            parameter.otherChoice.empty() ? std::string("the command does nothing") : std::string(parameter.otherChoice);
        if (p.kind == Kind::Number)
            return add(true, what + " is a number where a word is read: write " + words + "; " + does);
        if (p.actorName || quillory::choiceIndex(parameter, p.text) != std::string_view::npos) return;
        add(true, what + " is none of the words it takes (" + words +
                      (nearest.empty() ? "" : "; did you mean " + nearest + "?") + "): " + does);
    }

    // The parameter whose value parameter i gives, when the word before it
    // names one: a command's word stands for its first parameter, the word
    // and a parameter's name joined by _ for that parameter (glide's
    // set_z_value for set_z_value's HEIGHT, set_horizon_row for set_horizon's ROW).
    static const ParameterInfo* valueMeaning(const CommandInfo& command, const LoaderParameters& ps,
                                             size_t i) {
        if (i == 0 || i > ps.size() || i > command.parameters.size() || command.parameters[i - 1].choices.empty() ||
            ps[i - 1].kind == Kind::Number)
            return nullptr;
        const std::string word = lowered(ps[i - 1].text);
        if (quillory::choiceIndex(command.parameters[i - 1], word) == std::string_view::npos) return nullptr;
        for (const CommandInfo& other : quillory::commandTable()) {
            const std::string ours = lowered(other.word);
            for (size_t k = 0; k < other.parameters.size(); ++k)
                if ((k == 0 && word == ours) || word == ours + "_" + lowered(other.parameters[k].name))
                    return &other.parameters[k];
        }
        return nullptr;
    }

    // A number parameter's value, when it is known before the game runs.
    static std::optional<double> valueOf(const LoaderParameters& ps, size_t i) {
        if (i >= ps.size() || ps[i].kind != Kind::Number || ps[i].variable || ps[i].spacesJoined) return std::nullopt;
        return ps[i].number;
    }

    // Every parameter's limits of the table, then what the map says of the
    // events and tiles the comment names.
    void values(const CommandInfo& command, const LoaderParameters& ps) {
        const size_t n = quillory::parametersTaken(command, ps.size());
        for (size_t i = 0; i < n; ++i)
            if (const auto v = valueOf(ps, i); v && !std::isfinite(*v))
                add(true, named(command, i) + " is not a finite number");
        const bool complete = command.exactCount ? ps.size() == command.parameters.size()
                                                 : ps.size() >= quillory::requiredParameters(command);
        size_t row = SIZE_MAX, offset = SIZE_MAX, column = SIZE_MAX, tileRow = SIZE_MAX;
        bool rowBroken = false;
        for (size_t i = 0; i < n; ++i) {
            const ParameterInfo& p = *quillory::parameterAt(command, i);
            const auto v = valueOf(ps, i);
            // A value that a word before it gives the meaning of is judged as that parameter is.
            const ParameterInfo* meaning = valueMeaning(command, ps, i);
            const ParameterInfo& judged = meaning != nullptr ? *meaning : p;
            for (const quillory::Limit& limit : judged.limits) {
                if (limit.test == quillory::Limit::None || !v || (!limit.infinite && !std::isfinite(*v)) ||
                    (limit.whole && !complete))
                    continue;
                if (broken(limit, judged.kind, *v)) {
                    add(limit.error, limitMessage(limit, command, i, *v));
                    rowBroken = rowBroken || sets(p, &quillory::ViewSettings::horizonRow);
                    break;
                }
            }
            if (sets(p, &quillory::ViewSettings::horizonRow)) row = i;
            if (sets(p, &quillory::ViewSettings::horizonOffset)) offset = i;
            if (p.names == quillory::Names::MapColumn) column = i;
            if (p.names == quillory::Names::MapRow) tileRow = i;
            if (p.names == quillory::Names::MapEvent && complete && v && context.map.known &&
                !context.map.hasEvent(int32_t(std::clamp(*v, -1e9, 1e9))))
                add(true, "map " + std::to_string(context.map.id) + " has no event " + formatNumber(std::trunc(*v)));
        }
        // set_wrapping's AXES with ON false: nothing repeats either way.
        for (size_t i = 0; i < n; ++i) {
            if (!sets(*quillory::parameterAt(command, i), &quillory::ViewSettings::wrapAxes)) continue;
            for (size_t k = 0; k < n; ++k) {
                const ParameterInfo& on = *quillory::parameterAt(command, k);
                if (sets(on, &quillory::ViewSettings::wrapping) && truthOf(ps[k]) == false)
                    add(false, named(command, i) + " is not used while " + std::string(on.name) +
                                   " is false: the map repeats neither way");
            }
        }
        // The fog's BEGIN at or past FULL (while it is on): no fade, a step at FULL.
        size_t fogOn = SIZE_MAX, fogBegin = SIZE_MAX, fogFull = SIZE_MAX;
        for (size_t i = 0; i < n; ++i) {
            const ParameterInfo& p = *quillory::parameterAt(command, i);
            if (sets(p, &quillory::ViewSettings::fogOn)) fogOn = i;
            if (sets(p, &quillory::ViewSettings::fogBegin)) fogBegin = i;
            if (sets(p, &quillory::ViewSettings::fogFull)) fogFull = i;
        }
        if (fogBegin != SIZE_MAX && fogFull != SIZE_MAX && (fogOn == SIZE_MAX || truthOf(ps[fogOn]) != false)) {
            const auto b = valueOf(ps, fogBegin), f = valueOf(ps, fogFull);
            if (b && f && std::isfinite(*b) && std::isfinite(*f) && quillory::toFloat32(*b) >= quillory::toFloat32(*f))
                add(false, named(command, fogBegin) + " " + formatNumber(*b) + " is at or past " +
                               std::string(quillory::parameterAt(command, fogFull)->name) + " " + formatNumber(*f) +
                               ": no fog before it, all fog from it (a step, no fade); give BEGIN below FULL to fade");
        }
        // The horizon's row and offset together: the perspective divisor of the first rows.
        if (row != SIZE_MAX && offset != SIZE_MAX && !rowBroken) {
            const auto r = valueOf(ps, row), o = valueOf(ps, offset);
            if (r && std::isfinite(*r) && o && std::isfinite(*o) && std::trunc(*r) + std::trunc(*o) <= 0)
                add(true, "ROW + OFFSET is " + formatNumber(std::trunc(*r) + std::trunc(*o)) +
                              ": the top floor rows fall at or behind the eye; keep ROW + OFFSET above 0");
        }
        const auto c = valueOf(ps, column), t = valueOf(ps, tileRow);
        if (complete && c && t && context.map.known) {
            const double x = std::trunc(*c), y = std::trunc(*t);
            if (x < 0 || y < 0 || x >= context.map.width || y >= context.map.height)
                add(true, "tile " + formatNumber(x) + ", " + formatNumber(y) + " is outside the map (" +
                              std::to_string(context.map.width) + " x " + std::to_string(context.map.height) +
                              " tiles: columns 0 to " + std::to_string(context.map.width - 1) + ", rows 0 to " +
                              std::to_string(context.map.height - 1) + "); the command does nothing");
        }
    }

    void files(const CommandInfo& command, const LoaderParameters& ps) {
        if (!context.files) return;
        size_t at = SIZE_MAX;
        for (size_t i = 0; i < command.parameters.size() && at == SIZE_MAX; ++i)
            if (command.parameters[i].names == quillory::Names::GameFile) at = i;
        if (at >= ps.size() || ps[at].kind == Kind::Number || ps[at].actorName || ps[at].text.empty()) return;
        const std::string& name = ps[at].text;
        if (context.files->found(name)) return sheetCells(command, ps, name);
        const std::string rtp = rtpFolderOf(name);
        const std::string shown = "\"" + context.files->shown(name) + "\"";
        const std::string searched = context.files->searched();
        if (rtp.empty())
            add(true, shown + " is not in " + searched + " (as written, or with .png, .bmp or .xyz)");
        else
            add(false, shown + " is not in the game folder: it loads only if it is a file of the RTP's " + rtp +
                           " folder and the player has the RTP installed (searched " + searched + "; " +
                           context.files->rtpHint() + ")");
    }

    // A rotating sheet draws cell k from x = k * WIDTH, WIDTH wide and as
    // high as the image; the plugin skips a cell that runs past the image.
    void sheetCells(const CommandInfo& command, const LoaderParameters& ps, const std::string& name) {
        // add_sprite's sheet is judged only when the comment gives all it
        // reads; change_hero_sprite's ROWS is optional, 1 when left out, and
        // its one row is a rotating sheet whatever CELLS is.
        const size_t rowsAt = quillory::parameterIndex(command, "ROWS");
        const bool hero = command.parameters[rowsAt].optional;
        const auto width = valueOf(ps, quillory::parameterIndex(command, "WIDTH"));
        const auto cells = valueOf(ps, quillory::parameterIndex(command, "CELLS"));
        if (!width || !cells || (!hero && ps.size() < quillory::requiredParameters(command))) return;
        const auto rows = rowsAt < ps.size() ? valueOf(ps, rowsAt) : std::optional<double>(1.0);
        if (!rows) return;
        const int32_t rowCount = quillory::toInt32(*rows);
        if (rowCount == 4 || rowCount == 8) return walkingCells(command, ps, name, rowCount);
        if (rowCount != 1 || (!hero && quillory::toInt32(*cells) == 1)) return;  // no sheet
        // The sprite keeps both as 16-bit numbers: only the sizes that keep their value are judged.
        const int64_t w = quillory::toInt32(*width), n = quillory::toInt32(*cells);
        if (w < 1 || w > 0x7FFF || n < 1 || n > 0x7FFF) return;
        const auto size = context.files->size(name);
        if (!size || size->first < 1) return;
        const int64_t inside = std::min(n, size->first / w);
        if (inside == n) return;
        const std::string sheet = std::to_string(n) + " x " + std::to_string(w) + " pixels; \"" + name + "\" is " +
                                  std::to_string(size->first) + " pixels wide";
        if (inside == 0)
            add(false, "no cell lies inside the image (" + sheet + "): the plugin skips such a cell, so the sprite is "
                       "never drawn");
        else
            add(false, (inside + 1 == n ? "cell " + std::to_string(n) + " of " + std::to_string(n) + " lies"
                                        : "cells " + std::to_string(inside + 1) + " to " + std::to_string(n) + " of " +
                                              std::to_string(n) + " lie") +
                           " past the image (" + sheet + "): the plugin skips such a cell, so the sprite vanishes at "
                           "those angles");
    }

    // A walking sheet draws cell k of row r from (k * WIDTH, r * HEIGHT),
    // WIDTH x HEIGHT; the plugin skips a cell that runs past the image.
    void walkingCells(const CommandInfo& command, const LoaderParameters& ps, const std::string& name,
                      int32_t rowCount) {
        const auto width = valueOf(ps, quillory::parameterIndex(command, "WIDTH"));
        const auto height = valueOf(ps, quillory::parameterIndex(command, "HEIGHT"));
        const auto cells = valueOf(ps, quillory::parameterIndex(command, "CELLS"));
        if (!width || !height || !cells) return;
        // Kept as 16-bit numbers: only the sizes that keep their value are judged.
        const int64_t w = quillory::toInt32(*width), h = quillory::toInt32(*height), n = quillory::toInt32(*cells);
        if (w < 1 || w > 0x7FFF || h < 1 || h > 0x7FFF || n < 1 || n > 0x7FFF) return;
        const auto size = context.files->size(name);
        if (!size) return;
        // Cells past the fourth are never shown: the animation step counts 0 to 3.
        const int64_t shown = std::min<int64_t>(n, n == 3 ? 3 : 4);
        if (shown * w <= size->first && rowCount * h <= size->second) return;
        add(false, "the walking sheet (" + std::to_string(rowCount) + " rows of " + std::to_string(n) + " cells, " +
                       std::to_string(w) + " x " + std::to_string(h) + " pixels each) needs " +
                       std::to_string(shown * w) + " x " + std::to_string(rowCount * h) + " pixels; \"" + name +
                       "\" is " + std::to_string(size->first) + " x " + std::to_string(size->second) +
                       ": the plugin skips a cell that runs past the image, so the sprite vanishes at some facings "
                       "or steps");
    }

    // Where the hero lands on the screen with the settings this comment
    // leaves, by the sprite projection: the eye stands the rotational offset
    // behind the hero, so the hero is that far ahead whatever the angle.
    void placeHero(const CommandInfo& command, const LoaderParameters& ps) {
        HeroView& v = list.view;
        if (command.word == "change_hero_sprite") {
            const auto height = valueOf(ps, quillory::parameterIndex(command, "HEIGHT"));
            if (height) v.heroHeight = int32_t(uint16_t(quillory::toInt32(*height)));
            return;
        }
        // The settings of the hero's place this command sets, each once all of them are known.
        HeroView placed = v;
        bool places = false;
        if (command.word == "set_camera") {
            // Written as the settings its formulas give.
            const auto pitch = valueOf(ps, 0), fov = valueOf(ps, 1), z = valueOf(ps, 2);
            if (!pitch || !fov || !z) return;
            const std::optional<quillory::CameraSettings> camera = quillory::cameraSettings(*pitch, *fov, *z);
            if (!camera) return;
            placed.zValue = camera->zValue;
            placed.textureScale = camera->textureScale;
            placed.horizonRow = camera->horizonRow;
            placed.horizonOffset = camera->horizonOffset;
            places = true;
        }
        for (size_t i = 0; i < command.parameters.size(); ++i) {
            const auto value = valueOf(ps, i);
            for (const auto& [field, kept] : kHeroFloats)
                if (sets(command.parameters[i], field)) {
                    if (!value) return;
                    placed.*kept = quillory::toFloat32(*value);
                    places = true;
                }
            for (const auto& [field, kept] : kHeroIntegers)
                if (sets(command.parameters[i], field)) {
                    if (!value) return;
                    placed.*kept = quillory::toInt32(*value);
                    places = true;
                }
        }
        if (!places) return;
        v = placed;
        const HeroPlace place = lint::heroPlace(v);
        const int64_t foot = place.footRow, height = place.height;
        const auto settings = [&] {
            return " (z " + formatNumber(v.zValue) + ", scale " + formatNumber(v.textureScale) + ", horizon " +
                   std::to_string(v.horizonRow) + ", " + std::to_string(v.horizonOffset) + ", rotational offset " +
                   formatNumber(v.rotationalOffset) + ")";
        };
        const auto feet = [&] { return "its feet fall on screen row " + std::to_string(foot); };
        // Not drawn with its feet above the last row drawn: above the floor (or no row at all).
        if (!place.drawn && foot < kScreenHeight)
            add(false, "the hero is not drawn: " + feet() + ", not below the floor's first row " +
                           std::to_string(v.horizonRow) + settings());
        else if (!place.drawn || foot - height >= kScreenHeight)
            add(false, "the hero is below the screen: " + feet() + " and it is " + std::to_string(height) +
                           " rows tall (rows 0 to " + std::to_string(kScreenHeight - 1) + " are seen)" + settings());
        else if (foot - height < v.horizonRow)
            add(false, "the hero stands on the horizon: " + feet() + ", " + std::to_string(foot - v.horizonRow) +
                           " rows below the floor's first row " + std::to_string(v.horizonRow) + ", and it is " +
                           std::to_string(height) + " rows tall" + settings());
    }

    // What the command needs of the built map, against what this list has built.
    void order(const CommandInfo& command, const LoaderParameters& ps) {
        const auto w = [&] { return std::string(command.word); };
        if (command.map == quillory::MapNeed::Builds) {
            list.mapLoaded = true;
            return;
        }
        if (!list.checkOrder || list.mapLoaded) return;
        if (command.map == quillory::MapNeed::ShowsBuilt && !ps.empty() && truthOf(ps[0]) == true)
            add(false, w() + " true before load_map_to_texture on this map: nothing is drawn until the map is "
                           "painted; run load_map_to_texture first");
        else if (command.map == quillory::MapNeed::Built)
            add(false, w() + " before load_map_to_texture on this map does nothing; run it after");
    }

    void run(std::string_view text) {
        readAsLoader(text, list.read);
        const LoaderComment& c = list.read;
        if (!c.isCommand) return;
        const CommandInfo* command = quillory::findCommand(c.word);
        if (command == nullptr) return word(c);
        const LoaderParameters& ps = c.parameters;
        const bool spaces = std::any_of(ps.begin(), ps.end(), [](const LoaderParameter& p) {
            return p.kind == Kind::Number && p.spacesJoined;
        });
        const size_t typed = quillory::parametersTaken(*command, ps.size());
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
            } else if (ps.size() > quillory::parametersTaken(*command, ps.size())) {
                add(false, std::to_string(ps.size()) + " parameters given; " + std::string(command->word) +
                               " reads " + std::to_string(command->parameters.size()) + " (" + usage(*command) + ")");
            }
        }
        const size_t before = findings.size();
        values(*command, ps);
        files(*command, ps);
        // Where this comment already leaves the view unusable, that is the finding.
        if (std::none_of(findings.begin() + std::ptrdiff_t(before), findings.end(),
                         [](const Finding& f) { return f.error; }))
            placeHero(*command, ps);
        order(*command, ps);
    }
};

}  // namespace

std::string closestWord(std::string_view word) {
    if (word.empty()) return {};
    const CommandInfo* best = nullptr;
    size_t bestDistance = SIZE_MAX;
    for (const CommandInfo& command : quillory::commandTable()) {
        const size_t d = sameWithoutUnderscores(word, command.word) ? 0 : editDistance(word, command.word);
        const size_t allowed = command.word.size() >= 8 ? 2 : 1;
        if (d <= allowed && d < bestDistance) {
            best = &command;
            bestDistance = d;
        }
    }
    return best != nullptr ? std::string(best->word) : std::string();
}

HeroPlace heroPlace(const HeroView& v) {
    // The plugin's projection of the hero at the camera focus, its offsets 0,
    // at the angle at load (it stands there at every angle).
    quillory::ViewSettings settings;
    settings.zValue = v.zValue;
    settings.textureScaleX = settings.textureScaleY = v.textureScale;
    settings.horizonRow = v.horizonRow;
    settings.horizonOffset = v.horizonOffset;
    settings.rotationalOffset = v.rotationalOffset;
    const quillory::SineCosine sc = quillory::frameSineCosine(settings.angle);
    const double r = double(settings.rotationalOffset);
    const quillory::SpriteProjection s = quillory::projectSprite(double(sc.cosine) * r, double(sc.sine) * r, 24,
                                                                 v.heroHeight, sc.sine, sc.cosine, settings);
    return {s.footRow, s.drawHeight, s.visible};
}

NearWords nearWords(std::string_view word) {
    NearWords near;
    if (word.empty() || !std::all_of(word.begin(), word.end(), [](char c) { return isWordCharacter(lowerChar(c)); }) ||
        quillory::findCommand(word) != nullptr)
        return near;
    const Parts written = partsOf(word, false);
    // One part alone ("rotate", "zoom") is many plugins' word: only near misses of a whole word name ours.
    if (written.size() < 2 || written.tooMany) return near;
    std::vector<std::pair<double, std::string>> sure, unsure;
    for (const CommandInfo& command : quillory::commandTable()) {
        const Parts ours = partsOf(command.word, true);
        if (written.size() > ours.size()) continue;
        PartsMatch best;
        matchParts(written, ours, 0, 0, {}, best);
        if (!best.found || best.exact == 0) continue;
        size_t letters = 0;
        for (size_t j = 0; j < ours.size(); ++j) letters += ours[j].size();
        const double kept = double(best.keptLetters) / double(letters);
        // Every part of ours there (joining parts aside), in any order, some
        // shortened: our word. Parts of ours left out: ours only as a guess,
        // when the rest is written out and holds at least half of its letters.
        if (best.droppedContent == 0)
            sure.emplace_back(-kept, std::string(command.word));
        else if (best.allClose && kept >= 0.5)
            unsure.emplace_back(-kept, std::string(command.word));
    }
    auto& chosen = sure.empty() ? unsure : sure;
    std::stable_sort(chosen.begin(), chosen.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [score, name] : chosen) near.words.push_back(name);
    near.sure = !sure.empty();
    return near;
}

void checkComment(std::string_view text, const Context& context, ListState& list, std::string_view where,
                  std::vector<Finding>& findings) {
    Checker checker{context, list, where, text, findings};
    checker.run(text);
}

bool checkSentLines(const std::vector<std::string>& lines, const std::string& option, const Context& context,
                    std::vector<std::string>& warnings, std::string& error) {
    std::vector<Finding> findings;
    ListState list;
    list.checkOrder = false;  // sent after load_map_to_texture
    for (size_t i = 0; i < lines.size(); ++i)
        checkComment(lines[i], context, list, option + " " + std::to_string(i + 1), findings);
    std::string errors;
    for (const Finding& f : findings) {
        if (f.error)
            errors += (errors.empty() ? "" : "\n") + formatFinding(f);
        else
            warnings.push_back(formatFinding(f));
    }
    if (errors.empty()) return true;
    error = errors + "\n(the game would not run these lines as written; `quillory-preview commands` lists the words)";
    return false;
}

std::string formatFinding(const Finding& f) {
    // A finding of a file rather than a comment (a map's chipset, say) names no comment.
    return f.where + ": " + (f.comment.empty() ? "" : f.comment + ": ") + (f.error ? "" : "warning: ") + f.message;
}

}  // namespace lint
