// The previewer's scene reader, and short scenes run on the example game.
//
// Input: a scene file. Checks: a refused scene names the file and line; a
// scene that reads and runs briefly (at most 400 statements, 10 frames,
// maps of at most 65536 tiles) writes one frame per draw, leaves the guard
// space around the screen untouched, and the reset destroys every image the
// plugin made.
#include <algorithm>
#include <charconv>
#include <string>

#include "fuzz/support.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace {

struct Cost {
    int64_t statements = 0;
    int64_t draws = 0;
    bool tooLarge = false;
};

// A number argument as the scene reader takes it (decimal, or hexadecimal after 0x).
int64_t wholeNumber(const std::vector<std::string>& args, size_t i) {
    int64_t v = 0;
    if (i >= args.size()) return v;
    std::string_view t = args[i];
    const bool hex = t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    if (hex) t.remove_prefix(2);
    std::from_chars(t.data(), t.data() + t.size(), v, hex ? 16 : 10);
    return v;
}

// What running the statements costs, `times` times over; stops counting past the limits.
void addCost(const std::vector<harness::Statement>& statements, int64_t times, Cost& cost) {
    for (const harness::Statement& s : statements) {
        if (cost.statements > 400 || cost.draws > 10) return;
        cost.statements += times;
        if (s.word == "draw") cost.draws += times;
        if (s.word == "map_size" && wholeNumber(s.args, 0) * wholeNumber(s.args, 1) > (1 << 16)) cost.tooLarge = true;
        if (s.word == "game") cost.tooLarge = true;  // another folder: nothing of the example game to read
        if (s.word == "repeat" && s.count > 0)
            addCost(s.body, std::min<int64_t>(times * std::min<int64_t>(s.count, 1000), 1000), cost);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = fuzzing::exampleGame() / "fuzz.scene";
    fuzzing::startWorld(fuzzing::exampleGame());
    const std::string text(reinterpret_cast<const char*>(data), size);
    harness::Scene scene;
    std::string error;
    if (!harness::parseSceneText(text, file, scene, error)) {
        fuzzing::require(error.rfind(file.string() + ":", 0) == 0, "a refused scene does not name its file and line");
        return 0;
    }
    Cost cost;
    addCost(scene.statements, 1, cost);
    if (cost.statements > 400 || cost.draws > 10 || cost.tooLarge) return 0;
    harness::RunResult result;
    if (harness::runScene(scene, result, error, false))
        fuzzing::require(int64_t(result.frames.size()) == cost.draws, "a frame per draw");
    else
        fuzzing::require(error.rfind(file.string() + ":", 0) == 0, "a failed statement does not name its line");
    fuzzing::require(standin::screenGuardsIntact(), "a write landed outside the screen");
    fuzzing::resetAndCheck();
    return 0;
}
