// standin-runtime/play.h: a scene played through the plugin with its frames
// and trace written as they come, as quillory-preview writes them, and the
// process's peak memory.
#pragma once

#include <cstddef>
#include <string>

#include "harness/harness.h"

namespace rt {

enum class Played { Done, SceneFailed, OutputFailed };

// Runs the scene through `plugin`; each frame goes to the harness's writer
// threads as it is drawn (frame-NNNN.png, and .rgb565 with options.raw) and
// each trace line to options.trace as it comes (beside it, renamed at the
// end), so that memory stays flat however many frames the scene draws. The
// contact sheet's frames (at most 64) are the only ones kept. `error` says
// what failed.
Played playScene(const harness::Plugin& plugin, const harness::Scene& scene, const harness::RunOptions& options,
                 std::string& error);

// The most memory the process has held so far (its peak working set), in KiB.
size_t peakMemoryKiB();

}  // namespace rt
