/*
 * Rounds, floors or truncates a float, then narrows it through one shared saturating step.
 */
#include "state/convert.h"

#include <cmath>
#include <limits>

namespace {

// Casting NaN or an out-of-range float is undefined, so NaN gives 0 and 40000 gives 32767.
int16_t saturate(float v) {
    if (std::isnan(v)) return 0;
    if (v >= static_cast<float>(std::numeric_limits<int16_t>::max())) return std::numeric_limits<int16_t>::max();
    if (v <= static_cast<float>(std::numeric_limits<int16_t>::min())) return std::numeric_limits<int16_t>::min();
    return static_cast<int16_t>(v);
}

}  // namespace

int16_t convert_detail::roundOutOfRange(float v) { return saturate(std::round(v)); }
int16_t floorToWhole(float v) { return saturate(std::floor(v)); }
int16_t truncateToWhole(float v) { return saturate(std::trunc(v)); }
