#include "support/tool.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace testing_support {

ToolRun runProgram(const std::string& program, const std::string& arguments, const std::string* input) {
    std::string command = program + " " + arguments;
    std::filesystem::path inputFile;
    if (input != nullptr) {
        char name[] = "/tmp/quillory-input-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0) return {-1, {}};
        ::close(fd);
        inputFile = name;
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
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (!inputFile.empty()) std::filesystem::remove(inputFile);
    return run;
}

}  // namespace testing_support
