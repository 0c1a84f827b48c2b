// view/view.h: the mode 7 view, drawn when the host draws the configured picture.
//
//   floor/        drawFloor: the rows above the horizon and the perspective floor
//                 (floor/floor.h: its files, and which rows take which loops)
//   textures.cpp  setBackground, setBoundaryTexture
#pragma once

#include <cstdint>
#include <string>

#include "core/frame_view.h"
#include "core/state.h"
#include "host/host.h"

namespace quillory {

// The floor point under screen column 0 of row r and the step from one
// column to the next. Without wrapping the steps are rounded to 32-bit floats.
struct FloorRow {
    double x0, y0, dX, dY;
    double distance = 0;  // D, the row's distance ahead of the eye in map pixels
};
FloorRow floorRowQuantities(int32_t r, const FrameView& frame, bool wrapping);

// The ways drawFloor can draw its rows (FloorPath, core/state.h).
// Automatic is the widest one this CPU runs, or the one that the environment
// variable QUILLORY_FLOOR_PATH names (scalar, sse2, avx2) when it is
// available.
bool floorPathAvailable(FloorPath path);
// The path drawFloor uses from now on; one this CPU cannot run counts as Automatic.
void setFloorPath(FloorPath path);
// The path drawFloor uses (never Automatic).
FloorPath floorPath();
const char* floorPathName(FloorPath path);

// The samples a floor pixel takes along each side for a floorSamples
// setting (set_floor_samples): 2 or 4 as set, 1 (the plain floor) for any
// other value.
int32_t floorSampleSide(int32_t setting);

// The rows above the horizon and the perspective floor, for the frame's view.
void drawFloor(const FrameView& frame);

void setBackground(const std::string& path);
void setBoundaryTexture(int32_t column, int32_t row);

}  // namespace quillory
