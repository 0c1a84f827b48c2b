// The smoothed floor (set_floor_samples): each pixel of a floor row the mean
// of side x side samples, so that fine texture far away does not shimmer as
// the view turns.
//
// Where the samples sit. Sample (i, j) of pixel (x, r), i and j from 0 to
// side - 1, lies at screen column x + o(i) on screen row r + o(j), with
// o(i) = (2i + 1 - side) / (2 side): -1/4 and 1/4 for 2, -3/8 to 3/8 by
// quarters for 4, around the point the plain floor shows. Sub-row j is a row
// of its own, with the divisor (r + horizonOffset) + o(j) and its own D, dX,
// dY, X0, Y0 as floor.h states them for a whole row; sample column i of it
// is a row that starts o(i) steps further on:
//   X0' = X0 + o(i) dX, Y0' = Y0 + o(i) dY, the same dX and dY,
// and column x of that row is drawn as the plain floor draws column x of a
// row (the float rounding of the running position without wrapping, the
// boundary tile or black outside the map, the wrap modulo), by the same row
// paths: every sample row goes through passRow, fast or guarded, grouped
// for the vector paths or not, so that every path gives the same samples.
//
// The mean. Each sample's colour-table entry is the screen's 16-bit colour
// (RGB565); its red, green and blue (5, 6 and 5 bits) are summed over the
// n = side^2 samples and each sum becomes (sum + n / 2) / n, whole-number
// division (the mean rounded half up), written back as RGB565. The three
// sums are kept side by side in one 32-bit word: green moved 16 bits up,
// each field with room for 16 samples' sums.
//
// The sample rows of a few screen rows at a time go to the frame's scratch
// (FrameScratch::floorSamples); nothing is allocated.
#include "view/floor/floor.h"

namespace quillory::floorpass {

namespace {

// The offset of sample i of `side` from the pixel's point, in pixels.
double sampleOffset(int32_t i, int32_t side) { return double(2 * i + 1 - side) / double(2 * side); }

// RGB565 as 0000 0GGG GGG0 0000 RRRR R000 000B BBBB: blue in bits 0-4, red
// in 11-15, green in 21-26, with room above each for the sums of 16 samples.
constexpr uint32_t kFields = 0x07E0F81Fu;
constexpr uint32_t kFieldOnes = 0x00200801u;  // 1 in the lowest bit of each field

inline uint32_t spread(uint16_t c) { return (uint32_t(c) | uint32_t(c) << 16) & kFields; }

// Screen row `out` from its n sample rows, `shift` = log2 n.
void meanRow(uint16_t* out, const uint16_t (*samples)[kScreenWidth], int32_t n, int32_t shift) {
    uint32_t sum[kScreenWidth];
    for (int32_t x = 0; x < kScreenWidth; ++x) sum[x] = spread(samples[0][x]);
    for (int32_t s = 1; s < n; ++s) {
        const uint16_t* row = samples[s];
        for (int32_t x = 0; x < kScreenWidth; ++x) sum[x] += spread(row[x]);
    }
    const uint32_t half = uint32_t(n / 2) * kFieldOnes;
    for (int32_t x = 0; x < kScreenWidth; ++x) {
        const uint32_t m = ((sum[x] + half) >> shift) & kFields;
        out[x] = uint16_t(m | m >> 16);
    }
}

}  // namespace

void drawSmoothFloor(RowPass& pass, const ScreenCanvas& canvas, int32_t first, const FrameView& frame, int32_t side) {
    const int32_t n = side * side, shift = side == 2 ? 2 : 4;
    const int32_t rowsAtOnce = kFloorSampleRows / n;
    uint16_t (*scratch)[kScreenWidth] = frameScratch.floorSamples;
    double offsets[4];
    for (int32_t i = 0; i < side; ++i) offsets[i] = sampleOffset(i, side);
    for (int32_t top = first; top < kScreenHeight; top += rowsAtOnce) {
        const int32_t end = top + rowsAtOnce < kScreenHeight ? top + rowsAtOnce : kScreenHeight;
        for (int32_t r = top; r < end; ++r) {
            const double line = rowLine(r);
            for (int32_t j = 0; j < side; ++j) {
                const FloorRow q = lineRow(line + offsets[j], frame, pass.wrapping);
                for (int32_t i = 0; i < side; ++i) {
                    const FloorRow s{q.x0 + offsets[i] * q.dX, q.y0 + offsets[i] * q.dY, q.dX, q.dY, q.distance};
                    passRow(pass, scratch[(r - top) * n + j * side + i], s);
                }
            }
        }
        finishPass(pass);
        for (int32_t r = top; r < end; ++r) meanRow(rowAddress(canvas, r), scratch + (r - top) * n, n, shift);
    }
}

}  // namespace quillory::floorpass
