// view/view.h: the mode 7 view, drawn when the host draws the configured picture.
//
//   frame.cpp     frameSineCosine, updateCamera, drawFrame (the body of onPictureDrawn)
//   floor.cpp     drawFloor: the rows above the horizon and the perspective floor
//   textures.cpp  setBackground, setBoundaryTexture
#pragma once

#include <cstdint>
#include <string>

#include "host/host.h"

namespace quillory {

// The frame's sine and cosine of `angle`, each rounded to a 32-bit float.
struct SineCosine {
    float sine;
    float cosine;
};
SineCosine frameSineCosine(float angle);

// The map scroll in whole pixels (sixteenths divided by 16, toward zero).
int32_t scrollPixels(int32_t sixteenths);

void updateCamera();

// The floor point under screen column 0 of row r and the step from one
// column to the next. Without wrapping the steps are rounded to 32-bit floats.
struct FloorRow {
    double x0, y0, dX, dY;
};
FloorRow floorRowQuantities(int32_t r, float sine, float cosine, bool wrapping);

// The ways drawFloor can draw its rows; all give the same pixels.
// Automatic is the widest one this CPU runs, or the one that the environment
// variable QUILLORY_FLOOR_PATH names (scalar, sse2, avx2, avx512) when it is
// available.
enum class FloorPath { Automatic, Scalar, Sse2, Avx2, Avx512 };
bool floorPathAvailable(FloorPath path);
// The path drawFloor uses from now on; one this CPU cannot run counts as Automatic.
void setFloorPath(FloorPath path);
// The path drawFloor uses (never Automatic).
FloorPath floorPath();
const char* floorPathName(FloorPath path);

void drawFloor(float sine, float cosine);
bool drawFrame(const HostPicture& picture);

void setBackground(const std::string& path);
void setBoundaryTexture(int32_t column, int32_t row);

}  // namespace quillory
