// The --script file: one step per line, "#" starts a comment line.
//   FRAME KEY          a key of the key map ("Shift+" before it holds Shift)
//   FRAME shot FILE    the view as a PNG, as F12 writes it
//   FRAME window FILE  the whole window as a PNG
//   FRAME print        the lines to paste, as P prints them
//   FRAME quit         the end (Esc also prints; quit does not)
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

#include "standin/encoding.h"
#include "tools/preview/preview.h"
#include "tools/tune/tune.h"

namespace tune {

namespace {

// The cast matters: std::tolower is undefined for negative values, which bytes above 127 have
// where char is signed.
std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// Stops at the first bad line. steps then holds the lines read before it, not yet sorted, so it is
// of use only when the result is true.
bool parseScript(const std::string& text, const std::filesystem::path& file, std::vector<ScriptStep>& steps,
                 std::string& error) {
    steps.clear();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Captures number by reference and so names the line being read at the time of the call.
    auto fail = [&](const std::string& what) {
        error = file.string() + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string frame, word;
        // Skips blank lines and lines whose first visible character is "#". Further along a line
        // "#" has no special meaning: in "5 Q # note" it is an error, as text after the key.
        if (!(words >> frame) || frame[0] == '#') continue;
        ScriptStep step;
        // Kept for checkScriptOutputs, whose labels name the script line of an output file.
        step.line = number;
        // The whole word has to be the number: "12a" stops at the a and is refused, and so is
        // "+12", as from_chars takes no plus sign.
        const auto [end, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), step.frame);
        if (ec != std::errc() || end != frame.data() + frame.size() || step.frame < 1 || step.frame > 100000000)
            return fail("a step starts with its frame number, 1 to 100000000, not \"" + frame + "\"");
        if (!(words >> word)) return fail("expected FRAME KEY, FRAME shot FILE, FRAME window FILE, print or quit");
        std::string rest;
        // Takes the rest of the line in one piece, so a file name may contain spaces.
        std::getline(words, rest);
        // Trims both ends, including the carriage return of a script with Windows line ends. If
        // nothing but blanks is left, find_first_not_of gives npos and all is erased; in the next
        // line npos + 1 is 0, which also leaves an empty text.
        rest.erase(0, rest.find_first_not_of(" \t"));
        rest.erase(rest.find_last_not_of(" \t\r") + 1);
        const std::string w = lowered(word);
        if (w == "shot" || w == "window") {
            if (rest.empty()) return fail(w + " needs a file");
            step.kind = w == "shot" ? ScriptStep::Shot : ScriptStep::Window;
            // A relative name is joined to the script's folder; an absolute one replaces it.
            step.file = file.parent_path() / standin::pathOf(rest);
        } else if (w == "print" || w == "quit") {
            if (!rest.empty()) return fail("nothing may follow " + w);
            step.kind = w == "print" ? ScriptStep::Print : ScriptStep::Quit;
        } else {
            if (!rest.empty()) return fail("one key a line");
            step.kind = ScriptStep::Key;
            step.key = word;
            // Tests for the prefix in the lowered word but cuts it from the original: "shift+F12"
            // sets shift and leaves "F12".
            if (w.rfind("shift+", 0) == 0) {
                step.shift = true;
                step.key = word.substr(6);
            }
            // Refusing unknown names here lets main ignore what press returns for script keys.
            if (!inKeyMap(step.key)) return fail("\"" + step.key + "\" is not a key of the key map");
        }
        steps.push_back(std::move(step));
    }
    // Must be stable: steps of the same frame keep the order of their lines, which main follows
    // when it runs them.
    std::stable_sort(steps.begin(), steps.end(),
                     [](const ScriptStep& a, const ScriptStep& b) { return a.frame < b.frame; });
    return true;
}

bool readScript(const std::filesystem::path& file, std::vector<ScriptStep>& steps, std::string& error) {
    std::ifstream in(file);
    if (!in) return error = file.string() + ": cannot open the script", false;
    std::stringstream text;
    text << in.rdbuf();
    return parseScript(text.str(), file, steps, error);
}

// Gathers the files the tuner may read and the files the script will write, then has
// preview::checkApart compare them. Nothing is opened for writing here.
bool checkScriptOutputs(const Setup& setup, const std::filesystem::path& script,
                        const std::vector<ScriptStep>& steps, std::string& error) {
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs = preview::gameInputs(setup.game, setup.map, setup.sets);
    inputs.push_back(script);
    // Without a named charset there is nothing to add here. A name that is not found adds nothing
    // either and is not an error at this point.
    if (!setup.heroCharset.empty())
        if (const std::optional<standin::GraphicFile> found = standin::findGraphic(
                standin::textOf(setup.game), standin::state().rtpFolders, "CharSet/" + setup.heroCharset))
            inputs.push_back(standin::pathOf(found->path()));
    // Keys load any graphic of these folders (N the panoramas, S the sprite lines).
    for (const char* folder : {"CharSet", "ChipSet", "Panorama", "Picture"}) {
        const std::optional<std::string> found = standin::findFile(standin::textOf(setup.game), folder);
        std::error_code ec;
        // A folder the game does not have is skipped. With the error code one that cannot be
        // opened gives an empty listing instead of an exception.
        if (!found || !fs::is_directory(setup.game / *found, ec)) continue;
        for (const fs::directory_entry& e : fs::directory_iterator(setup.game / *found, ec)) inputs.push_back(e.path());
    }
    std::vector<preview::OutputFile> outputs;
    // Key, print and quit steps name no output file. The label holds the script's path and line,
    // so that the message can point to the step.
    for (const ScriptStep& step : steps)
        if (step.kind == ScriptStep::Shot || step.kind == ScriptStep::Window)
            outputs.push_back({script.string() + ":" + std::to_string(step.line) + ": " +
                                   (step.kind == ScriptStep::Shot ? "shot" : "window"),
                               step.file});
    return preview::checkApart(outputs, std::nullopt, inputs, error);
}

}  // namespace tune
