// The 320 x 240 screen, with guard space before, after and between its rows.
#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "standin/standin.h"

namespace standin {

// Replaces the whole buffer, so earlier pixels are lost and row pointers taken before the call
// must not be used after it. A width below 320 is raised to 320, which leaves no gap between rows.
void setScreenLayout(int32_t linePixels, bool bottomUp) {
    Screen& s = state().screen;
    if (linePixels < kScreenWidth) linePixels = kScreenWidth;
    s.linePixels = linePixels;
    s.memory.assign(2 * kGuardPixels + size_t(linePixels) * kScreenHeight, kGuardPattern);
    for (int32_t r = 0; r < kScreenHeight; ++r) {
        const size_t stored = size_t(bottomUp ? kScreenHeight - 1 - r : r);
        for (int32_t x = 0; x < kScreenWidth; ++x) s.memory[kGuardPixels + stored * size_t(linePixels) + size_t(x)] = 0;
    }
    // Bottom up, row 0 is the last one stored and the negative line size steps back through
    // memory: with 400 pixels a line, row0 is at index 4096 + 239 * 400 = 99696 and lineSize is
    // -800.
    s.canvas.row0 = s.memory.data() + kGuardPixels + (bottomUp ? size_t(kScreenHeight - 1) * size_t(linePixels) : 0);
    s.canvas.lineSize = (bottomUp ? -1 : 1) * linePixels * int32_t(sizeof(uint16_t));
}

// Steps in bytes because lineSize counts bytes and may be negative; y is not checked and must be 0
// to 239.
static uint16_t* rowOf(int32_t y) {
    Screen& s = state().screen;
    return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(s.canvas.row0) + int64_t(y) * s.canvas.lineSize);
}

// Fills n 16-bit pixels. On x86 a string store: for a long run it writes
// whole cache lines without reading them first, as memset does.
static void fillPixels(uint16_t* p, size_t n, uint16_t colour) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("rep stosw" : "+D"(p), "+c"(n) : "a"(colour) : "memory");
#else
    std::fill_n(p, n, colour);
#endif
}

void clearScreen(uint16_t colour) {
    const Screen& s = state().screen;
    // Holds only for a top-down layout without gaps; in any other, one long fill would overwrite
    // guard pixels or run the wrong way from row 0.
    if (s.canvas.lineSize == int32_t(sizeof(uint16_t)) * kScreenWidth) {
        fillPixels(rowOf(0), size_t(kScreenWidth) * kScreenHeight, colour);  // rows side by side
        return;
    }
    for (int32_t y = 0; y < kScreenHeight; ++y) fillPixels(rowOf(y), kScreenWidth, colour);
}

static void copyRow(uint16_t* to, const uint16_t* from) {
#if defined(__SSE2__)
    // Eight pixels a step divide 320 exactly, so no remainder is left.
    for (int32_t x = 0; x < kScreenWidth; x += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)));
#else
    std::copy_n(from, kScreenWidth, to);
#endif
}

uint16_t screenPixel(int32_t x, int32_t y) { return rowOf(y)[x]; }

std::vector<uint16_t> screenPixels() {
    std::vector<uint16_t> out(size_t(kScreenWidth) * kScreenHeight);
    for (int32_t y = 0; y < kScreenHeight; ++y)
        copyRow(out.data() + size_t(y) * kScreenWidth, rowOf(y));
    return out;
}

bool screenGuardsIntact() {
    const Screen& s = state().screen;
    for (size_t i = 0; i < s.memory.size(); ++i) {
        if (i >= kGuardPixels && i < s.memory.size() - kGuardPixels) {
            // Counted in storage order, so it serves both directions: at 400 pixels a line,
            // columns 320 to 399 are guard.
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
