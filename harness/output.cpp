// The harness's files: frames as PNG and raw RGB565, the contact sheet, the
// trace lines, the map texture, and the outputs of a run written all at once.
#include <algorithm>
#include <cmath>

#include "host/host.h"
#include "standin/encoding.h"
#include "standin/standin.h"
#include "harness/harness.h"

namespace harness {

// Pixels come out in the order they went in, three bytes each with no row padding, so pixel (x, y)
// starts at (y * width + x) * 3. writeLabelledSheet relies on this when it copies whole rows.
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

// The file is touched only after encoding has succeeded, so a frame that cannot be encoded leaves
// whatever stood at the path.
bool writeFramePng(const std::filesystem::path& path, const Frame& frame, std::string& error) {
    std::vector<uint8_t> bytes;
    return frameToPngBytes(frame, bytes, error) && writeFileReplacing(path, bytes, error);
}

bool writeFrameRaw(const std::filesystem::path& path, const Frame& frame, std::string& error) {
    std::vector<uint8_t> bytes;
    bytes.reserve(frame.pixels.size() * 2);
    for (const uint16_t p : frame.pixels) {
        // The low byte goes first whatever the machine's own byte order: 0xF800 is written as 00
        // F8. No header is written, so a reader has to know the frame's size.
        bytes.push_back(uint8_t(p & 0xFF));
        bytes.push_back(uint8_t(p >> 8));
    }
    return writeFileReplacing(path, bytes, error);
}

namespace {

// A 5 x 7 font for the labels of the contact sheet: digits and the marks of numbers.
struct Glyph {
    char c;
    uint8_t rows[7];  // bit 4 is the left column
};
// Row value 14 is 01110 in binary, which lights the three middle columns; 31 lights all five.
constexpr Glyph kGlyphs[] = {
    {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},   {'2', {14, 17, 1, 2, 4, 8, 31}},
    {'3', {31, 2, 4, 2, 1, 17, 14}},     {'4', {2, 6, 10, 18, 31, 2, 2}},  {'5', {31, 16, 30, 1, 1, 17, 14}},
    {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},    {'8', {14, 17, 17, 14, 17, 17, 14}},
    {'9', {14, 17, 17, 15, 1, 2, 12}},   {'.', {0, 0, 0, 0, 0, 12, 12}},   {'-', {0, 0, 0, 31, 0, 0, 0}},
    {',', {0, 0, 0, 0, 12, 4, 8}},       {'e', {0, 0, 14, 17, 31, 16, 14}}, {'+', {0, 4, 4, 31, 4, 4, 0}},
};
constexpr int kScale = 2;

// Draws `text` at (x, y) of an RGB picture `width` wide, white on a black box, clipped to the picture.
void drawLabel(std::vector<uint8_t>& rgb, size_t width, size_t height, size_t x, size_t y, const std::string& text) {
    // A character takes six font columns, five of glyph and one of space, and the box adds a
    // margin. Four characters at scale 2 give 4 * 12 + 4 = 52 pixels by 18.
    const size_t boxW = text.size() * 6 * kScale + 2 * kScale, boxH = 9 * kScale;
    for (size_t py = y; py < std::min(height, y + boxH); ++py)
        for (size_t px = x; px < std::min(width, x + boxW); ++px) std::fill_n(&rgb[(py * width + px) * 3], 3, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* glyph = nullptr;
        for (const Glyph& g : kGlyphs)
            if (g.c == text[i]) glyph = &g;
        // A character without a glyph still takes up its cell, because positions come from i; it
        // shows as a black gap.
        if (glyph == nullptr) continue;
        for (size_t row = 0; row < 7; ++row)
            for (size_t column = 0; column < 5; ++column) {
                // The shift brings the wanted column down to bit 0. Row value 16 (10000) is lit at
                // column 0 alone, where it is shifted by 4.
                if ((glyph->rows[row] >> (4 - column) & 1) == 0) continue;
                for (size_t dy = 0; dy < kScale; ++dy)
                    for (size_t dx = 0; dx < kScale; ++dx) {
                        const size_t px = x + kScale + (i * 6 + column) * kScale + dx;
                        const size_t py = y + kScale + row * kScale + dy;
                        // Tested for each pixel, since a glyph may cross the picture's edge and a
                        // write past the right side would land in the next row.
                        if (px < width && py < height) std::fill_n(&rgb[(py * width + px) * 3], 3, 255);
                    }
            }
    }
}

}  // namespace

bool writeContactSheet(const std::filesystem::path& path, const std::vector<Frame>& frames, std::string& error) {
    if (frames.empty()) {
        error = "no frames were drawn";
        return false;
    }
    const size_t shown = std::min<size_t>(frames.size(), 64);
    std::vector<Frame> picked;
    // Spreads the picks evenly over the run, starting with the first frame. With 130 frames, i = 1
    // picks frame 2 and i = 63 picks frame 127; with 64 or fewer, each index picks itself.
    for (size_t i = 0; i < shown; ++i) picked.push_back(frames[i * frames.size() / shown]);
    return writeLabelledSheet(path, picked, {}, error);
}

bool writeLabelledSheet(const std::filesystem::path& path, const std::vector<Frame>& frames,
                        const std::vector<std::string>& labels, std::string& error) {
    if (frames.empty()) return error = "no frames were drawn", false;
    const size_t shown = frames.size();
    const size_t columns = std::min<size_t>(shown, 8);
    // Rounds up, so a partly filled last row gets its place: 9 frames in 8 columns give (9 + 7) /
    // 8 = 2 rows.
    const size_t rows = (shown + columns - 1) / columns;
    const size_t gap = 4, cellW = kScreenWidth + gap, cellH = kScreenHeight + gap;
    // Each cell carries the gap on its left and top; the extra gap closes the right and bottom
    // edges.
    const size_t width = columns * cellW + gap, height = rows * cellH + gap;
    // The grey value 40 stays visible in the gaps and in the empty cells of the last row.
    std::vector<uint8_t> sheet(width * height * 3, 40);
    for (size_t i = 0; i < shown; ++i) {
        const std::vector<uint8_t> rgb = toRgb888(frames[i].pixels);
        const size_t ox = gap + (i % columns) * cellW, oy = gap + (i / columns) * cellH;
        // Rows are copied by the fixed screen size, so each frame must hold a full screen of
        // pixels.
        for (size_t y = 0; y < size_t(kScreenHeight); ++y)
            std::copy_n(&rgb[y * kScreenWidth * 3], kScreenWidth * 3, &sheet[((oy + y) * width + ox) * 3]);
        // There may be fewer labels than frames. The label is drawn after the copy, or the frame
        // would cover it.
        if (i < labels.size() && !labels[i].empty()) drawLabel(sheet, width, height, ox, oy, labels[i]);
    }
    std::vector<uint8_t> bytes;
    return encodePng(int32_t(width), int32_t(height), sheet, bytes, error) && writeFileReplacing(path, bytes, error);
}

bool writeTexture(const std::filesystem::path& path, const std::optional<standin::IndexedPng>& texture,
                  std::string& error) {
    if (!texture) return error = "--texture: no map texture was painted (the scene has no load_map_to_texture)", false;
    // The picture is written under a neighbouring name and then renamed, so a failed write leaves
    // an existing file at the path as it was.
    std::filesystem::path part = path;
    part += ".part";
    if (!standin::writeIndexedPng(standin::textOf(part), *texture, error)) {
        std::error_code ec;
        std::filesystem::remove(part, ec);
        return error = "cannot write " + standin::textOf(path) + ": " + error, false;
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) return error = "cannot write " + standin::textOf(path) + ": " + ec.message(), false;
    return true;
}

std::string frameName(size_t index, const char* extension) {
    char name[64];
    // Indexes count from 0 and names from 1: index 0 gives frame-0001. The zeros keep names in
    // order when sorted as text, up to 9999.
    std::snprintf(name, sizeof name, "frame-%04zu.%s", index + 1, extension);
    return name;
}

std::string traceDraw(size_t frame, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                      int32_t sw, int32_t sh, std::string_view image) {
    char line[256];
    std::snprintf(line, sizeof line, "frame=%zu dst=%d,%d,%d,%d src=%d,%d,%d,%d image=", frame, dx, dy, dw, dh, sx,
                  sy, sw, sh);
    std::string traced(line);
    // The image name is appended outside the fixed buffer, so a long one is not cut short.
    traced += image;
    return traced;
}

std::string traceMessage(const std::string& caption, const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '\n') escaped += "\\n";
        else if (c == '\\') escaped += "\\\\";
        else escaped += c;
    }
    return "message caption=" + caption + " text=" + escaped;
}

// Stops at the first failure, and the files written before it stay.
bool writeOutputs(const RunResult& result, const RunOptions& options, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(options.out, ec);
    if (ec) {
        error = "cannot create " + standin::textOf(options.out) + ": " + ec.message();
        return false;
    }
    for (size_t i = 0; i < result.frames.size(); ++i) {
        if (!writeFramePng(options.out / frameName(i, "png"), result.frames[i], error)) return false;
        if (options.raw && !writeFrameRaw(options.out / frameName(i, "rgb565"), result.frames[i], error)) return false;
    }
    // A scene without a draw is no mistake, but writeContactSheet refuses an empty list, so it is
    // not called then.
    if (!result.frames.empty() && !writeContactSheet(options.out / "contact.png", result.frames, error)) return false;
    if (options.trace) {
        std::string text;
        for (const std::string& line : result.trace) text += line + '\n';
        if (!writeFileReplacing(*options.trace, std::vector<uint8_t>(text.begin(), text.end()), error)) return false;
    }
    if (options.texture && !writeTexture(*options.texture, result.texture, error)) return false;
    return true;
}

}  // namespace harness
