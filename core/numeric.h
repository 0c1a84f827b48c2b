// core/numeric.h: the conversions of numbers that the plugin's rules fix.
//
// Every conversion of a floating-point value to an integer or to a 32-bit
// float goes through these, so that huge, infinite and NaN values give a
// defined result instead of undefined behaviour. They are inline: the sprite
// projection calls them several times per sprite and frame.
#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quillory {

// Truncation toward zero, saturated to the 32-bit range; NaN gives 0.
inline int32_t toInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Truncation toward zero, saturated to the 64-bit range; NaN gives 0.
inline int64_t toInt64(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// Rounding to the nearest 32-bit float; values beyond the float range become
// infinities exactly as IEEE rounding gives them.
inline float toFloat32(double value) {
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX)) {
        // Beyond FLT_MAX: IEEE round-to-nearest gives FLT_MAX up to half an ulp
        // above it (2^128 - 2^103, a tie, rounds to even: infinity).
        constexpr double limit = 0x1.ffffffp127;
        const float magnitude = std::fabs(value) >= limit ? std::numeric_limits<float>::infinity() : FLT_MAX;
        return value < 0 ? -magnitude : magnitude;
    }
    return static_cast<float>(value);
}

// The low 16 bits of a value, as stored in the unsigned 16-bit sprite fields.
constexpr uint16_t low16(int64_t value) { return static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu); }

// A stored 16-bit field read back as a signed number.
constexpr int32_t asSigned16(uint16_t value) { return value >= 0x8000u ? int32_t(value) - 0x10000 : int32_t(value); }

}  // namespace quillory
