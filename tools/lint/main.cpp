// quillory-lint: checks the Quillory comment commands of a game, a scene or
// single comment lines, as the game's plugin loader will read them.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "standin/encoding.h"
#include "standin/lcf.h"
#include "standin/standin.h"
#include "tools/lint/lint.h"

namespace {

namespace fs = std::filesystem;

// The text is several adjacent literals that the compiler joins: a preprocessor line inside a raw
// string would be plain text, so the string is closed around the #ifdef that picks the last RTP
// fallback.
const char* kHelp = R"(quillory-lint: finds mistakes in the Quillory comment commands before the game runs.

  quillory-lint GAME_DIR
      every comment of every map's events (all pages) and of the common events
  quillory-lint SCENE
      the "@" lines of a quillory-preview scene file, with the maps it names
  quillory-lint [--game DIR [--map ID]] --set "@WORD PARAMS"...
      comment lines as quillory-preview's quick mode runs them (after the map is loaded)
  quillory-lint [--game DIR [--map ID]] -
      comment lines from standard input, one per line, in the order a script runs them
  --rtp DIR
      the RTP's folder (repeatable): graphics are looked for in the game folder, then
      in the RTP, by the name as written, then with .png, .bmp and .xyz. Without it:
      RPG2K3_RTP_PATH, then RPG_RTP_PATH, then )"
#ifdef _WIN32
    R"(the folder the RTP installer recorded
      in the registry.)"
#else
    R"($XDG_DATA_HOME/rtp/2003 (~/.local/share/rtp/2003).)"
#endif
    R"(

A game folder's maps are checked for their graphics too: a chipset that is
nowhere is an error, a panorama or an event's charset a warning.

  --encoding NAME  the code page of the names in the game's files and comments:
      Windows-1252, Shift_JIS, UTF-8, CP1250, ... Default: guessed for each name
      (valid UTF-8 as it is, else Shift_JIS when it reads as Japanese, else Windows-1252).

Each finding is one line, "WHERE: COMMENT: MESSAGE" ("warning:" before the
message of a warning), then a summary. Exit status: 0 when there is no error
(warnings allowed), 1 when there are errors, 2 when the input cannot be read.
A word is taken for a Quillory word when it is a near miss of one, or when
its parts (cut at underscores) are that word's parts, in any order, some
shortened ("set_wrap", "mode7_init", "set_bg") or with "to" and "by" left
out ("rotate_right"); a word that keeps only some of the parts is a warning
("load_texture"). Words with a part that no Quillory word has are left
alone: other plugins have comments too. `quillory-preview commands` lists
the words.
)";

// Returns the exit status 2 so that a caller can write return usage(...). The message goes to
// stderr, apart from the findings on stdout.
int usage(const std::string& message) {
    std::cerr << "quillory-lint: " << message << " (see --help)\n";
    return 2;
}

}  // namespace

// Options are only gathered in the loop; the game is read after it, from exactly one source, and
// the findings are printed at the end. A return through usage() therefore prints no findings, even
// if some were already collected.
int main(int argc, char** argv) {
    standin::printInProcessEncoding();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<fs::path> input, game;
    std::optional<int32_t> mapId;
    std::vector<std::string> sets, rtp;
    bool standardInput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            // Acts as soon as it is reached: options before it have already been judged, those
            // after it are not looked at.
            std::cout << kHelp;
            return 0;
        } else if (a == "--version") {
            std::cout << "quillory-lint " << QUILLORY_VERSION << '\n';
            return 0;
        } else if (a == "--set") {
            if (!hasValue) return usage("--set needs a comment line");
            // The next argument is the value whatever it looks like, so "--set --game" checks the
            // text "--game".
            sets.push_back(args[++i]);
        } else if (a == "--rtp") {
            if (!hasValue) return usage("--rtp needs the RTP's folder");
            rtp.push_back(args[++i]);
        } else if (a == "--game") {
            if (!hasValue) return usage("--game needs a folder");
            game = standin::pathOf(args[++i]);
        } else if (a == "--encoding") {
            if (!hasValue) return usage("--encoding needs an encoding such as Windows-1252 or Shift_JIS");
            // The index already stands on the value here, so args[i] in the message below is the
            // rejected name.
            if (!standin::setGameEncoding(args[++i]))
                return usage("unknown encoding " + args[i] + " (Windows-1252, Shift_JIS, UTF-8, ...)");
        } else if (a == "--map") {
            char* end = nullptr;
            const long id = hasValue ? std::strtol(args[i + 1].c_str(), &end, 10) : -1;
            // hasValue must be tested first: without a value, end is still null. "12x" is refused
            // because end stops at the x, and 100000 because it is over the limit.
            if (!hasValue || *end != '\0' || id < 0 || id > 99999) return usage("--map needs a map id");
            mapId = int32_t(id);
            ++i;
        } else if (a == "-") {
            standardInput = true;
        } else if (a.starts_with("-")) {
            // A lone "-" was taken above. A folder or scene whose own name starts with a dash has
            // to be given as ./-name.
            return usage("unknown option " + a);
        } else if (!input) {
            input = standin::pathOf(a);
        } else {
            return usage("more than one game folder or scene given");
        }
    }
    // Any number of --set counts as one source. A folder together with --set makes 2 and is
    // refused; --game alone makes 0, as it only gives context.
    const int sources = int(input.has_value()) + int(standardInput) + int(!sets.empty());
    if (sources != 1) return usage(sources == 0 ? "nothing to check" : "give one of GAME_DIR, SCENE, --set or -");
    if (mapId && !game) return usage("--map needs --game");
    standin::useRtp(rtp);

    std::vector<lint::Finding> findings;
    // Filled only for a game folder; the summary leaves the counts out otherwise.
    std::optional<lint::Totals> totals;
    std::string error;
    if (input) {
        std::error_code ec;
        // With an error code, a path that cannot be queried gives false instead of throwing, and
        // ends in the last branch's message.
        if (fs::is_directory(*input, ec)) {
            totals.emplace();
            // False means the folder as a whole could not be checked. A single unreadable map is
            // an error finding instead, so it leads to status 1, not 2.
            if (!lint::checkGameFolder(*input, findings, *totals, error)) return usage(error);
        } else if (fs::exists(*input, ec)) {
            // Empty for text, which may be a scene. A file that opens with the byte 10 and
            // "LcfMapUnit" is named as a map file.
            if (const std::string wrong = lint::notAGameFolder(*input, true); !wrong.empty()) return usage(wrong);
            if (!lint::checkSceneFile(*input, findings, error)) return usage(error);
        } else {
            return usage("no game folder or scene file at " + input->string());
        }
    } else {
        lint::Context context;
        if (game) {
            // A scene is not accepted here, so notAGameFolder gives a message for a text file too.
            if (!fs::is_directory(*game))
                return usage(fs::exists(*game) ? lint::notAGameFolder(*game, false) : "no game folder at " + game->string());
            context.files = lint::folderFiles(*game);
            if (mapId && !lint::mapContextOf(*game, *mapId, context.map, error)) return usage(error);
        }
        // One state for all the comments, as for a single command list: what one line does to it
        // counts for the next.
        lint::ListState list;
        if (!sets.empty()) {
            list.checkOrder = false;  // the quick mode loads the map before them
            for (size_t i = 0; i < sets.size(); ++i)
                lint::checkComment(sets[i], context, list, "--set " + std::to_string(i + 1), findings);
        } else {
            std::string line;
            // Counted in the loop header, so skipped blank lines count too and the number shown
            // matches the input's line.
            for (int number = 1; std::getline(std::cin, line); ++number) {
                // getline removes only the LF, which leaves the CR of a CR LF ending.
                if (!line.empty() && line.back() == '\r') line.pop_back();
                // A UTF-8 byte order mark would stand before the "@", and readAsLoader takes text
                // for a command only when "@" is its first character.
                if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
                // Indentation is cut for the same reason; a line of nothing but blanks is skipped.
                const size_t start = line.find_first_not_of(" \t");
                if (start == std::string::npos) continue;
                lint::checkComment(line.substr(start), context, list, "<stdin>:" + std::to_string(number), findings);
            }
        }
    }

    size_t errors = 0;
    for (const lint::Finding& f : findings) {
        std::cout << lint::formatFinding(f) << '\n';
        if (f.error) ++errors;
    }
    // Each finding is either an error or a warning, so the rest are warnings.
    const size_t warnings = findings.size() - errors;
    // Gives "1 error", but "0 errors" and "2 errors".
    auto count = [](size_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    std::cout << "quillory-lint: "
              << (findings.empty() ? "no findings" : count(errors, "error") + ", " + count(warnings, "warning"));
    if (totals)
        std::cout << " (" << count(totals->maps, "map") << ", " << count(totals->commonEvents, "common event")
                  << ", " << count(totals->comments, "comment") << ", " << count(totals->commands, "Quillory command")
                  << ")";
    std::cout << '\n';
    // Warnings alone leave the status at 0.
    return errors > 0 ? 1 : 0;
}
