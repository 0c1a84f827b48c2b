// fuzz/support.h: what every fuzz target shares. Each target defines
// LLVMFuzzerTestOneInput; the same source is linked with libFuzzer (clang)
// or with replay_main.cpp, which runs the checked-in corpus as a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "standin/standin.h"

namespace fuzzing {

// Stops the run with a message when `ok` is false: a finding beyond a crash.
void require(bool ok, std::string_view what);

// A game folder of this process, made once (the example game written by the
// project's own code), removed at exit.
const std::filesystem::path& exampleGame();

// An empty scratch folder of this process, made once, removed at exit.
const std::filesystem::path& scratchFolder();

// The plugin as at load and a new stand-in world on `folder`: what each
// input starts from.
void startWorld(const std::filesystem::path& folder);

// Clears the screen, has the host draw picture `picture`, and requires the
// guard space around the screen to be untouched.
void drawAndCheck(int32_t picture = 1);

// Runs one comment line as the host does: parsed, then handed to onComment.
void comment(std::string_view text);

// The reset, then: every image the plugin made has been destroyed.
void resetAndCheck();

void writeBytes(const std::filesystem::path& path, std::span<const uint8_t> bytes);

// What every reader of a graphic format is held to, for an image `image`
// that `decode` read from `file`: one byte per pixel; `encode`d again and
// decoded it is unchanged; read from a file named Picture/`fileName` it is
// the same; and found by its name without the extension, as the panorama and
// as the hero's sheet, it gives frames that keep the guard space.
void checkGraphic(const standin::IndexedPng& image, std::span<const uint8_t> file, const std::string& fileName,
                  bool (*decode)(const std::vector<uint8_t>&, standin::IndexedPng&, std::string&),
                  bool (*encode)(const standin::IndexedPng&, std::vector<uint8_t>&));

// Takes fixed-size pieces from the front of the input; zeros once it is used up.
struct Input {
    std::span<const uint8_t> data;
    uint8_t byte() {
        if (data.empty()) return 0;
        const uint8_t b = data[0];
        data = data.subspan(1);
        return b;
    }
};

}  // namespace fuzzing

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
