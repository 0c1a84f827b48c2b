// Output paths against the files a run reads and against each other, as the
// file system sees them, so that no output replaces an input or another output.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>
#include <memory>

#include "host/game_data.h"
#include "plugin/command_table.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace preview {

namespace fs = std::filesystem;

namespace {

// The size test must come first, since std::equal reads as many characters of b as a has. The
// casts keep negative char values out of tolower, where they are undefined.
bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A bare file name has an empty parent, which would fail the existence test in sameFile; "."
// stands for the current folder instead.
fs::path folderOf(const fs::path& path) { return path.parent_path().empty() ? fs::path(".") : path.parent_path(); }

// False when either path is missing or the file system reports an error, so an output not yet
// written matches nothing here. samePlace covers that case by name.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec) && !ec;
}

// A data file of the game folder (a map, the database, the map tree) by its
// name, found as the runtime finds it, or as written when it is not there.
void addGameFile(const fs::path& folder, const std::string& name, std::vector<fs::path>& inputs) {
    if (name.empty()) return;
    const std::string base = standin::textOf(folder);
    // A file that isn't found is still listed, so an output aimed at its name in that folder is
    // refused as well.
    inputs.push_back(standin::pathOf(standin::joinPath(base, standin::findFile(base, name).value_or(name))));
}

// A graphic by its name as a comment or the database writes it: the file the
// run reads, found as the runtime finds it (the game folder, then the RTP;
// as written, then with each graphic extension), or the name as written in
// the game folder when it is nowhere.
void addGraphic(const fs::path& folder, const std::string& name, std::vector<fs::path>& inputs) {
    if (name.empty()) return;
    // The search uses the RTP folders held in the shared state at the moment of the call, so they
    // have to be set before the inputs are gathered.
    const std::optional<standin::GraphicFile> found =
        standin::findGraphic(standin::textOf(folder), standin::state().rtpFolders, name);
    if (found) inputs.push_back(standin::pathOf(found->path()));
    else addGameFile(folder, name, inputs);
}

// Follows the statements in order, with `game` as the current folder against which later maps,
// graphics and comments are resolved. `inputs` refers to the caller's list, which must outlive the
// walk; entries are appended without removing duplicates. `parsed` is one buffer reused for each
// comment. sceneInputs fills the first three fields by position, so their order matters.
struct InputWalk {
    fs::path sceneFolder;
    fs::path game;
    std::vector<fs::path>& inputs;
    std::unique_ptr<ParsedComment> parsed = std::make_unique<ParsedComment>();

    void databaseOf(const fs::path& folder) {
        addGameFile(folder, "RPG_RT.ldb", inputs);
        addGameFile(folder, "RPG_RT.lmt", inputs);
    }

    void walk(const std::vector<harness::Statement>& statements) {
        for (const harness::Statement& s : statements) {
            // The body is walked once, whatever the repeat count, and a `game` inside it stays in
            // force after the block.
            if (s.word == "repeat") {
                walk(s.body);
            } else if (s.word == "game" && !s.args.empty()) {
                // Resolved from the scene file's folder, not from the previous game folder, so
                // successive `game` statements don't build on each other.
                game = standin::pathOf(standin::joinPath(standin::textOf(sceneFolder), s.args[0]));
                databaseOf(game);
            } else if (s.word == "map" && !s.args.empty()) {
                const int32_t id = int32_t(harness::intArg(s, 0, 0));
                // Listed before the map is read, so it counts as an input even when reading fails.
                // In that case `why` is dropped and the map adds no graphics.
                addGameFile(game, host::mapFileName(id), inputs);
                std::string why;
                if (const std::optional<harness::GameMap> map = harness::readGameMap(game, id, why)) {
                    addGraphic(game, "ChipSet/" + map->chipsetGraphic, inputs);
                    // The empty name has to be caught here: with the prefix in front, addGraphic
                    // would no longer see it as empty.
                    if (!map->panorama.empty()) addGraphic(game, "Panorama/" + map->panorama, inputs);
                    for (const standin::LcfEvent& e : map->events)
                        if (e.hasPage && !e.charset.empty()) addGraphic(game, "CharSet/" + e.charset, inputs);
                }
            } else if (s.word == "chipset" && !s.args.empty()) {
                addGraphic(game, "ChipSet/" + s.args[0], inputs);
            } else if ((s.word == "hero" && s.args.size() > 3) || (s.word == "event" && s.args.size() > 4)) {
                addGraphic(game, "CharSet/" + s.args[s.word == "hero" ? 3 : 4], inputs);
            } else if (s.word == "@") {
                comment(s.comment);
            }
        }
    }

    // The text parameters of a command that name a file of the game folder.
    void comment(const std::string& text) {
        *parsed = ParsedComment{};
        // The buffer is reset just before, so that no parameter of the previous comment can
        // linger. The game folder in force at this point is the one its paths are looked up in.
        standin::parseCommentInto(text, *parsed);
        const quillory::CommandInfo* command = quillory::findCommand(parsed->command);
        if (command == nullptr) return;
        // Bounded by both the command's declared parameters and the number parsed, so trailing
        // parameters left out of the comment aren't read.
        for (size_t i = 0; i < command->parameters.size() && i < size_t(parsed->parameterCount); ++i) {
            const quillory::ParameterInfo& p = command->parameters[i];
            if (p.kind == quillory::ParameterKind::Text && p.unit == "path" && parsed->parameters[i].kind != 0)
                addGraphic(game, parsed->parameters[i].text, inputs);
        }
    }
};

}  // namespace

bool samePlace(const fs::path& a, const fs::path& b) {
    if (sameFile(a, b)) return true;
    return sameIgnoringCase(a.filename().string(), b.filename().string()) && sameFile(folderOf(a), folderOf(b));
}

bool isOwnOutputName(const std::string& name) {
    std::string lower(name);
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    // Removes the five characters of the suffix, so frame-0001.png.part is judged as
    // frame-0001.png.
    if (lower.ends_with(".part")) lower.resize(lower.size() - 5);
    if (lower == "contact.png") return true;
    if (!lower.starts_with("frame-")) return false;
    const size_t dot = lower.find('.');
    // "frame-" takes 6 characters, so a first dot at 10 or later means at least four digits, as
    // frameName pads them. frame-10000.png passes; frame-001.png has its dot at 9 and doesn't.
    if (dot == std::string::npos || dot < 10) return false;
    for (size_t i = 6; i < dot; ++i)
        if (!std::isdigit(static_cast<unsigned char>(lower[i]))) return false;
    // Taken from the first dot, so frame-0001.x.png yields ".x.png" and is not an own name.
    const std::string extension = lower.substr(dot);
    return extension == ".png" || extension == ".rgb565";
}

std::vector<fs::path> sceneInputs(const harness::Scene& scene, const fs::path& gameFolder) {
    std::vector<fs::path> inputs;
    std::error_code ec;
    if (fs::is_regular_file(scene.file, ec)) inputs.push_back(scene.file);
    InputWalk walk{folderOf(scene.file), gameFolder, inputs};
    // The starting folder's database goes in before the walk, because a scene without a `game`
    // statement would otherwise never list it.
    walk.databaseOf(gameFolder);
    walk.walk(scene.statements);
    return inputs;
}

// Builds a small scene, one `map` statement followed by the comments, so both kinds of run share a
// single walk.
std::vector<fs::path> gameInputs(const fs::path& gameFolder, int32_t mapId, const std::vector<std::string>& comments) {
    harness::Scene scene;
    // A placeholder whose parent is the game folder; sceneInputs lists the scene file only if it
    // is a regular file, so this name normally adds nothing.
    scene.file = gameFolder / "(none)";
    harness::Statement map;
    map.word = "map";
    map.args = {std::to_string(mapId)};
    scene.statements.push_back(map);
    for (const std::string& line : comments) {
        harness::Statement s;
        s.word = "@";
        s.comment = line;
        scene.statements.push_back(std::move(s));
    }
    return sceneInputs(scene, gameFolder);
}

bool checkApart(const std::vector<OutputFile>& outputs, const std::optional<fs::path>& outFolder,
                const std::vector<fs::path>& inputs, std::string& error) {
    // Always false without `outFolder`, which makes the dereferences in the messages below valid:
    // they are reached only after this has returned true.
    auto ownOutputIn = [&](const fs::path& path) {
        return outFolder && isOwnOutputName(path.filename().string()) && sameFile(folderOf(path), *outFolder);
    };
    // Runs even when `outputs` is empty, since the frames and contact sheet can replace an input
    // without any named output.
    for (const fs::path& input : inputs)
        if (ownOutputIn(input))
            return error = "--out " + outFolder->string() + " holds " + input.string() +
                           ", which the run reads, under a name of the previewer's own frames (frame-NNNN, "
                           "contact.png), which it replaces: choose another output folder",
                   false;
    for (size_t i = 0; i < outputs.size(); ++i) {
        const OutputFile& o = outputs[i];
        for (const fs::path& input : inputs)
            if (samePlace(o.path, input))
                return error = o.option + " " + o.path.string() + " would replace " + input.string() +
                               ", which the run reads: choose another file",
                       false;
        if (ownOutputIn(o.path))
            return error = o.option + " " + o.path.string() + " would replace a file of --out " +
                           outFolder->string() + " (its frames and contact.png): choose another name",
                   false;
        // Looking only at earlier outputs compares each pair once and never an output with itself;
        // the message names the later one first.
        for (size_t j = 0; j < i; ++j)
            if (samePlace(o.path, outputs[j].path))
                return error = o.option + " " + o.path.string() + " and " + outputs[j].option + " " +
                               outputs[j].path.string() + " are one file: give each output its own",
                       false;
    }
    return true;
}

}  // namespace preview
