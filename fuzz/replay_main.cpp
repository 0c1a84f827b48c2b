// Replays inputs through a fuzz target's entry function, without libFuzzer:
// each argument is a file or a folder of files (taken in name order). A
// finding aborts; a clean pass prints how many inputs ran.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/support.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLORY_REPLAY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUILLORY_REPLAY_ASAN 1
#endif

#if QUILLORY_REPLAY_ASAN
// As libFuzzer's malloc limit does: one allocation far beyond what any input
// needs (the largest map texture is 256 MiB) is a finding, not a success that
// merely had the memory.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=512"; }
#endif

int main(int argc, char** argv) {
    std::vector<std::filesystem::path> files;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path = argv[i];
        if (std::filesystem::is_directory(path)) {
            for (const auto& entry : std::filesystem::directory_iterator(path))
                if (entry.is_regular_file()) files.push_back(entry.path());
        } else {
            files.push_back(path);
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "no inputs to replay\n");
        return 1;
    }
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::fprintf(stderr, "replaying %s (%zu bytes)\n", file.string().c_str(), bytes.size());
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
