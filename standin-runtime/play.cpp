// Plays a scene through the plugin for the stand-in runtime and writes what
// it draws as it is drawn, with the harness's writer: frames on worker
// threads through a bounded queue, the trace line by line, the contact sheet
// from frames picked as quillory-preview picks them.
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "standin-runtime/play.h"

namespace rt {

Played playScene(const harness::Plugin& plugin, const harness::Scene& scene, const harness::RunOptions& options,
                 std::string& error) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(options.out, ec);
    if (ec) return error = "cannot create " + options.out.string() + ": " + ec.message(), Played::OutputFailed;

    std::ofstream trace;
    fs::path tracePart;
    if (options.trace) {
        tracePart = *options.trace;
        tracePart += ".part";
        trace.open(tracePart, std::ios::binary);
        if (!trace) return error = "cannot write " + options.trace->string(), Played::OutputFailed;
    }
    auto dropTrace = [&] {
        if (!options.trace) return;
        trace.close();
        std::error_code ignored;
        fs::remove(tracePart, ignored);
    };

    // The contact sheet's frames, picked evenly from all the scene draws.
    const size_t total = harness::countFrames(scene);
    const size_t shown = std::min<size_t>(total, 64);
    std::vector<harness::Frame> sheet;
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    harness::FrameWriter writer(options.out, options.raw, threads);

    harness::RunSinks sinks;
    bool writeFailed = false;
    sinks.frame = [&](size_t number, harness::Frame&& frame, std::string& why) {
        const size_t k = number - 1;
        if (sheet.size() < shown && k == sheet.size() * total / shown) sheet.push_back(frame);
        if (!writer.add(number, std::move(frame))) return writeFailed = true, why = writer.error(), false;
        return true;
    };
    sinks.trace = [&](const std::string& line) {
        if (options.trace) trace << line << '\n';
    };

    harness::RunResult result;
    const bool ran = harness::runScene(plugin, scene, result, error, sinks);
    const bool written = writer.finish();
    if (!ran || !written) {
        dropTrace();
        if (ran) return error = writer.error(), Played::OutputFailed;
        return writeFailed ? Played::OutputFailed : Played::SceneFailed;  // the writer's error, or the scene's
    }
    if (options.trace) {
        trace.close();
        if (!trace) return dropTrace(), error = "cannot write " + options.trace->string(), Played::OutputFailed;
        fs::rename(tracePart, *options.trace, ec);
        if (ec) {
            dropTrace();
            return error = "cannot write " + options.trace->string() + ": " + ec.message(), Played::OutputFailed;
        }
    }
    if (!sheet.empty() && !harness::writeLabelledSheet(options.out / "contact.png", sheet, {}, error))
        return Played::OutputFailed;
    return Played::Done;
}

size_t peakMemoryKiB() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PeakWorkingSetSize / 1024;
}

}  // namespace rt
