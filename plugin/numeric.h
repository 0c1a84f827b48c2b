// plugin/numeric.h: the conversions of numbers that the plugin's rules fix.
//
// Every conversion of a floating-point value to an integer or to a 32-bit
// float goes through these, so that huge, infinite and NaN values give a
// defined result instead of undefined behaviour.
#pragma once

#include <cstdint>

namespace quillory {

// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
int32_t toInt32(double value);

// Truncation toward zero, saturated to the 64-bit range; NaN gives 0.
int64_t toInt64(double value);

// Rounding to the nearest 32-bit float; values beyond the float range become
// infinities exactly as IEEE rounding gives them.
float toFloat32(double value);

// The low 16 bits of a value, as stored in the unsigned 16-bit sprite fields.
constexpr uint16_t low16(int64_t value) { return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu); }

// A stored 16-bit field read back as a signed number.
constexpr int32_t asSigned16(uint16_t value) { return value >= 0x8000u ? int32_t(value) - 0x10000 : int32_t(value); }

}  // namespace quillory
