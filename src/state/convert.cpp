#include "state/convert.h"

#include <cmath>
#include <limits>

namespace {

int16_t saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(std::numeric_limits<int16_t>::max())) return std::numeric_limits<int16_t>::max();
    if (v <= static_cast<float>(std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

}  // namespace

int16_t roundToWhole(float v) {
    // Inside the 16-bit range the fraction of a float is exact, so the whole
    // part and the rest decide the rounding without a library call; this runs
    // for every point the chart draws.
    if (!(v > -32768.5f && v < 32767.5f)) return saturate(std::round(v));
    const int32_t whole = static_cast<int32_t>(v);
    const float rest = v - static_cast<float>(whole);
    return static_cast<int16_t>(rest >= 0.5f ? whole + 1 : rest <= -0.5f ? whole - 1 : whole);
}
int16_t floorToWhole(float v) { return saturate(std::floor(v)); }
int16_t truncateToWhole(float v) { return saturate(std::trunc(v)); }
