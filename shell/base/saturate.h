// Conversions to pixel integers. Window pixels are 16-bit and pixel arithmetic is 32-bit;
// a value beyond the range is pinned to its edge, where a plain conversion would wrap a
// far-off point onto the window (or, from a double, be undefined).
#pragma once

#include <cmath>
#include <cstdint>

namespace shell {

// trunc toward zero as a pixel position: NaN gives 0 and values beyond the int32 range
// saturate.
inline int32_t TruncToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);  // cast truncates toward zero
}

// v pinned to the int32 range.
inline int32_t Saturate32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : (v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v));
}

// v pinned to the int16 range.
inline int16_t Saturate16(int64_t v) {
    return v > INT16_MAX ? INT16_MAX : (v < INT16_MIN ? INT16_MIN : static_cast<int16_t>(v));
}

}  // namespace shell
