// The example scenes' screens and traces as recorded (examples/example.scene
// and examples/tour.scene on the game quillory-make-example writes): any change to the floor, the
// sky, the sprites' projection, order or drawing shows in these.
#pragma once

#include <cstdint>
#include <string_view>

namespace testing_support {

constexpr int kExampleFrames = 20;
// FNV-1a of the frames' raw RGB565 files one after the other, and of the trace file.
constexpr uint64_t kExampleScreensHash = 0x0331bdd4e1e12859u;
constexpr uint64_t kExampleTraceHash = 0x379b81a58e8e319eu;

// The same for examples/tour.scene (map 2, the newer words).
constexpr int kTourFrames = 24;
constexpr uint64_t kTourScreensHash = 0x96717917d8defc1du;
constexpr uint64_t kTourTraceHash = 0x9b1d6e26a779464eu;

constexpr uint64_t kFnvStart = 0xcbf29ce484222325u;
constexpr uint64_t fnv1a(std::string_view bytes, uint64_t h = kFnvStart) {
    for (const char c : bytes) h = (h ^ uint8_t(c)) * 0x100000001b3u;
    return h;
}

}  // namespace testing_support
