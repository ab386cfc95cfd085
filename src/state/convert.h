#pragma once

#include <cstdint>

// The three ways the game turns a real into a 16-bit whole number. Each
// saturates at the ends of the 16-bit range, so no value can wrap around.
inline int16_t roundToWhole(float v);  // to the nearest, halves away from zero
int16_t floorToWhole(float v);         // the largest whole number not above v
int16_t truncateToWhole(float v);      // the fraction dropped, towards zero

namespace convert_detail {
int16_t roundOutOfRange(float v);  // NaN or beyond the 16-bit range
}

inline int16_t roundToWhole(float v) {
    // Inside the 16-bit range the fraction of a float is exact, so the whole
    // part and the rest decide the rounding without a library call or a
    // branch; it is inline, as it runs for every point the chart draws.
    if (!(v > -32768.5f && v < 32767.5f)) [[unlikely]]
        return convert_detail::roundOutOfRange(v);
    const int32_t whole = static_cast<int32_t>(v);
    const float rest = v - static_cast<float>(whole);
    return static_cast<int16_t>(whole + static_cast<int32_t>(rest >= 0.5f) - static_cast<int32_t>(rest <= -0.5f));
}
