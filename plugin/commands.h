// plugin/commands.h: the comment-command interpreter.
#pragma once

#include <cstdint>

#include "host/host.h"

namespace quillory {

// A truth value: a number is true when not 0; a text when it starts with T, t, Y or y.
bool parameterToBool(const CommentParameter& parameter);

// Brings an angle into [0, 360] by whole turns (360 stays 360, 720 gives 360,
// -360 gives 0) and rounds it to a 32-bit float. Exactly the result of adding
// or subtracting 360 one turn at a time, computed in bounded time;
// infinities and NaN give 0.
float normalizeAngle(double degrees);

// Runs one comment. False when the command word is one of the plugin's.
bool interpretComment(const ParsedComment& comment);

}  // namespace quillory
