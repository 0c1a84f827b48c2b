// Runs a program of the project through the shell and captures what it prints.
#include "support/tool.h"

#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/fixture.h"

namespace testing_support {

// Programs run through popen, which hands one command string to the shell, so an argument with
// spaces or quotes has to go through quoted first. runProgram joins program and arguments as given
// and adds the redirections itself. Input goes by way of a temporary file, because the pipe is
// opened for reading only.
std::string quoted(const std::string& text) {
#ifdef _WIN32
    std::string s = "\"";
    size_t backslashes = 0;
    for (const char c : text) {
        if (c == '"') s.append(backslashes + 1, '\\');  // the backslashes before it doubled, then \"
        backslashes = c == '\\' ? backslashes + 1 : 0;
        s += c;
    }
    s.append(backslashes, '\\');  // before the closing quote
    return s + "\"";
#else
    std::string s = "'";
    // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
    for (const char c : text) s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
#endif
}

ToolRun runProgram(const std::string& program, const std::string& arguments, const std::string* input) {
    std::string command = program + " " + arguments;
    std::filesystem::path inputFolder;
    if (input != nullptr) {
        inputFolder = newTempFolder("quillory-input-");
        if (inputFolder.empty()) return {-1, {}};
        const std::filesystem::path inputFile = inputFolder / "input";
        std::ofstream(inputFile, std::ios::binary) << *input;
        command += " < " + inputFile.string();
    }
    command += " 2>&1";
    ToolRun run{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe != nullptr) {
        char buffer[4096];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
        const int status = ::pclose(pipe);
#ifdef _WIN32
        run.status = status;  // the program's exit code itself
#else
        // pclose gives a wait status here, not an exit code; an end by signal becomes -1.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    }
    std::error_code ignored;
    // Comes after pclose, which waits for the command reading this file.
    if (!inputFolder.empty()) std::filesystem::remove_all(inputFolder, ignored);
    return run;
}

}  // namespace testing_support
