// plugin/commands.h: the comment-command interpreter and the conversions its
// handlers share. The words and their handlers are plugin/command_table.h's rows.
#pragma once

#include <cstdint>
#include <optional>

#include "host/host.h"

namespace quillory {

// A parameter's truth value, by the one rule of command_table.h's truthValue.
bool parameterToBool(const CommentParameter& parameter);

// Brings an angle into [0, 360] by whole turns (360 stays 360, 720 gives 360,
// -360 gives 0) and rounds it to a 32-bit float. Exactly the result of adding
// or subtracting 360 one turn at a time, computed in bounded time;
// infinities and NaN give 0.
float normalizeAngle(double degrees);

// The settings a camera given in degrees is written as (set_camera's
// formulas, stated in its command-table row): the floor draws row r as a
// level pinhole camera HEIGHT map pixels above the floor, of focal length
// SCALE pixels, whose horizon line is screen row -OFFSET.
struct CameraSettings {
    float zValue;          // set_z_value
    float textureScale;    // set_texture_scale
    int32_t horizonRow;    // set_horizon ROW
    int32_t horizonOffset; // set_horizon OFFSET
};
// PITCH brought into [0, 89] and FOV into [1, 179] degrees (infinities to
// the nearer end); none when either is NaN.
std::optional<CameraSettings> cameraSettings(double pitch, double fov, double height);

// Turns game switch `id` on or off, growing the switch array when `id` is
// past its end; an id below 1, or one the host cannot grow to, does nothing.
void writeGameSwitch(int32_t id, bool on);

// Runs one comment: the handler of the table's row for its word. False when
// the command word is one of the plugin's.
bool interpretComment(const ParsedComment& comment);

}  // namespace quillory
