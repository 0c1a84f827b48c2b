/*
 * Settles the inputs whose plain cast C++ leaves undefined first, then casts what remains, so the
 * order of the tests matters.
 */
#include "plugin/numeric.h"

#include <cfloat>
#include <cmath>
#include <limits>

namespace quillory {

int32_t toInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int64_t toInt64(double value) {
    if (std::isnan(value)) return 0;
    // As a double this literal rounds up to 2^63, one past the largest int64_t, so >= must catch
    // it before the cast.
    if (value >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

float toFloat32(double value) {
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX)) {
        // Beyond FLT_MAX: IEEE round-to-nearest gives FLT_MAX up to half an ulp
        // above it (2^128 - 2^103, a tie, rounds to even: infinity).
        const double limit = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
        const float magnitude = std::fabs(value) >= limit ? std::numeric_limits<float>::infinity() : FLT_MAX;
        return value < 0 ? -magnitude : magnitude;
    }
    // NaN and infinities also reach this cast and stay NaN and infinite; a finite value is within
    // float range here.
    return static_cast<float>(value);
}

}  // namespace quillory
