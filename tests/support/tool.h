// Runs one of the project's programs as a designer would, from a shell.
#pragma once

#include <string>

namespace testing_support {

struct ToolRun {
    int status;          // the exit status (-1 when the program could not be started)
    std::string output;  // standard output and standard error together
};

// `text` as one argument of a command line for runProgram: in single quotes
// for the POSIX shell, in double quotes with \" for each quote on Windows
// (cmd and the C runtime's reading of the command line).
std::string quoted(const std::string& text);

// `program arguments 2>&1`, with `input` on standard input when given.
ToolRun runProgram(const std::string& program, const std::string& arguments, const std::string* input = nullptr);

}  // namespace testing_support
