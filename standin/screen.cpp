// The 320 x 240 screen, with guard space before, after and between its rows.
#include "standin/standin.h"

namespace standin {

void setScreenLayout(int32_t linePixels, bool bottomUp) {
    Screen& s = state().screen;
    if (linePixels < kScreenWidth) linePixels = kScreenWidth;
    s.linePixels = linePixels;
    s.memory.assign(2 * kGuardPixels + size_t(linePixels) * kScreenHeight, kGuardPattern);
    for (int32_t r = 0; r < kScreenHeight; ++r) {
        const size_t stored = size_t(bottomUp ? kScreenHeight - 1 - r : r);
        for (int32_t x = 0; x < kScreenWidth; ++x) s.memory[kGuardPixels + stored * size_t(linePixels) + size_t(x)] = 0;
    }
    s.canvas.row0 = s.memory.data() + kGuardPixels + (bottomUp ? size_t(kScreenHeight - 1) * size_t(linePixels) : 0);
    s.canvas.lineSize = (bottomUp ? -1 : 1) * linePixels * int32_t(sizeof(uint16_t));
}

static uint16_t* rowOf(int32_t y) {
    Screen& s = state().screen;
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(s.canvas.row0) + int64_t(y) * s.canvas.lineSize);
}

void clearScreen(uint16_t colour) {
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) rowOf(y)[x] = colour;
}

uint16_t screenPixel(int32_t x, int32_t y) { return rowOf(y)[x]; }

std::vector<uint16_t> screenPixels() {
    std::vector<uint16_t> out(size_t(kScreenWidth) * kScreenHeight);
    for (int32_t y = 0; y < kScreenHeight; ++y)
        for (int32_t x = 0; x < kScreenWidth; ++x) out[size_t(y) * kScreenWidth + size_t(x)] = rowOf(y)[x];
    return out;
}

bool screenGuardsIntact() {
    const Screen& s = state().screen;
    for (size_t i = 0; i < s.memory.size(); ++i) {
        if (i >= kGuardPixels && i < s.memory.size() - kGuardPixels) {
            const size_t column = (i - kGuardPixels) % size_t(s.linePixels);
            if (column < size_t(kScreenWidth)) continue;  // a visible pixel
        }
        if (s.memory[i] != kGuardPattern) return false;
    }
    return true;
}

}  // namespace standin

namespace host {
ScreenCanvas* screenCanvas() { return &standin::state().screen.canvas; }
}  // namespace host
