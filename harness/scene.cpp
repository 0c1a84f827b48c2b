// The scene file: one statement per line, "#" starts a comment line, blank
// lines are ignored, "repeat N" ... "end" repeats a block. An "@" line is an
// event-script comment, read by the stand-in host's comment parser as the
// game reads it; each ":" line right below it is a further line of the same
// comment. The whole file is read and checked before anything runs.
#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include "standin/encoding.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace harness {

namespace {

// A line of nothing but blanks gives an empty string, so callers must test for that before looking
// at the first character.
std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

}  // namespace

// Sorts the lines into statements, comments and stray ":" lines. Numbers count from 1 and are
// those of the file, and a comment of several lines carries the number of its "@" line.
std::vector<SceneLine> splitSceneLines(const std::string& text) {
    std::vector<std::string> lines;
    // A UTF-8 byte order mark would otherwise become part of the first word, which would then
    // match no statement.
    std::istringstream in(text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }
    // A comment line as written, without its indentation: its spaces matter to the game.
    auto commentText = [&](size_t i) {
        // On a blank line find_first_not_of gives npos, and substr would throw on it; the min
        // turns that into an empty text.
        return lines[i].substr(std::min(lines[i].find_first_not_of(" \t"), lines[i].size()));
    };
    std::vector<SceneLine> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int number = int(i + 1);
        std::string t = trim(lines[i]);
        if (t.empty() || t[0] == '#') continue;
        if (t[0] == ':') {
            // A ":" line gets here only when no comment stands right above it, since the loop
            // below takes in the others. A blank or \"#\" line in between is enough to cut it off.
            // It is kept so that parseSceneText can report it with its line.
            out.push_back({SceneLine::Kind::StrayContinuation, number, std::move(t)});
        } else if (t[0] == '@') {
            SceneLine comment{SceneLine::Kind::Comment, number, commentText(i)};
            // Further lines of the comment: ":" and one optional space, then the line as written.
            while (i + 1 < lines.size() && trim(lines[i + 1]).rfind(':', 0) == 0) {
                // Moving i on here consumes the line, so the outer loop does not meet it again as
                // a stray one.
                std::string more = commentText(++i).substr(1);
                if (!more.empty() && more[0] == ' ') more.erase(0, 1);
                // \"@a\" followed by \": b\" becomes one text with a single line break between a
                // and b. Each further line adds exactly one \\n, and both the warning lines and
                // the script position are counted from those.
                comment.text += "\r\n" + more;
            }
            out.push_back(std::move(comment));
        } else {
            out.push_back({SceneLine::Kind::Statement, number, std::move(t)});
        }
    }
    return out;
}

// Splits at spaces and tabs. A quote opens a quoted word only at the start of a word, and such a
// word may hold spaces or be empty. Words are appended, so the caller passes an empty list; after
// a failure it may hold the words read so far.
bool splitSceneWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i >= line.size()) break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == '"') {
                    // Two quotes in a row stand for one inside a quoted word, so \"a \"\"b\"\"\"
                    // is read as a \"b\".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        word += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                word += line[i++];
            }
            if (!closed) return error = "a quoted text is not closed", false;
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

// Reads decimal, or hexadecimal after 0x, and demands that the whole text is used: \"0x1F\" gives
// 31, while \"12a\" and \"+5\" fail. The value may have been changed even when the result is
// false, as with a number out of range.
bool wholeNumber(const std::string& text, int64_t& value, int64_t low, int64_t high) {
    int base = 10;
    std::string_view t = text;
    // A bare \"0x\" is too short for the prefix, stays decimal and fails at the x.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        base = 16;
        t.remove_prefix(2);
    }
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, base);
    return ec == std::errc() && end == t.data() + t.size() && value >= low && value <= high;
}

namespace {

constexpr int64_t kMaxRepeat = 1000000;
// Limits the whole run, because nested repeats multiply: two of them at kMaxRepeat would ask for
// 10^12 passes, though each is allowed by itself.
constexpr int64_t kMaxStatementsRun = 20000000;

struct Form {
    const char* word;
    size_t minArgs, maxArgs;
    const char* usage;
};

// A word without a row here is refused as unknown before anything else looks at it. A new
// statement therefore needs a row, its ranges in checkNumbers and a branch in Runner::step. \"@\"
// and \"end\" have no row because they are dealt with earlier.
constexpr Form kForms[] = {
    {"game", 1, 1, "game PATH"},
    {"map", 1, 1, "map ID"},
    {"map_size", 2, 2, "map_size W H"},
    {"chipset", 1, 1, "chipset NAME"},
    {"hero", 2, 5, "hero X Y [DIR [CHARSET [INDEX]]]"},
    {"event", 3, 7, "event ID X Y [DIR [CHARSET [INDEX [STEP]]]]"},
    {"scroll", 2, 2, "scroll X Y"},
    {"switches", 1, 1, "switches N"},
    {"variable", 2, 2, "variable ID VALUE"},
    {"draw", 0, 1, "draw [PICTURE]"},
    {"backdrop", 1, 1, "backdrop RGB565"},
    {"scene", 1, 1, "scene map|menu|battle|none|N"},
    {"brightness", 1, 1, "brightness N"},
    {"new_game", 0, 0, "new_game"},
    {"load_game", 0, 0, "load_game"},
    {"event_command", 1, 1, "event_command CODE"},
    {"repeat", 1, 1, "repeat N"},
    {"script", 2, 3, "script EVENT PAGE [LINE]"},
};

// The runtime's scene numbers by name; "none": no system record yet.
constexpr std::pair<const char*, int32_t> kSceneNames[] = {
    {"map", kMapScene}, {"menu", 1}, {"battle", 2}, {"none", kNoScene}};

// The scene a "scene" statement names, or nullopt.
std::optional<int32_t> sceneNumber(const std::string& text) {
    for (const auto& [name, number] : kSceneNames)
        if (text == name) return number;
    int64_t v = 0;
    if (wholeNumber(text, v, 0, 255)) return int32_t(v);
    return std::nullopt;
}

// Which arguments are numbers, and their ranges; the rest are names.
bool checkNumbers(const Statement& s, std::string& error) {
    // A missing argument passes, which lets the optional ones be listed without a test of their
    // own. Too few arguments have already been refused through the form's minArgs.
    auto number = [&](size_t i, int64_t low, int64_t high, const char* what) {
        int64_t v = 0;
        if (i < s.args.size() && !wholeNumber(s.args[i], v, low, high)) {
            error = std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high) + ", not \"" + s.args[i] + "\"";
            return false;
        }
        return true;
    };
    constexpr int64_t kCoord = 1000000;
    const std::string& w = s.word;
    if (w == "map") return number(0, 0, 99999, "the map id");
    if (w == "map_size") return number(0, 0, 100000, "W") && number(1, 0, 100000, "H");
    if (w == "hero")
        return number(0, -kCoord, kCoord, "X") && number(1, -kCoord, kCoord, "Y") && number(2, 0, 3, "DIR") &&
               number(4, -1000, 1000, "INDEX");
    if (w == "event")
        return number(0, 1, 99999, "the event id") && number(1, -kCoord, kCoord, "X") &&
               number(2, -kCoord, kCoord, "Y") && number(3, 0, 3, "DIR") && number(5, -1000, 1000, "INDEX") &&
               number(6, -1000, 1000, "STEP");
    if (w == "scroll") return number(0, -kCoord, kCoord, "X") && number(1, -kCoord, kCoord, "Y");
    if (w == "switches") return number(0, 0, 100000, "N");
    if (w == "variable") return number(0, 1, INT32_MAX, "the variable id") && number(1, INT32_MIN, INT32_MAX, "VALUE");
    if (w == "draw") return number(0, -1000000, 1000000, "PICTURE");
    if (w == "backdrop") return number(0, 0, 65535, "the colour");
    if (w == "brightness") return number(0, 0, 200, "the brightness");
    if (w == "scene" && !sceneNumber(s.args[0]))
        return error = "the scene must be map, menu, battle, none or a whole number from 0 to 255, not \"" +
                       s.args[0] + "\"",
               false;
    if (w == "event_command") return number(0, INT32_MIN, INT32_MAX, "CODE");
    if (w == "repeat") return number(0, 0, kMaxRepeat, "N");
    if (w == "script")
        return number(0, -99999, 99999, "the event id") && number(1, 0, 99999, "the page") &&
               number(2, 1, 99999, "the line");
    // Reached by the words that take only names or nothing, such as chipset and new_game, and by a
    // scene that sceneNumber accepted.
    return true;
}


// Checks statements one at a time in file order and remembers the game folder across them. The
// folder starts as the scene file's own and changes with each \"game\" line, so a \"map\" line is
// checked against the folder named last above it.
struct Parser {
    std::filesystem::path file;
    std::filesystem::path gameFolder;
    std::string error;
    std::vector<std::pair<int, std::string>> warnings;  // of map statements, by line

    std::string where(int line) const { return standin::textOf(file) + ":" + std::to_string(line) + ": "; }

    // The line must not be blank, because words[0] is read without a test; splitSceneLines has
    // dropped blank lines. On failure, error already holds the file and line.
    bool statement(const std::string& raw, int line, Statement& s) {
        const std::string text = trim(raw);
        s.line = line;
        std::vector<std::string> words;
        if (!splitSceneWords(text, words, error)) return error = where(line) + error, false;
        s.word = words[0];
        s.args.assign(words.begin() + 1, words.end());
        // Its arguments and its matching repeat are checked by parseSceneText, which knows the
        // open blocks.
        if (s.word == "end") return true;
        const Form* form = nullptr;
        for (const Form& f : kForms)
            if (s.word == f.word) form = &f;
        if (form == nullptr) return error = where(line) + "unknown statement \"" + s.word + "\"", false;
        if (s.args.size() < form->minArgs || s.args.size() > form->maxArgs)
            return error = where(line) + "expected " + form->usage, false;
        if (!checkNumbers(s, error)) return error = where(line) + error, false;
        // The count is stored as a number once, so that running and frame counting need not read
        // the text again.
        if (s.word == "repeat") s.count = intArg(s, 0, 0);
        if (s.word == "game") {
            // The path is joined to the scene file's folder, not the working directory.
            // Runner::step joins it the same way, so the run uses the folder checked here.
            gameFolder = standin::pathOf(standin::joinPath(standin::textOf(file.parent_path()), s.args[0]));
            std::error_code ec;
            if (!std::filesystem::is_directory(gameFolder, ec))
                return error = where(line) + "no game folder at " + standin::textOf(gameFolder), false;
        }
        if (s.word == "map") {
            std::string why;
            const int32_t id = int32_t(intArg(s, 0, 0));
            const std::optional<GameMap> map = readGameMap(gameFolder, id, why);
            // readGameMap has three outcomes here: a map, no map with a reason, which is a
            // mistake, and no map without a reason, which means there is no file.
            if (!why.empty()) return error = where(line) + "cannot read the map: " + why, false;
            // A map without a file is played as the game plays it (the run warns,
            // naming the maps there are): scenes use it to try the plugin without one.
            std::string warning;
            if (map && !checkChipset(gameFolder, *map, why, &warning)) return error = where(line) + why, false;
            if (!warning.empty()) warnings.emplace_back(line, where(line) + warning);
        }
        return true;
    }
};

}  // namespace

// A missing argument gives the fallback. The full 64-bit range is accepted because checkNumbers
// has already held the argument to its own limits when the scene was parsed.
int64_t intArg(const Statement& s, size_t i, int64_t fallback) {
    int64_t v = fallback;
    if (i < s.args.size()) wholeNumber(s.args[i], v, INT64_MIN, INT64_MAX);
    return v;
}

std::string describeSurprise(const standin::CommentSurprise& surprise) {
    // Line breaks inside the comment are shown as the game has them.
    auto shown = [](const std::string& t) {
        std::string out;
        for (const char c : t) {
            if (c == '\r') out += "\\r";
            else if (c == '\n') out += "\\n";
            else out += c;
        }
        return out;
    };
    if (surprise.kind == standin::CommentSurprise::Kind::numberTookSpaces)
        return "warning: \"" + shown(surprise.written) + "\" is read as one number, " + surprise.reads +
               " (only commas separate parameters); write \"" + shown(surprise.works) + "\"";
    return "warning: the command word takes in the comment's next line (the game reads \"" + shown(surprise.reads) +
           "\"); write \"" + surprise.works + "\" as a comment of its own, or end its line with a space";
}

// Reads on after a mistake so that one pass reports them all, joined by line breaks in error. When
// it returns false, the scene still holds the statements that were accepted, so it must not be
// run.
bool parseSceneText(const std::string& text, const std::filesystem::path& file, Scene& scene, std::string& error) {
    Parser parser{file, file.parent_path(), {}, {}};
    scene.file = file;
    scene.statements.clear();
    scene.warnings.clear();
    scene.warningComments.clear();
    // A stack of open blocks: the statements of the scene, then of each open repeat.
    std::vector<std::vector<Statement>*> open = {&scene.statements};
    // Holds the line of each open repeat and moves in step with the stack above, which has one
    // entry more for the scene itself.
    std::vector<int> repeatLines;
    // Every mistake is reported, each with its line; the statement is then left out.
    std::vector<std::string> errors;
    for (SceneLine& line : splitSceneLines(text)) {
        const int number = line.line;
        if (line.kind == SceneLine::Kind::StrayContinuation) {
            errors.push_back(parser.where(number) + "a \":\" line continues the comment line just above it");
            continue;
        }
        Statement s;
        if (line.kind == SceneLine::Kind::Comment) {
            s.word = "@";
            s.line = number;
            s.comment = std::move(line.text);
            for (const standin::CommentSurprise& surprise : standin::commentSurprises(s.comment)) {
                const auto before = s.comment.begin() + std::ptrdiff_t(surprise.at);
                const int at = s.line + int(std::count(s.comment.begin(), before, '\n'));
                scene.warnings.push_back(parser.where(at) + describeSurprise(surprise));
                // Runs parallel to scene.warnings, one entry for each. It holds the comment's
                // first line, which may differ from the line named in the warning.
                scene.warningComments.push_back(s.line);
            }
        } else if (!parser.statement(line.text, number, s)) {
            errors.push_back(parser.error);
            // If a repeat with a bad count were dropped here, its end would be reported as a
            // second mistake that is not there.
            if (s.word != "repeat" && s.word != "end") continue;
            s.args.clear();  // a repeat or end with a mistake still opens or closes its block
        }
        if (s.word == "end") {
            if (!s.args.empty()) {
                errors.push_back(parser.where(number) + "expected end");
            } else if (open.size() == 1) {
                // One entry left means that only the scene's own list is open, and that one must
                // never be popped.
                errors.push_back(parser.where(number) + "end without repeat");
            } else {
                open.pop_back();
                repeatLines.pop_back();
            }
            continue;
        }
        open.back()->push_back(std::move(s));
        if (open.back()->back().word == "repeat") {
            // The pointer into the list above stays good because nothing is added to that list
            // while the body is open. Adding to it could move its statements and leave this
            // pointer dangling.
            open.push_back(&open.back()->back().body);
            repeatLines.push_back(number);
        }
    }
    // Goes from the innermost open repeat outwards.
    for (size_t i = repeatLines.size(); i > 0; --i) errors.push_back(parser.where(repeatLines[i - 1]) + "repeat without end");
    for (auto& [line, warning] : parser.warnings) {
        // Map warnings are added after all comment warnings, so the list as a whole is not in line
        // order.
        scene.warnings.push_back(std::move(warning));
        scene.warningComments.push_back(line);
    }
    if (errors.empty()) return true;
    error.clear();
    for (const std::string& e : errors) error += (error.empty() ? "" : "\n") + e;
    return false;
}

bool parseScene(const std::filesystem::path& file, Scene& scene, std::string& error) {
    std::ifstream in(file);
    if (!in) return error = standin::textOf(file) + ": cannot open the scene file", false;
    std::stringstream text;
    text << in.rdbuf();
    return parseSceneText(text.str(), file, scene, error);
}

namespace {

// Holds references only, so the plugin table, scene, result and sinks must outlive it. Control
// goes from run to step for each statement, and back into run for the body of a repeat.
struct Runner {
    Runner(const Plugin& p, const Scene& s, RunResult& r, const RunSinks& k) : plugin(p), scene(s), result(r), sinks(k) {}

    const Plugin& plugin;
    const Scene& scene;
    RunResult& result;
    const RunSinks& sinks;
    size_t framesDrawn = 0;
    std::string error;
    // Stays true until the first scroll statement and is handed to drawFrame as its centreScroll.
    bool autoScroll = true;
    uint16_t backdrop = 0;
    size_t messagesSeen = 0;
    int64_t statementsRun = 0;
    GameMap map;
    // Where the next comment stands, as the loader names it: the event (below
    // 0 a common event), its page and the line's index from 0.
    int32_t scriptEvent = 1, scriptPage = 1, scriptLine = 0;

    std::string where(int line) const { return standin::textOf(scene.file) + ":" + std::to_string(line) + ": "; }

    // With a sink the line goes there and result.trace stays empty.
    void trace(std::string line) {
        if (sinks.trace)
            sinks.trace(line);
        else
            result.trace.push_back(std::move(line));
    }

    // Traces only the messages added since the last call. run calls it after each statement, so a
    // message follows the draw lines of the statement that caused it.
    void collectMessages() {
        const auto& messages = standin::state().messages;
        for (; messagesSeen < messages.size(); ++messagesSeen)
            trace(traceMessage(messages[messagesSeen].caption, messages[messagesSeen].text));
    }

    // Takes a copy, so that later painting cannot change the result; a later snapshot replaces an
    // earlier one. Without a mapTexture entry or a painted image, the result is left as it was.
    void snapshotTexture() {
        if (plugin.mapTexture == nullptr) return;
        const HostImage* t = host::image(plugin.mapTexture());
        if (t == nullptr || t->pixels == nullptr) return;
        standin::IndexedPng png;
        png.width = t->width;
        png.height = t->height;
        // The sizes are widened before they are multiplied, so the product is not worked out in
        // int.
        png.pixels.assign(t->pixels, t->pixels + size_t(t->width) * size_t(t->height));
        std::copy(t->palette, t->palette + 256, png.palette.begin());
        result.texture = std::move(png);
    }

    bool draw(int32_t picture) {
        Frame frame = drawFrame(plugin, picture, backdrop, autoScroll);
        // Frames are numbered from 1 in the trace and for the sink.
        const size_t number = ++framesDrawn;
        // A source size of -1 is traced as the size drawn, the image's: the game runtime is given that.
        for (const standin::DrawCall& d : standin::state().draws) {
            // Looked up for the -1 case: a source width of -1 on an image 320 wide is traced as
            // 320. If the image is not found, the -1 stays.
            const HostImage* drawn = host::image(ImageHandle{d.image});
            trace(traceDraw(number, d.dstX, d.dstY, d.dstWidth, d.dstHeight, d.srcX, d.srcY,
                            d.srcWidth == -1 && drawn ? drawn->width : d.srcWidth,
                            d.srcHeight == -1 && drawn ? drawn->height : d.srcHeight, d.imageName));
        }
        // Without a sink the frames pile up in memory until the run ends; with one, each is handed
        // over at once.
        if (!sinks.frame) {
            result.frames.push_back(std::move(frame));
            return true;
        }
        std::string why;
        // A sink that returns false ends the whole run, with its reason as the error.
        if (!sinks.frame(number, std::move(frame), why)) return error = why, false;
        return true;
    }

    bool run(const std::vector<Statement>& statements) {
        for (const Statement& s : statements) {
            // Counts each pass through a body as well as the repeat itself: a repeat of 3 around
            // two statements adds 1 + 6 = 7.
            if (++statementsRun > kMaxStatementsRun) return error = where(s.line) + "the scene runs too long", false;
            // Asked before each statement, inside repeats too, so a long loop can be interrupted.
            if (sinks.stop && sinks.stop()) return error = "interrupted", false;
            if (!step(s)) return false;
            collectMessages();
        }
        return true;
    }

    // Arguments are not checked again, since parsing has refused wrong counts and ranges. A scene
    // built in another way has to keep to the same limits.
    bool step(const Statement& s) {
        const std::string& w = s.word;
        auto arg = [&](size_t i, int64_t fallback) { return int32_t(intArg(s, i, fallback)); };
        if (w == "@") {
            const ParsedComment& parsed = standin::parseComment(s.comment);
            plugin.onComment(s.comment.c_str(), &parsed, nullptr, nullptr, scriptEvent, scriptPage, scriptLine, nullptr);
            // Each further line of the comment is a line of the script too.
            scriptLine += 1 + int32_t(std::count(s.comment.begin(), s.comment.end(), '\n'));
            // Must come after onComment, which is where the plugin gets the command. The test uses
            // the command as the comment parser read it, not the text of the scene file.
            if (std::string_view(parsed.command) == "load_map_to_texture") snapshotTexture();
        } else if (w == "repeat") {
            // A count of 0 runs nothing. A failure inside the body passes up through each
            // enclosing repeat unchanged.
            for (int64_t i = 0; i < s.count; ++i)
                if (!run(s.body)) return false;
        } else if (w == "game") {
            standin::state().gameFolder = standin::joinPath(standin::textOf(scene.file.parent_path()), s.args[0]);
        } else if (w == "map") {
            std::string why;
            const int32_t id = arg(0, 1);
            if (auto read = readGameMap(standin::pathOf(standin::state().gameFolder), id, why)) {
                map = *read;
                installGameMap(map);
            } else {
                // A reason means a file that could not be read and ends the run; without one the
                // map simply has no file, and the run goes on with a warning.
                if (!why.empty()) return error = where(s.line) + "cannot read the map: " + why, false;
                GameInfo info;
                std::string ids;
                // The list of maps only helps the warning along, so a failure to read it is passed
                // over.
                if (readGameInfo(standin::pathOf(standin::state().gameFolder), info, why) && !info.mapIds.empty())
                    ids = " (its maps are " + idRanges(info.mapIds) + ")";
                std::cerr << where(s.line) << "no map file for map " << id << ids << "; the map size stays "
                          << standin::state().mapWidth << " x " << standin::state().mapHeight << '\n';
                map.id = id;
                // Only the id changes; the width and height in force are passed back in.
                standin::setMap(id, standin::state().mapWidth, standin::state().mapHeight);
            }
        } else if (w == "map_size") {
            // Changes the size alone: the id is the one already in the hero's record.
            standin::setMap(standin::hero().record.mapId, arg(0, 20), arg(1, 15));
        } else if (w == "chipset") {
            standin::setChipsetBlock(standin::makeChipsetBlock(s.args[0]));
        } else if (w == "hero" || w == "event") {
            // An event has its id in front, so its other arguments sit one place later. \"event 5
            // 10 7 2\" reads x from argument 1, y from 2 and the direction from 3, giving 10, 7
            // and 2.
            const size_t at = w == "event" ? 1 : 0;
            standin::Character* c = &standin::hero();
            if (w == "event") {
                // An id that is already there is changed in place, so naming an event again moves
                // it and adds no second one. A new one is added at 0, 0 and gets its position just
                // below.
                c = standin::eventWithId(arg(0, 0));
                if (c == nullptr) c = standin::character(standin::addEvent(arg(0, 0), 0, 0));
            }
            c->record.x = arg(at, 0);
            c->record.y = arg(at + 1, 0);
            c->moveX = c->moveY = 0;
            // Arguments left out keep their earlier values: a second line with only X and Y moves
            // the character and leaves its direction and charset alone.
            if (s.args.size() > at + 2) c->record.direction = arg(at + 2, 2);
            if (s.args.size() > at + 3) standin::setCharset(*c, s.args[at + 3], arg(at + 4, 0));
            if (w == "event" && s.args.size() > at + 5) c->record.animationStep = arg(at + 5, 0);
        } else if (w == "scroll") {
            // No statement turns this on again, so the scroll set here holds for the later draws
            // of the run.
            autoScroll = false;
            // Each unit of the statement counts 16: \"scroll 3 2\" sets 48 and 32.
            standin::setScroll(arg(0, 0) * 16, arg(1, 0) * 16);
        } else if (w == "switches") {
            standin::setSwitchCount(arg(0, 0));
        } else if (w == "variable") {
            standin::state().variables[arg(0, 1)] = arg(1, 0);
        } else if (w == "draw") {
            return draw(arg(0, 1));
        } else if (w == "backdrop") {
            backdrop = uint16_t(arg(0, 0));
        } else if (w == "brightness") {
            standin::setBrightness(arg(0, standin::kNormalBrightness));
        } else if (w == "scene") {
            // The parser has refused names it does not know, so the fallback does not come up for
            // a parsed scene.
            standin::state().scene = sceneNumber(s.args[0]).value_or(kMapScene);
        } else if (w == "new_game") {
            plugin.onNewGame();
        } else if (w == "load_game") {
            // The plugin is told of slot 1 with no saved data at all: a null pointer and length 0.
            plugin.onLoadGame(1, nullptr, 0);
        } else if (w == "event_command") {
            plugin.eventCommand(arg(0, 0));
        } else if (w == "script") {
            scriptEvent = arg(0, 1);
            scriptPage = arg(1, 1);
            // The statement counts lines from 1 and the host from 0: \"script 5 2 3\" puts the
            // next comment at index 2, and leaving LINE out starts at index 0.
            scriptLine = arg(2, 1) - 1;
        }
        return true;
    }
};

}  // namespace

bool runScene(const Plugin& plugin, const Scene& scene, RunResult& result, std::string& error,
              const RunSinks& sinks) {
    standin::state().gameFolder = standin::textOf(scene.file.parent_path());
    // A scene file given by its bare name has an empty parent path, so the current folder stands
    // in for it.
    if (standin::state().gameFolder.empty()) standin::state().gameFolder = ".";
    Runner runner(plugin, scene, result, sinks);
    // Messages from before this run are skipped, so they do not appear in its trace.
    runner.messagesSeen = standin::state().messages.size();
    if (!runner.run(scene.statements)) return error = runner.error, false;
    return true;
}

namespace {

// Adds up draws without running anything: one draw beside a repeat of 3 around two draws gives 1 +
// 3 * 2 = 7. Too large a total stays at SIZE_MAX and does not wrap round to a small number.
size_t framesOf(const std::vector<Statement>& statements) {
    size_t n = 0;
    for (const Statement& s : statements) {
        size_t add = s.word == "draw" ? 1 : 0;
        if (s.word == "repeat") {
            const size_t body = framesOf(s.body);
            // Dividing first finds an overflow before it happens, and the test for 0 keeps an
            // empty body from dividing by zero.
            add = body != 0 && size_t(s.count) > SIZE_MAX / body ? SIZE_MAX : body * size_t(s.count);
        }
        n = add > SIZE_MAX - n ? SIZE_MAX : n + add;
    }
    return n;
}

}  // namespace

// Matches the frames of a run that reaches its end; a run stopped early draws fewer.
size_t countFrames(const Scene& scene) { return framesOf(scene.statements); }

}  // namespace harness
