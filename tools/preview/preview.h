// quillory-preview: the command-line tool that plays a scene or a game's map
// through the plugin with the harness (harness/harness.h) and writes the
// frames; this header holds what only the tool has.
//
//   gif.cpp     the animated GIF
//   reference.cpp the command reference
//   paths.cpp   output paths against the run's inputs and each other
//   interrupt.cpp Ctrl-C, SIGTERM and a closed console window
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "harness/harness.h"
#include "plugin/command_table.h"

namespace preview {

using harness::Frame;

// ---- gif.cpp ----
// An animated GIF, looping, frames added in order.
class GifWriter {
public:
    GifWriter() = default;
    ~GifWriter();                                 // an unclosed GIF is removed
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    bool open(const std::filesystem::path& path, int delayCentiseconds, std::string& error);
    bool add(const Frame& frame, std::string& error);
    bool close(std::string& error);
    void discard();                               // closes and removes an unclosed GIF

private:
    void* gif_ = nullptr;
    std::filesystem::path path_, part_;
    int delay_ = 10;
};

// ---- reference.cpp ----
// The command reference from the plugin's command table: the README's
// "Commands" section, and the terminal's text of all commands or of one.
std::string commandsMarkdown();
std::string commandsText();
std::string commandText(const quillory::CommandInfo& command);
// The bundle README's list of commands: each form as a designer types it and
// what it does in a few words, with the default; two-space indent.
std::string commandsListText();

// ---- interrupt.cpp ----
// Notes Ctrl-C and SIGTERM (on Windows also Ctrl-Break and the console
// window closed) instead of ending the program; a second one ends it at once.
void catchInterrupts();
// Back to the system's handling; forgets a request.
void releaseInterrupts();
// The signal of the request that came (SIGINT, SIGTERM), 0 while none came.
int interruption();
// The partial files are removed: a closed console window may end the program now.
void interruptionHandled();
#ifdef _WIN32
// The console handler (a BOOL WINAPI routine taking the DWORD event).
int __stdcall onConsoleEvent(unsigned long event);
#endif

// ---- paths.cpp ----
// Two paths are one place as the file system sees them: the same file
// (through links, and in other letter case where the system ignores it), or
// names that differ only in letter case in one folder (the runtime's lookup
// takes either for the other).
bool samePlace(const std::filesystem::path& a, const std::filesystem::path& b);
// A name the previewer gives its own files in --out, letter case ignored:
// frame-NNNN.png, frame-NNNN.rgb565, contact.png, and their .part files.
bool isOwnOutputName(const std::string& name);
// The files a scene's run reads: the scene file and, in `gameFolder` and each
// game folder it names, the database and map tree, the map files of its map
// statements with their chipsets, panoramas and event charsets, the charsets
// and chipsets it names and the files its comments name.
std::vector<std::filesystem::path> sceneInputs(const harness::Scene& scene, const std::filesystem::path& gameFolder);
// The same for a map of a game folder and comment lines run on it.
std::vector<std::filesystem::path> gameInputs(const std::filesystem::path& gameFolder, int32_t mapId,
                                              const std::vector<std::string>& comments);
struct OutputFile {
    std::string option;              // "--trace", "shot" ...: how the user named it
    std::filesystem::path path;
};
// False, naming both paths, when an output is one of `inputs`, is another
// output, or (with `outFolder`) has the name of one of the previewer's own files
// there; also when an input there has such a name (the run replaces those).
bool checkApart(const std::vector<OutputFile>& outputs, const std::optional<std::filesystem::path>& outFolder,
                const std::vector<std::filesystem::path>& inputs, std::string& error);

}  // namespace preview
