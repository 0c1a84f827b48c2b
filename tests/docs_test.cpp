// The examples of README.md and of the designers' README in the Windows
// bundle, run: each tool command of a block against the example game, each
// comment line through quillory-lint. A documented example that fails fails
// here.
//
// What counts as an example:
// - README.md: in a ``` block, a line starting with build/release/quillory-
//   is a command; a line starting with @ or "Comment: @" is a comment line.
// - packaging/windows/README.txt: an indented line starting with
//   quillory-NAME.exe is a command (natively, \ reads as /); a line starting
//   with "Comment: @", or with @ when indented by more than two spaces, is a
//   comment line (the two-space table of "All commands" lists the forms).
// A command line holding [ or ] is a synopsis, not an example; one with two
// spaces in a row is a line of the bundle's list of files.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/fixture.h"
#include "support/tool.h"

namespace {

namespace fs = std::filesystem;
using testing_support::runProgram;
using testing_support::ToolRun;

struct Examples {
    std::vector<std::string> commands;  // the tool's name, then its arguments
    std::vector<std::string> comments;
};

std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    const size_t last = line.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
}

std::vector<std::string> linesOf(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::optional<std::string> commentOf(const std::string& text) {
    if (text.starts_with("Comment: @")) return text.substr(9);
    if (text.starts_with("@")) return text;
    return std::nullopt;
}

Examples mainReadme() {
    Examples found;
    bool inBlock = false;
    for (const std::string& line : linesOf(QUILLORY_README)) {
        if (line.starts_with("```")) {
            inBlock = !inBlock;
            continue;
        }
        if (!inBlock) continue;
        const std::string text = trimmed(line);
        if (text.starts_with("build/release/quillory-")) {
            if (text.find_first_of("[]") == std::string::npos) found.commands.push_back(text.substr(14));
        } else if (const auto comment = commentOf(text)) {
            found.comments.push_back(*comment);
        }
    }
    return found;
}

Examples bundleReadme() {
    Examples found;
    for (const std::string& line : linesOf(QUILLORY_BUNDLE_README)) {
        const size_t indent = line.find_first_not_of(' ');
        if (indent == 0 || indent == std::string::npos) continue;
        std::string text = trimmed(line);
        const size_t exe = text.find(".exe");
        if (text.starts_with("quillory-") && exe != std::string::npos && exe < text.find(' ')) {
            if (text.find_first_of("[]") != std::string::npos || text.find("  ") != std::string::npos) continue;
            text.erase(exe, 4);
#ifndef _WIN32
            for (char& c : text)
                if (c == '\\') c = '/';
#endif
            found.commands.push_back(text);
        } else if (text.starts_with("Comment: @") || (indent > 2 && text.starts_with("@"))) {
            found.comments.push_back(*commentOf(text));
        }
    }
    return found;
}

std::string toolPath(const std::string& name) {
    if (name == "quillory-preview") return QUILLORY_PREVIEW;
    if (name == "quillory-lint") return QUILLORY_LINT;
    if (name == "quillory-make-example") return QUILLORY_MAKE_EXAMPLE;
    if (name == "quillory-tune") return QUILLORY_TUNE;
    return {};
}

class Docs : public testing_support::PluginTest {
protected:
    fs::path game;
    void SetUp() override {
        PluginTest::SetUp();
        game = folder / "game";
        ASSERT_EQ(runProgram(QUILLORY_MAKE_EXAMPLE, game.string()).status, 0);
    }

    // Runs the commands in order in `work` (placeholders of a game folder
    // read as the example game); each failure is reported with its output.
    void runCommands(const std::vector<std::string>& commands, const fs::path& work) {
        fs::create_directories(work);
        const fs::path before = fs::current_path();
        fs::current_path(work);
        std::ofstream(work / "quit.script") << "3 quit\n";
#ifdef _WIN32
        _putenv_s("SDL_VIDEODRIVER", "offscreen");
#else
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
#endif
        for (std::string command : commands) {
            for (const std::string placeholder : {"GAME_DIR", "C:\\Games\\MyGame", "C:/Games/MyGame"})
                for (size_t at; (at = command.find(placeholder)) != std::string::npos;)
                    command.replace(at, placeholder.size(), game.string());
            const std::string name = command.substr(0, command.find(' '));
            std::string arguments = command.size() > name.size() ? command.substr(name.size() + 1) : "";
            const std::string program = toolPath(name);
            if (name == "quillory-tune") {
                if (program.empty()) continue;  // not built without SDL2
                arguments += " --script quit.script";
            }
            if (program.empty()) {
                ADD_FAILURE() << "no such tool: " << command;
                continue;
            }
            const ToolRun run = runProgram(program, arguments);
            EXPECT_EQ(run.status, 0) << command << "\n" << run.output;
        }
        fs::current_path(before);
    }

    // The comment lines, each as one comment, through quillory-lint with the
    // example game's map for context: an error fails.
    void lintComments(const std::vector<std::string>& comments) {
        std::string input;
        for (const std::string& c : comments) input += c + "\n";
        const ToolRun run = runProgram(QUILLORY_LINT, "--game " + testing_support::quoted(game.string()) + " --map 1 -",
                                       &input);
        EXPECT_EQ(run.status, 0) << input << run.output;
    }
};

TEST_F(Docs, TheReadmeExamplesRun) {
    const Examples e = mainReadme();
    EXPECT_FALSE(e.commands.empty());  // the extraction still finds the blocks
    EXPECT_FALSE(e.comments.empty());
    runCommands(e.commands, folder / "work");
    lintComments(e.comments);
}

TEST_F(Docs, TheBundleReadmeExamplesRun) {
    const Examples e = bundleReadme();
    EXPECT_FALSE(e.commands.empty());
    EXPECT_FALSE(e.comments.empty());
    // The bundle's example.scene and tour.scene: examples/example.scene and
    // examples/tour.scene with their game folder the "example" one the README
    // makes (scripts/windows.sh stages them so).
    const fs::path work = folder / "work";
    fs::create_directories(work);
    for (const char* path : {QUILLORY_EXAMPLE_SCENE, QUILLORY_TOUR_SCENE}) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream scene;
        scene << in.rdbuf();
        std::string text = scene.str();
        const size_t at = text.find("\ngame .\n");
        ASSERT_NE(at, std::string::npos) << path;
        text.replace(at, 8, "\ngame example\n");
        std::ofstream(work / fs::path(path).filename(), std::ios::binary) << text;
    }
    runCommands(e.commands, work);
    lintComments(e.comments);
}

}  // namespace

namespace {

// Every tool prints the build's one version, the version CHANGELOG.md opens
// with.
TEST(Version, EveryToolPrintsTheBuildsVersion) {
    const std::pair<const char*, std::string> tools[] = {
        {"quillory-preview", QUILLORY_PREVIEW},
        {"quillory-lint", QUILLORY_LINT},
        {"quillory-make-example", QUILLORY_MAKE_EXAMPLE},
        {"quillory-tune", QUILLORY_TUNE},
    };
    for (const auto& [name, program] : tools) {
        if (program.empty()) continue;  // quillory-tune without SDL2
        const ToolRun run = runProgram(program, "--version");
        EXPECT_EQ(run.status, 0) << name;
        EXPECT_EQ(trimmed(run.output), std::string(name) + " " + QUILLORY_EXPECTED_VERSION) << name;
    }
}

TEST(Version, TheChangeLogOpensWithTheBuildsVersion) {
    std::string first;
    for (const std::string& line : linesOf(QUILLORY_CHANGELOG))
        if (line.starts_with("## ")) {
            first = line.substr(3);
            break;
        }
    EXPECT_EQ(first.substr(0, first.find(' ')), QUILLORY_EXPECTED_VERSION);
}

}  // namespace
