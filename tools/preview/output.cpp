/*
 * Saves a finished run to disk and formats the lines of its trace. writeOutputs drives the work:
 * it makes the folder, then writes the frames, the contact sheet, the trace and the texture in
 * that order. Each step reports failure as false with a reason in `error`, and the first failure
 * ends the sequence, leaving earlier files in place.
 */
#include <algorithm>
#include <cmath>
#include <fstream>

#include "host/host.h"
#include "standin/standin.h"
#include "tools/preview/preview.h"

namespace preview {

std::vector<uint8_t> toRgb888(const std::vector<uint16_t>& rgb565) {
    std::vector<uint8_t> out;
    out.reserve(rgb565.size() * 3);
    for (const uint16_t p : rgb565) {
        const Rgb888 c = expandRgb565(p);
        out.push_back(c.r);
        out.push_back(c.g);
        out.push_back(c.b);
    }
    return out;
}

bool writeFramePng(const std::filesystem::path& path, const Frame& frame, std::string& error) {
    return standin::writeRgbPng(path.string(), kScreenWidth, kScreenHeight, toRgb888(frame.pixels), error);
}

// Each pixel goes out low byte first on any host, with no header: 0xF800 becomes 00 F8.
bool writeFrameRaw(const std::filesystem::path& path, const Frame& frame, std::string& error) {
    std::ofstream out(path, std::ios::binary);
    for (const uint16_t p : frame.pixels) {
        const char bytes[2] = {char(p & 0xFF), char(p >> 8)};
        out.write(bytes, 2);
    }
    if (!out) error = "cannot write " + path.string();
    return bool(out);
}

bool writeContactSheet(const std::filesystem::path& path, const std::vector<Frame>& frames, std::string& error) {
    if (frames.empty()) {
        error = "no frames were drawn";
        return false;
    }
    const size_t shown = std::min<size_t>(frames.size(), 64);
    const size_t columns = std::min<size_t>(shown, 8);
    // `shown` is at least 1 here, so there is no division by zero. Rounding up keeps a part-filled
    // last row: 10 frames give 8 columns and (10 + 7) / 8 = 2 rows.
    const size_t rows = (shown + columns - 1) / columns;
    // A cell carries the gap on its right and bottom; the extra `gap` in width and height closes
    // the left and top edges.
    const size_t gap = 4, cellW = kScreenWidth + gap, cellH = kScreenHeight + gap;
    const size_t width = columns * cellW + gap, height = rows * cellH + gap;
    std::vector<uint8_t> sheet(width * height * 3, 40);
    for (size_t i = 0; i < shown; ++i) {
        // Up to 64 frames this is frame i itself; beyond that it samples evenly across the run.
        // With 100 frames, i = 1 takes frame 1 and i = 63 takes 6300 / 64 = 98.
        const Frame& frame = frames[i * frames.size() / shown];
        const std::vector<uint8_t> rgb = toRgb888(frame.pixels);
        const size_t ox = gap + (i % columns) * cellW, oy = gap + (i / columns) * cellH;
        for (size_t y = 0; y < size_t(kScreenHeight); ++y)
            std::copy_n(&rgb[y * kScreenWidth * 3], kScreenWidth * 3, &sheet[((oy + y) * width + ox) * 3]);
    }
    return standin::writeRgbPng(path.string(), int32_t(width), int32_t(height), sheet, error);
}

// Numbers start at 1, so index 0 with png gives frame-0001.png. isOwnOutputName recognises this
// pattern, so the two must change together.
std::string frameName(size_t index, const char* extension) {
    char name[64];
    std::snprintf(name, sizeof name, "frame-%04zu.%s", index + 1, extension);
    return name;
}

std::string traceDraw(size_t frame, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, std::string_view image) {
    char line[256];
    std::snprintf(line, sizeof line, "frame=%zu dst=%d,%d,%d,%d src=%d,%d,%d,%d image=", frame, dx, dy, dw, dh, sx,
                  sy, sw, sh);
    std::string traced(line);
    traced += image;
    return traced;
}

// Backslashes are doubled too, so a typed \n stays distinct from a real line break in the text.
std::string traceMessage(const std::string& caption, const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\\') escaped += "\\\\";
        else escaped += c;
    }
    return "message caption=" + caption + " text=" + escaped;
}

bool writeOutputs(const RunResult& result, const RunOptions& options, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options.out, ec);
    if (ec) {
        error = "cannot create " + options.out.string() + ": " + ec.message();
        return false;
    }
    for (size_t i = 0; i < result.frames.size(); ++i) {
        if (!writeFramePng(options.out / frameName(i, "png"), result.frames[i], error)) return false;
        if (options.raw && !writeFrameRaw(options.out / frameName(i, "rgb565"), result.frames[i], error)) return false;
    }
    // A run without frames is no failure here, though writeContactSheet itself refuses an empty
    // list.
    if (!result.frames.empty() && !writeContactSheet(options.out / "contact.png", result.frames, error)) return false;
    if (options.trace) {
        std::ofstream out(*options.trace, std::ios::binary);  // \n lines on Windows too
        for (const std::string& line : result.trace) out << line << '\n';
        if (!out) return error = "cannot write " + options.trace->string(), false;
    }
    if (options.texture) {
        if (!result.texture) return error = "--texture: no map texture was painted", false;
        if (!standin::writeIndexedPng(options.texture->string(), *result.texture, error)) return false;
    }
    return true;
}

}  // namespace preview
