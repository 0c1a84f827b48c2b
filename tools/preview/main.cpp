// quillory-preview: see the mode 7 view of a game folder without starting the game.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>

#include "plugin/command_table.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"
#include "tools/preview/preview.h"

#ifndef QUILLORY_VERSION
// Used when the build passes no version; --version prints it.
#define QUILLORY_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

// The first part of the help, ending where helpText() puts the command words. The platform pieces
// between the #ifdef lines are adjacent string literals, which the compiler joins into one.
const char* kHelp = R"(quillory-preview: renders the Quillory mode 7 view of a game folder.

Scene mode:
  quillory-preview SCENE --out DIR [OUTPUT OPTIONS]

  Runs the scene file SCENE and writes each drawn frame as DIR/frame-NNNN.png
  (the 16-bit screen expanded to 24-bit) and up to 64 of them in a grid as
  DIR/contact.png.

  Scene statements, one per line ("#" starts a comment line; paths are
  relative to the scene file; a UTF-8 BOM and CR LF line ends are fine):
    game PATH                                     the game folder (default: the scene's folder)
    map ID                                        the current map, from MapNNNN.lmu and RPG_RT.ldb
    map_size W H                                  the map size in tiles
    chipset NAME                                  the chipset graphic (ChipSet/NAME, not checked)
    hero X Y [DIR [CHARSET [INDEX]]]              the hero's tile, facing (0 up 1 right 2 down 3 left), charset
    event ID X Y [DIR [CHARSET [INDEX [STEP]]]]   add or change an event; CHARSET "" shows a chipset tile;
                                                  STEP 0 and 2 are the walking columns, 1 and 3 the
                                                  standing one (the middle column, every character's default)
    scroll X Y                                    the map scroll in pixels (default: centred on the hero)
    switches N                                    the host's number of switches
    variable ID VALUE                             a game variable (default 0), for V5 in comments
    @WORD PARAMETERS                              an event-script comment, as a designer writes it
    : MORE                                        a further line of the comment just above
    draw [PICTURE]                                clear to the backdrop, draw picture PICTURE (default 1), write the frame
    backdrop RGB565                               the colour the screen is cleared to (default 0)
    scene map|menu|battle|none|N                  the runtime's current scene (default map); the view
                                                  draws only on the map; none: no system record yet
    brightness N                                  the screen's brightness from now on: 0 black, 100 normal
                                                  (default), 200 white; a fade is a run of these between
                                                  draws. Each 8-bit channel c of a colour becomes c * N / 100
                                                  up to 100 and c + (255 - c) * (N - 100) / 100 above (rounded
                                                  down); the game's own formula may differ in the last bits
    new_game | load_game | event_command CODE     the lifecycle callbacks
    script EVENT PAGE [LINE]                      the comments that follow are lines of page PAGE of event
                                                  EVENT (below 0: common event -EVENT) from line LINE
                                                  (default 1), as the loader names them to the plugin;
                                                  before any: event 1, page 1, line 1
    repeat N ... end                              repeat a block (nesting allowed)

  An "@" line is read as the game's plugin loader reads the comment: the
  command word runs to the first space; parameters are separated by commas
  only (spaces and line breaks are dropped outside quotes, so "50 25" is the
  one number 5025); letters of words are lowered; "text" is kept as written;
  V5 reads game variable 5, N1 the name of actor 1. A parameter missing from
  a comment reads what the previous comment left in its slot. A comment the
  game reads unexpectedly gets a warning on standard error.

Quick mode:
  quillory-preview GAME_DIR [--map ID] [--hero X Y [DIR [CHARSET INDEX]]] [--orbit N]
                   [--set "@WORD PARAMS"]... [--sweep "@WORD A..B step S"] --out DIR [OUTPUT OPTIONS]
  Loads the map (default: the start map) with the view a designer starts
  from: the map's panorama as the background, wrapping on along the axes
  the map loops along, and the map's top-left tile outside it unless it
  loops both ways. The hero is the party
  leader's charset, at the start position on the start map (--hero to
  choose). Applies the --set comments in order and renders N frames (default
  12) turning the view a full circle around the hero, or with --sweep one
  frame per value of the range, labelled with the value in contact.png
  (parameters the swept line leaves out keep their current values: the
  last --set of the word, else the default).
  Prints the comment lines of the view it rendered, ready to paste.
  quillory-preview --list-maps GAME_DIR
  Lists every map: id, name, size, chipset, panorama and loop flags.

Graphics:
  --rtp DIR       the RTP's folder (repeatable, searched in order). A graphic
                  is looked for in the game folder, then in the RTP; by its name
                  as written, then with .png, .bmp and .xyz. Without --rtp: the
                  folder in RPG2K3_RTP_PATH, then RPG_RTP_PATH, then )"
#ifdef _WIN32
    R"(the folder the
                  RTP installer recorded in the registry.)"
#else
    R"($XDG_DATA_HOME/rtp/2003
                  (~/.local/share/rtp/2003).)"
#endif
    R"( A chipset found nowhere stops the run;
                  a charset or panorama found nowhere is a warning.

Output options:
  --raw           also DIR/frame-NNNN.rgb565: 320 x 240 little-endian 16-bit pixels, row 0 first
  --texture FILE  the painted map texture of the last load_map_to_texture, as an indexed PNG
  --trace FILE    one line per host draw call and per message box:
                    frame=N dst=X,Y,W,H src=X,Y,W,H image=NAME
                    message caption=CAPTION text=TEXT   (a line break in TEXT is written \n)
  --gif FILE      the frames as an animated GIF (10 frames per second, looping)
  --every N       keep every Nth drawn frame (the 1st, the N+1st, ...); names keep the drawn number
  --threads N     PNG encoding threads (default: 4, or fewer cores)
  Frames are written as they are drawn; each file is written whole or not at
  all, and every output path is checked before anything is drawn. A progress
  line is shown on a terminal.

Names in the game's files (graphics, maps, events; comments and scene files alike):
  --encoding NAME the code page they are written in: Windows-1252, Shift_JIS, UTF-8, CP1250, ...
                  Default: guessed for each name: valid UTF-8 as it is, else Shift_JIS when it
                  reads as Japanese, else Windows-1252. Files are looked up by the decoded name.

Command reference:
  quillory-preview commands [WORD]        the comment commands, or one of them
  quillory-preview commands --markdown    the README's "Commands" section
)";

// Starts with a line break, which ends the line of command words after its full stop.
const char* kHelpEnd = R"(
  quillory-lint checks comment lines before a game runs.

Message boxes of the plugin are printed on standard error as "Quillory: TEXT".
Exit status: 0 done, 1 the scene, the game or an output failed, 2 a wrong command line.
)";

// The help: the command words listed from the command table, wrapped as the
// rest of the text is.
std::string helpText() {
    // The current line is held back in line and added to text when the next word would not fit, so
    // the last line is still open at the return.
    std::string text = kHelp, line = "  The words:";
    for (const quillory::CommandInfo& command : quillory::commandTable()) {
        const std::string word(command.word);
        // Counts the space before the word and one more column after it, so the closing full stop
        // also stays within 80 columns.
        if (line.size() + 1 + word.size() + 1 > 80) {
            text += line + "\n";
            line = " ";  // with the space before the next word, the indent of two
        }
        line += " " + word;
    }
    return text + line + "." + kHelpEnd;
}

// For a wrong command line: exit status 2, with a pointer to the help.
int usage(const std::string& message) {
    std::cerr << "quillory-preview: " << message << " (see --help)\n";
    return 2;
}

// For a scene, game or output that failed: exit status 1.
int fail(const std::string& message) {
    std::cerr << "quillory-preview: " << message << '\n';
    return 1;
}

// Takes a whole decimal number from low to high. errno is cleared first because strtoll sets it on
// overflow but does not reset it. The end check refuses trailing text, so "12x" fails. value is
// overwritten even when the result is false, so callers use it after a true result.
bool intOption(const std::string& text, int64_t& value, int64_t low, int64_t high) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end != text.c_str() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

// Adds a plain "s" unless n is 1: "1 frame", "0 frames", "7 frames".
std::string plural(size_t n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// `commands`, `commands WORD`, `commands --markdown`.
int commands(const std::vector<std::string>& args) {
    if (args.size() == 1) {
        std::cout << preview::commandsText();
        return 0;
    }
    if (args.size() == 2 && args[1] == "--markdown") {
        std::cout << preview::commandsMarkdown();
        return 0;
    }
    // With more than one argument after `commands` the word stays empty, and the code below
    // reports the wrong count instead of a wrong word.
    std::string word = args.size() == 2 ? args[1] : "";
    // The word may be given as it stands in a comment, with its @.
    if (!word.empty() && word[0] == '@') word.erase(0, 1);
    if (const quillory::CommandInfo* c = quillory::findCommand(word); c != nullptr && args.size() == 2) {
        std::cout << preview::commandText(*c);
        return 0;
    }
    std::cerr << "quillory-preview: "
              << (args.size() == 2 ? "\"" + word + "\" is not a command word" : "commands takes one word");
    // A suggestion is made for a single mistyped word and not when the number of arguments was
    // wrong.
    if (const std::string close = lint::closestWord(word); !close.empty() && args.size() == 2)
        std::cerr << "; did you mean " << close << "?";
    std::cerr << "\nthe words are:";
    for (const quillory::CommandInfo& c : quillory::commandTable()) std::cerr << ' ' << c.word;
    std::cerr << '\n';
    return 2;
}

// The hero as given by --hero. Direction 2 is down. An unset charset means the party leader's
// graphic and index are used, and index here is then ignored.
struct Hero {
    int64_t x = 0, y = 0, direction = 2;
    std::optional<std::string> charset;
    int64_t index = 0;
};

// The parsed command line. Optional members tell "not given" from a value: mapId and hero fall
// back to the game's start map and position. threads 0 lets main() choose by the number of cores.
struct Options {
    std::string input;
    harness::RunOptions run;
    std::optional<fs::path> gif;
    int64_t every = 1;
    int64_t threads = 0;
    std::optional<int64_t> mapId;
    std::optional<Hero> hero;
    int64_t orbit = 12;
    std::vector<std::string> sets;
    std::optional<std::string> sweep;
    bool listMaps = false;
    std::vector<std::string> rtp;
};

// Parses the command line; "" when it is fine, else what is wrong.
std::string parse(const std::vector<std::string>& args, Options& o) {
    // The loop index is shared with next(), which steps onto an option's value. So next() must be
    // called after more was found true; the || chains below keep that order.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size();
        auto next = [&]() -> const std::string& { return args[++i]; };
        int64_t n = 0;
        if (a == "--out") {
            if (!more) return "--out needs a folder";
            o.run.out = standin::pathOf(next());
        } else if (a == "--raw") {
            o.run.raw = true;
        } else if (a == "--texture" || a == "--trace" || a == "--gif") {
            if (!more) return a + " needs a file";
            // The three file options share one branch, and the conditional picks the member that
            // receives the path.
            const fs::path p = standin::pathOf(next());
            (a == "--texture" ? o.run.texture : a == "--trace" ? o.run.trace : o.gif) = p;
        } else if (a == "--map") {
            if (!more || !intOption(next(), n, 0, 99999)) return "--map needs a map id";
            o.mapId = n;
        } else if (a == "--hero") {
            Hero h;
            // X and Y are read straight from the arguments, so a negative number is not taken for
            // an option here; quickScene() checks them against the map later.
            if (i + 2 >= args.size() || !intOption(args[i + 1], h.x, -100000, 100000) ||
                !intOption(args[i + 2], h.y, -100000, 100000))
                return "--hero needs X Y [DIR [CHARSET INDEX]]";
            i += 2;
            // The optional values are taken as long as they fit. In "--hero 5 7 2 Actor1 3" the 2
            // is the direction, then Actor1 and 3 are charset and index. In "--hero 5 7 game" the
            // word is no number from 0 to 3, so it is left for the next round of the loop, which
            // takes it as the input.
            if (i + 1 < args.size() && intOption(args[i + 1], n, 0, 3)) {
                h.direction = n;
                ++i;
                // A charset is accepted together with a valid index from 0 to 7; without one, both
                // arguments are left for the main loop.
                if (i + 2 < args.size() && !args[i + 1].starts_with("--") && intOption(args[i + 2], n, 0, 7)) {
                    h.charset = args[i + 1];
                    h.index = n;
                    i += 2;
                }
            }
            o.hero = h;
        } else if (a == "--orbit") {
            if (!more || !intOption(next(), n, 1, 3600)) return "--orbit needs a number of frames, 1 to 3600";
            o.orbit = n;
        } else if (a == "--every") {
            if (!more || !intOption(next(), n, 1, 1000000000)) return "--every needs a number of frames, 1 or more";
            o.every = n;
        } else if (a == "--threads") {
            if (!more || !intOption(next(), n, 1, 64)) return "--threads needs a number from 1 to 64";
            o.threads = n;
        } else if (a == "--set" || a == "--sweep") {
            if (!more) return a + " needs a comment such as \"@set_horizon 50, 25\"";
            const std::string& v = next();
            // The comment is copied as one line into the scene text that quickScene() builds,
            // where a line break would start another statement.
            if (v.find_first_of("\r\n") != std::string::npos)
                return a + " \"" + v.substr(0, v.find_first_of("\r\n")) +
                       "...\" holds a line break: give one comment line per " + a;
            if (v.empty() || v[0] != '@') return a + " needs a comment starting with @, such as \"@set_horizon 50, 25\"";
            // --set adds up, in the order given; a later --sweep replaces an earlier one.
            if (a == "--set")
                o.sets.push_back(v);
            else
                o.sweep = v;
        } else if (a == "--encoding") {
            if (!more) return "--encoding needs an encoding such as Windows-1252 or Shift_JIS";
            const std::string& v = next();
            // Takes effect during parsing and is not kept in Options.
            if (!standin::setGameEncoding(v)) return "unknown encoding " + v + " (Windows-1252, Shift_JIS, UTF-8, ...)";
        } else if (a == "--list-maps") {
            o.listMaps = true;
        } else if (a == "--rtp") {
            if (!more) return "--rtp needs the RTP's folder";
            // Repeated options add folders in the order they are searched.
            o.rtp.push_back(next());
        } else if (!a.empty() && a[0] == '-') {
            // Reached when no option above matched, so a misspelt option is not mistaken for the
            // input. A path that begins with a dash can be given as "./-name".
            return "unknown option " + a;
        } else if (o.input.empty()) {
            o.input = a;
        } else {
            return "more than one scene or game folder given";
        }
    }
    return {};
}

// A file option's path can be written: not a folder, in a folder that exists
// and takes a new file.
bool checkOutputFile(const char* option, const fs::path& path, std::string& error) {
    std::error_code ec;
    // The error code overload reports a path that does not exist as no folder instead of throwing,
    // and a missing file is fine here.
    if (fs::is_directory(path, ec)) return error = std::string(option) + " " + path.string() + " is a folder", false;
    // A bare file name has an empty parent path, which stands for the current folder.
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    if (!fs::is_directory(folder, ec))
        return error = std::string(option) + " " + path.string() + ": no folder " + folder.string(), false;
    // Tries the write with a neighbouring .part name, so an existing output file is neither opened
    // nor cut short by the check. GifWriter::open uses the same name for its unfinished file.
    fs::path probe = path;
    probe += ".part";
    std::FILE* f = std::fopen(probe.string().c_str(), "wb");
    if (f == nullptr) return error = std::string(option) + ": cannot write " + path.string() + ": " + std::strerror(errno), false;
    std::fclose(f);
    fs::remove(probe, ec);
    return true;
}

// Each output can be written, and none is an input of the run or another output.
bool checkOutputs(const Options& o, const std::vector<fs::path>& inputs, std::string& error) {
    std::error_code made, ec;
    fs::create_directories(o.run.out, made);  // its reason is the one to show, not a later call's
    if (!fs::is_directory(o.run.out, ec))
        return error = "cannot create the output folder " + o.run.out.string() + ": " +
                       (made ? made : ec ? ec : std::make_error_code(std::errc::not_a_directory)).message(),
               false;
    // Probing for contact.png also shows whether the output folder takes new files.
    if (!checkOutputFile("--out", o.run.out / "contact.png", error)) return false;
    if (o.run.trace && !checkOutputFile("--trace", *o.run.trace, error)) return false;
    if (o.run.texture && !checkOutputFile("--texture", *o.run.texture, error)) return false;
    if (o.gif && !checkOutputFile("--gif", *o.gif, error)) return false;
    // Just the outputs that were asked for are compared with each other, the output folder and the
    // run's inputs.
    std::vector<preview::OutputFile> files;
    if (o.run.trace) files.push_back({"--trace", *o.run.trace});
    if (o.run.texture) files.push_back({"--texture", *o.run.texture});
    if (o.gif) files.push_back({"--gif", *o.gif});
    return preview::checkApart(files, o.run.out, inputs, error);
}

// The previewer's own files of an earlier run in the output folder (frames,
// raw frames, the contact sheet, parts left by a run that was killed), so that
// the folder holds this run's frames only. Returns how many it removed.
size_t clearEarlierOutputs(const fs::path& out) {
    size_t removed = 0;
    std::error_code ec;
    // If the folder cannot be read, the iterator starts at its end and nothing is removed.
    for (const fs::directory_entry& e : fs::directory_iterator(out, ec)) {
        std::error_code entry;
        // Symbolic links are passed over even when they point to a regular file, as are folders.
        if (e.is_symlink(entry) || !e.is_regular_file(entry)) continue;
        // A file counts as removed only if it had one of the previewer's own names and the removal
        // succeeded.
        if (preview::isOwnOutputName(e.path().filename().string()) && fs::remove(e.path(), entry)) ++removed;
    }
    return removed;
}

// "A..B step S" in a comment line: the lines for each value and their labels.
bool sweepLines(const std::string& line, std::vector<std::string>& lines, std::vector<std::string>& labels,
                std::string& error) {
    // For "@set_horizon 30..90 step 10", start lands on the 3, from is 30, to is 90 and step is
    // 10. That makes 7 values, and the lines are "@set_horizon 30" to "@set_horizon 90". Text
    // before the first number and after the step is kept in each line.
    const size_t dots = line.find("..");
    if (dots == std::string::npos) return error = "--sweep needs a range A..B in the comment, such as \"@set_horizon 30..90 step 10\"", false;
    size_t start = dots;
    // Walks back over digits, points and minus signs to the start of the first number.
    while (start > 0 && (std::isdigit(static_cast<unsigned char>(line[start - 1])) || line[start - 1] == '.' ||
                         line[start - 1] == '-'))
        --start;
    char* end = nullptr;
    const std::string first = line.substr(start, dots - start);
    const double from = std::strtod(first.c_str(), &end);
    // The whole piece must be one number: "5-30" before the dots is refused, since strtod stops at
    // the minus sign.
    if (first.empty() || end != first.c_str() + first.size())
        return error = "--sweep: the range must start with a number", false;
    const double to = std::strtod(line.c_str() + dots + 2, &end);
    if (end == line.c_str() + dots + 2) return error = "--sweep: the range must end with a number", false;
    // Without a step, the rest of the line begins right behind the second number.
    size_t after = size_t(end - line.c_str());
    double step = 1;
    std::istringstream rest(line.substr(after));
    std::string word;
    // The step is optional and 1 by default. When the next word is something else, such as the
    // comma in "1..3, 7", after is left alone and ", 7" stays in the lines.
    if (rest >> word && word == "step") {
        if (!(rest >> step) || !std::isfinite(step) || step <= 0) return error = "--sweep: step needs a number above 0", false;
        // What the stream has not read yet is the tail to keep: after "step 2, 7" three characters
        // are left, so after points at ", 7".
        after = line.size() - size_t(rest.rdbuf()->in_avail());
    }
    if (!std::isfinite(from) || !std::isfinite(to)) return error = "--sweep: the range needs finite numbers", false;
    // Both ends count, hence the + 1. The small addition makes up for rounding: 0.3 / 0.1 comes
    // out just below 3, and without it the range 0..0.3 step 0.1 would lose its last value.
    const double count = std::floor(std::fabs(to - from) / step + 1e-9) + 1;
    // Refused before the conversion to int64_t below, which could not hold a huge or infinite
    // count.
    if (!(count <= 64)) {
        char values[64];
        // A very large count has more digits than the buffer; snprintf cuts it off instead of
        // overrunning.
        std::snprintf(values, sizeof values, "%.0f", count);
        return error = std::string("--sweep gives ") + values + " values; at most 64 fit the contact sheet", false;
    }
    // A range may run downwards: 90..30 step 10 gives 90, 80 and so on to 30. The step itself is
    // positive.
    const double direction = to >= from ? 1 : -1;
    for (int64_t i = 0; i < int64_t(count); ++i) {
        char value[64];
        // Each value is worked out from the start and not from the one before, so rounding does
        // not add up along the range. It is written with at most six significant digits.
        std::snprintf(value, sizeof value, "%.6g", from + direction * step * double(i));
        lines.push_back(line.substr(0, start) + value + line.substr(after));
        labels.push_back(value);
    }
    return true;
}

// The swept line with the parameters it leaves out given their current
// values (the last of `before` with the same word, else the command's default),
// so "@set_horizon 30..90 step 10" sweeps the row and keeps the offset.
// `note` names what was filled in.
std::string completeSweep(const std::string& line, const std::vector<std::string>& before, std::string& note) {
    // Runs before sweepLines(), while the range is still in the line. The loader drops spaces
    // outside quotes and splits at commas, so "30..90 step 10" counts as one parameter. The values
    // added behind it become the tail that sweepLines() copies into each line.
    const lint::LoaderComment swept = lint::readAsLoader(line);
    const quillory::CommandInfo* command = quillory::findCommand(swept.word);
    // An unknown word is returned unchanged and left to the lint to report.
    if (command == nullptr) return line;
    const size_t given = swept.parameters.size();
    const size_t needed = quillory::parametersRead(*command, given);
    std::string completed = line;
    for (size_t i = given; i < needed; ++i) {
        std::optional<std::string> value;
        // The search runs through all the earlier lines and overwrites value, so the last line
        // that sets this parameter wins, as it would in the game.
        for (const std::string& set : before) {
            const lint::LoaderComment c = lint::readAsLoader(set);
            if (c.word == swept.word && i < c.parameters.size()) value = c.parameters[i].written;
        }
        if (!value && i < command->parameters.size()) value = quillory::parameterDefault(command->parameters[i]);
        // Parameters go by position, so once one is unknown a later one cannot be added without
        // landing in the wrong slot.
        if (!value) break;  // no current value known: the lint names what is missing
        completed += ", " + *value;
        note += std::string(note.empty() ? "--sweep: " : ", ") + std::string(command->parameters[i].name) +
                " keeps its current value, " + *value;
    }
    return completed;
}

// Lints comment lines that will go into the paste block: errors stop the run.
bool lintLines(const std::vector<std::string>& lines, const char* option, const lint::Context& context,
               std::string& error) {
    std::vector<std::string> warnings;
    // Warnings are printed whether or not the lines pass; an error is left in error for the caller
    // to report.
    const bool clean = lint::checkSentLines(lines, option, context, warnings, error);
    for (const std::string& warning : warnings) std::cerr << "quillory-preview: " << warning << '\n';
    return clean;
}

// Quick mode: the scene text of the view a designer starts from, and the lines to paste.
bool quickScene(Options& o, std::string& text, std::vector<std::string>& paste,
                std::vector<std::string>& labels, std::string& error) {
    // Builds scene text instead of calling the renderer, so quick mode and scene files go through
    // the same parser and run. paste gets the comments of the starting view, and labels one entry
    // per swept value; labels stays empty for an orbit.
    const fs::path folder = standin::pathOf(o.input);
    harness::GameInfo info;
    if (!harness::readGameInfo(folder, info, error)) return false;
    int64_t id = 0;
    // --map comes first, then the game's start map. Without either there is no map to choose, and
    // the message lists the ids that exist.
    if (o.mapId)
        id = *o.mapId;
    else if (info.hasTree && info.tree.startMap > 0)
        id = info.tree.startMap;
    else
        return error = "quick mode needs --map ID (the game has no start map); its maps are " + harness::idRanges(info.mapIds), false;
    std::string why;
    const std::optional<harness::GameMap> map = harness::readGameMap(folder, int32_t(id), why);
    if (!map) {
        // A reason in why is shown as it is; an empty one is reported as a map id that is not
        // there.
        if (!why.empty()) return error = why, false;
        return error = "no map " + std::to_string(id) + " in " + folder.string() + "; its maps are " +
                       harness::idRanges(info.mapIds) + " (--list-maps shows them)",
               false;
    }
    std::string chipsetWarning;
    // A failed check stops the run, while a mere warning is printed and the run goes on.
    if (!harness::checkChipset(folder, *map, error, &chipsetWarning)) return false;
    if (!chipsetWarning.empty()) std::cerr << "quillory-preview: " << chipsetWarning << '\n';
    Hero hero;
    if (o.hero) {
        hero = *o.hero;
    } else if (info.hasTree && info.tree.startMap == id) {
        // The start position belongs to the start map, so it is used for that map alone; another
        // map needs --hero.
        hero.x = info.tree.startX;
        hero.y = info.tree.startY;
    } else {
        return error = "--hero X Y is needed: map " + std::to_string(id) + " is not the start map (it is " +
                       std::to_string(map->width) + " x " + std::to_string(map->height) + " tiles)",
               false;
    }
    // Tiles count from 0: on a map 20 tiles wide, x 19 is the last column and 20 is outside.
    if (hero.x < 0 || hero.y < 0 || hero.x >= map->width || hero.y >= map->height)
        return error = "the hero at " + std::to_string(hero.x) + ", " + std::to_string(hero.y) + " is outside map " +
                       std::to_string(id) + ", which is " + std::to_string(map->width) + " x " +
                       std::to_string(map->height) + " tiles (x 0 to " + std::to_string(map->width - 1) +
                       ", y 0 to " + std::to_string(map->height - 1) + ")",
               false;
    // Charset and index are taken from the same source, since the index picks a character within
    // that charset.
    const std::string charset = hero.charset ? *hero.charset : info.leaderCharset;
    const int64_t index = hero.charset ? hero.index : info.leaderIndex;

    lint::Context context;
    context.files = lint::folderFiles(folder);
    context.map = lint::mapContext(int32_t(id), map->width, map->height, map->events);
    // Checked before the lines are merged into paste, so that messages speak of --set as the user
    // wrote it.
    if (!lintLines(o.sets, "--set", context, error)) return false;
    std::string note;
    paste = harness::quickStartLines(folder, *map, o.sets, note);
    std::vector<std::string> sweep;
    if (o.sweep) {
        std::string filled;
        // The missing parameters are looked up in paste and not in o.sets, so the values of the
        // starting view count too. o.sweep is replaced because main() prints the completed line at
        // the end.
        o.sweep = completeSweep(*o.sweep, paste, filled);
        if (!filled.empty()) std::cerr << "quillory-preview: " << filled << '\n';
        // The first line stands for the rest in the lint, as they differ in the swept value alone.
        // sweep[0] exists once sweepLines() has succeeded, because a range has at least one value.
        if (!sweepLines(*o.sweep, sweep, labels, error) || !lintLines({sweep[0]}, "--sweep", context, error))
            return false;
    }
    // No warning when a --set comment gives the hero a sprite itself.
    if (charset.empty() && std::none_of(o.sets.begin(), o.sets.end(), [](const std::string& line) {
            return lint::readAsLoader(line).word == "change_hero_sprite";
        }))
        std::cerr << "quillory-preview: the hero has no charset (the game's party leader has none): it is not drawn; "
                     "give --hero X Y DIR CHARSET INDEX\n";
    if (!note.empty()) std::cerr << "quillory-preview: " << note << '\n';
    for (const std::string& warning : harness::missingCharsets(folder, *map, charset))
        std::cerr << "quillory-preview: warning: " << warning << '\n';

    std::ostringstream scene;
    // "game ." is relative to the scene file, and main() parses this text under a name inside the
    // game folder.
    scene << "game .\nmap " << id << "\nhero " << hero.x << " " << hero.y << " " << hero.direction << " "
          << harness::quotedParameter(charset) << " " << index << "\n";
    for (const std::string& line : paste) scene << line << "\n";
    if (o.sweep) {
        // One draw per swept line, in the order of labels.
        for (const std::string& line : sweep) scene << line << "\ndraw\n";
    } else {
        // The starting view is drawn first and the turn is repeated N - 1 times. With 12 frames
        // each turn is 30 degrees and the last frame stands at 330, so a looping animation does
        // not show the first view twice.
        scene << "draw\nrepeat " << o.orbit - 1 << "\n@rotate_right_by " << 360.0 / double(o.orbit) << "\ndraw\nend\n";
    }
    text = scene.str();
    return true;
}

// Looks for a comment whose command builds the map texture, also inside nested repeat blocks.
// main() uses it to refuse --texture before anything is drawn.
bool paintsTexture(const std::vector<harness::Statement>& statements) {
    for (const harness::Statement& s : statements) {
        if (s.word == "repeat" && paintsTexture(s.body)) return true;
        if (s.word != "@") continue;
        const quillory::CommandInfo* command = quillory::findCommand(lint::readAsLoader(s.comment).word);
        if (command != nullptr && command->map == quillory::MapNeed::Builds) return true;
    }
    return false;
}

// A progress line on a terminal: frames done, total, frames per second.
struct Progress {
    // Nothing is shown when standard error goes to a file or a pipe, where the carriage returns
    // would pile up.
    bool shown = ::isatty(STDERR_FILENO) == 1;
    size_t total = 0;
    // last is initialised from start, so the declaration order matters. The first update therefore
    // comes no sooner than 200 ms into the run.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), last = start;
    bool printed = false;

    void update(size_t done, bool final = false) {
        if (!shown || total < 2) return;
        const auto now = std::chrono::steady_clock::now();
        // At most five updates a second, so that printing does not slow the drawing; the final one
        // is let through regardless.
        if (!final && now - last < std::chrono::milliseconds(200)) return;
        last = now;
        const double seconds = std::chrono::duration<double>(now - start).count();
        // The carriage return writes over the line before, and the spaces at the end cover what a
        // longer one left behind.
        std::fprintf(stderr, "\rquillory-preview: %zu / %zu frames, %.0f frames per second   ", done, total,
                     seconds > 0 ? double(done) / seconds : 0.0);
        printed = true;
        // Ends the progress line, so that the next message starts on a line of its own.
        if (final) std::fputc('\n', stderr);
    }
};

}  // namespace

int main(int argc, char** argv) {
    standin::printInProcessEncoding();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") {
        std::cout << helpText();
        // A call without arguments prints the help but counts as a wrong command line.
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "--version") {
        std::cout << "quillory-preview " << QUILLORY_VERSION << '\n';
        return 0;
    }
    // Handled before parse(), which would take the word for the name of a scene or folder.
    if (args[0] == "commands") return commands(args);
    Options o;
    // Looked for before parsing, so that --help works next to an option that is wrong or
    // incomplete.
    for (const std::string& a : args)
        if (a == "--help") return std::cout << helpText(), 0;
    if (const std::string wrong = parse(args, o); !wrong.empty()) return usage(wrong);
    if (o.input.empty()) return usage(o.listMaps ? "--list-maps needs a game folder" : "no scene file or game folder given");
    std::error_code ec;
    const fs::path input = standin::pathOf(o.input);
    const bool folder = fs::is_directory(input, ec);
    if (!folder && !fs::exists(input, ec)) return fail("no game folder or scene file at " + o.input);
    if (!folder)
        if (const std::string wrong = lint::notAGameFolder(input, !o.listMaps); !wrong.empty()) return fail(wrong);
    // Listing maps ends here, before --out is asked for, and writes no files.
    if (o.listMaps) {
        harness::GameInfo info;
        std::string error;
        if (!folder) return fail("--list-maps needs a game folder; " + o.input + " is a file");
        if (!harness::readGameInfo(input, info, error)) return fail(error);
        std::cout << harness::listMaps(input, info);
        return 0;
    }
    // These options shape the scene that quick mode generates; a scene file states its own map,
    // hero and comments.
    if (!folder && (o.mapId || o.hero || !o.sets.empty() || o.sweep))
        return usage("--map, --hero, --set and --sweep are for quick mode (a game folder); " + o.input + " is a scene file");
    if (o.run.out.empty()) return usage("--out DIR is needed");

    standin::state().printMessages = true;
    standin::resetHost();
    standin::useRtp(o.rtp);

    harness::Scene scene;
    std::string error;
    std::vector<std::string> paste, labels;
    if (folder) {
        std::string text;
        if (!quickScene(o, text, paste, labels, error)) return fail(error);
        // The scene is parsed from memory. The name quick.scene is not written to disk; it places
        // the text in the game folder, so that "game ." means that folder.
        if (!harness::parseSceneText(text, input / "quick.scene", scene, error)) return fail(error);
    } else if (!harness::parseScene(input, scene, error)) {
        std::cerr << error << '\n';
        return 1;
    } else {
        // The scene runs as written, as the game would; what the game would
        // read otherwise than it looks is said before: the lint's findings,
        // and the reader's warnings on comments the lint had nothing to say of.
        std::vector<lint::Finding> findings;
        // The places the lint has already reported, written as file:line. The reader's warning for
        // the same place is then left out below.
        std::set<std::string> named;
        if (lint::checkSceneFile(input, findings, error))
            for (const lint::Finding& f : findings) {
                std::cerr << "quillory-preview: " << lint::formatFinding(f) << '\n';
                named.insert(f.where);
            }
        // warnings and warningComments run in parallel: entry i of the second is the line number
        // of warning i.
        for (size_t i = 0; i < scene.warnings.size(); ++i)
            if (!named.contains(o.input + ":" + std::to_string(scene.warningComments[i])))
                std::cerr << scene.warnings[i] << '\n';
    }
    // The output checks and the --texture check come before the removals below, so a run refused
    // here leaves the earlier results in place.
    if (!checkOutputs(o, preview::sceneInputs(scene, folder ? standin::pathOf(o.input) : scene.file.parent_path()), error))
        return fail(error);
    if (o.run.texture && !paintsTexture(scene.statements))
        return fail("--texture " + o.run.texture->string() +
                    ": the scene paints no map texture (it has no @load_map_to_texture)");
    if (const size_t removed = clearEarlierOutputs(o.run.out); removed > 0)
        std::cerr << "quillory-preview: removed " << plural(removed, "file") << " of an earlier run from "
                  << o.run.out.string() << " (frames, contact sheet)\n";
    // The named outputs too: a run that stops early leaves none of an earlier run's beside its frames.
    for (const std::optional<fs::path>* named : {&o.run.trace, &o.gif, &o.run.texture}) {
        std::error_code ignored;
        // Links and things that are not regular files are left alone, so an output path such as a
        // device is not removed.
        if (*named && !fs::is_symlink(**named, ignored) && fs::is_regular_file(**named, ignored) &&
            fs::remove(**named, ignored))
            std::cerr << "quillory-preview: removed the earlier " << (*named)->string() << '\n';
    }

    // Frames go to the writer's threads as they are drawn; the few kept for the
    // contact sheet are picked evenly from the frames kept.
    const size_t total = harness::countFrames(scene);
    // Frames 1, N + 1, 2N + 1 and so on are kept: 10 frames with --every 3 give 9 / 3 + 1 = 4,
    // namely 1, 4, 7 and 10. Zero is handled apart because total - 1 would wrap around.
    const size_t kept = total == 0 ? 0 : (total - 1) / size_t(o.every) + 1;
    const size_t shown = std::min<size_t>(kept, 64);
    const unsigned threads =
        unsigned(o.threads > 0 ? o.threads : std::clamp<int64_t>(std::thread::hardware_concurrency(), 1, 4));
    harness::FrameWriter writer(o.run.out, o.run.raw, threads);
    preview::GifWriter gif;
    // The delay is in hundredths of a second, so 10 gives 10 frames per second. If a later step
    // returns early, the destructor of gif removes the part file.
    if (o.gif && !gif.open(*o.gif, 10, error)) return fail(error);
    std::vector<harness::Frame> sheet;
    std::vector<std::string> sheetLabels;
    size_t keptSoFar = 0, drawn = 0;
    Progress progress;
    progress.total = total;

    harness::PartFile trace;
    if (o.run.trace && !trace.open(*o.run.trace, error)) return fail(error);
    auto dropTrace = [&] { trace.discard(); };

    harness::RunSinks sinks;
    // Called once for each drawn frame, with number counting from 1. Returning false with a reason
    // in why reports a failed output to the run.
    sinks.frame = [&](size_t number, harness::Frame&& frame, std::string& why) {
        drawn = number;
        progress.update(number);
        // Progress and drawn count the skipped frames as well; the GIF, the sheet and the writer
        // get just the kept ones.
        if ((number - 1) % size_t(o.every) != 0) return true;
        const size_t k = keptSoFar++;
        if (o.gif && !gif.add(frame, why)) return false;
        // Spreads the picks over the run: with 100 kept and 64 shown, k is 0, 1, 3, 4, 6 and so
        // on. With 64 or fewer, shown equals kept and each frame is picked. When shown is 0 the
        // first test fails, so there is no division by zero.
        if (sheet.size() < shown && k == sheet.size() * kept / shown) {
            // A copy, because the frame itself is moved into the writer below. The GIF and the
            // sheet must have had their turn before that move.
            sheet.push_back(frame);
            sheetLabels.push_back(k < labels.size() ? labels[k] : "");
        }
        if (!writer.add(number, std::move(frame))) return why = writer.error(), false;
        return true;
    };
    // Trace lines go to the file as they come, or nowhere: none is kept.
    sinks.trace = [&](const std::string& line) {
        if (o.run.trace) trace.add(line);
    };
    // Lets the run see a request noted by the handlers in interrupt.cpp and stop between
    // statements.
    sinks.stop = [] { return preview::interruption() != 0; };

    harness::RunResult result;
    preview::catchInterrupts();
    const bool ran = harness::runScene(scene, result, error, sinks);
    // Called whether the run succeeded or not, so that the count of written frames and the
    // writer's error are settled before they are used below.
    const bool written = writer.finish();
    if (progress.printed) progress.update(drawn, true);
    // Looked at before ran and written, so a run that was stopped is reported as interrupted and
    // not as failed.
    if (const int signal = preview::interruption(); signal != 0) {
        // Stopped by Ctrl-C, SIGTERM or a closed console: the frames written stay, whole; no part is left.
        dropTrace();
        gif.discard();
        std::cerr << "quillory-preview: interrupted: " << plural(writer.written(), "frame") << " written in "
                  << o.run.out.string() << (o.run.trace || o.gif ? "; no trace or animation written" : "") << '\n';
        // Must follow the cleanup: on Windows the console handler waits for this, up to 450 times
        // 10 ms, and the process ends once the handler returns.
        preview::interruptionHandled();
        // The shell convention for a run ended by a signal: SIGINT, 2, gives 130 and SIGTERM, 15,
        // gives 143.
        return 128 + signal;
    }
    // A request from here on is noted and not acted on: the last files are written whole, as parts renamed.
    if (!ran || !written) {
        dropTrace();
        // The writer's error is used when the run itself went well; otherwise the run's own reason
        // is kept.
        if (!written && ran) error = writer.error();
        // Output errors begin with "cannot write" and get the program's name in front; other
        // messages are printed as they come.
        std::cerr << (error.rfind("cannot write", 0) == 0 ? "quillory-preview: " : "") << error << '\n';
        return 1;
    }
    // The comma expression drops the trace before the failure is returned, so a failed animation
    // leaves no trace file either.
    if (o.gif && !gif.close(error)) return dropTrace(), fail(error);
    if (o.run.trace && !trace.finish(error)) return fail(error);
    if (o.run.texture && !harness::writeTexture(*o.run.texture, result.texture, error)) return fail(error);
    // With no kept frame there is nothing to put in a grid, and contact.png is not written.
    const bool contact = !sheet.empty();
    const fs::path contactPath = o.run.out / "contact.png";
    if (contact && !harness::writeLabelledSheet(contactPath, sheet, sheetLabels, error)) return fail(error);

    std::cerr << "quillory-preview: ";
    if (keptSoFar == 0)
        std::cerr << "no frame was drawn (the scene has no draw statement)";
    else
        std::cerr << plural(keptSoFar, "frame") << " in " << o.run.out.string();
    // For example "(1 in 3 of 10 drawn frames)"; left out when each drawn frame was kept.
    if (o.every > 1 && keptSoFar > 0) std::cerr << " (1 in " << o.every << " of " << plural(drawn, "drawn frame") << ")";
    if (contact) std::cerr << ", contact sheet " << contactPath.string();
    if (o.gif) std::cerr << ", animation " << o.gif->string();
    std::cerr << '\n';
    // Filled in quick mode alone. These lines go to standard output while the messages go to
    // standard error, so they can be redirected by themselves.
    if (!paste.empty()) {
        std::cout << "# comment lines of the rendered view, for an event script:\n";
        // Shown as the text to type into the editor: names from the game's files decoded.
        for (const std::string& line : paste) std::cout << standin::localName(line) << '\n';
        // Shows the range as completed by completeSweep(), with the parameters that were filled
        // in.
        if (o.sweep) std::cout << "# and one of the swept lines: " << *o.sweep << '\n';
    }
    return 0;
}
