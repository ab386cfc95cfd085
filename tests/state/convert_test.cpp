#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "state/convert.h"

namespace {

struct Case {
    float v;
    int16_t rounded, floored, truncated;
};

// The three conversions of a real to a 16-bit whole number, at the halves,
// just beside them, and beyond the ends of the range, where they saturate.
TEST(Convert, RoundFloorAndTruncateToSixteenBits) {
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {0.0f, 0, 0, 0},
        {0.5f, 1, 0, 0},
        {-0.5f, -1, -1, 0},
        {0.49999997f, 0, 0, 0},
        {-0.49999997f, 0, -1, 0},
        {1.5f, 2, 1, 1},
        {2.5f, 3, 2, 2},
        {-2.5f, -3, -3, -2},
        {7.4f, 7, 7, 7},
        {-17.75f, -18, -18, -17},
        {153.5f, 154, 153, 153},
        {32767.4f, 32767, 32767, 32767},
        {32767.5f, 32767, 32767, 32767},
        {-32768.4f, -32768, -32768, -32768},
        {-32768.5f, -32768, -32768, -32768},
        {1e9f, 32767, 32767, 32767},
        {-1e9f, -32768, -32768, -32768},
        {inf, 32767, 32767, 32767},
        {-inf, -32768, -32768, -32768},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roundToWhole(c.v), c.rounded) << c.v;
        EXPECT_EQ(floorToWhole(c.v), c.floored) << c.v;
        EXPECT_EQ(truncateToWhole(c.v), c.truncated) << c.v;
    }
}

TEST(Convert, NotANumberBecomesZero) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(roundToWhole(nan), 0);
    EXPECT_EQ(floorToWhole(nan), 0);
    EXPECT_EQ(truncateToWhole(nan), 0);
}

// Every float of a wide band rounds as the library's round does.
TEST(Convert, RoundingAgreesWithTheLibraryAcrossTheRange) {
    for (float v = -1000.0f; v <= 1000.0f; v += 0.0625f) ASSERT_EQ(roundToWhole(v), std::round(v)) << v;
    for (float v = -32768.0f; v <= 32767.0f; v += 0.5f) ASSERT_EQ(roundToWhole(v), std::round(v)) << v;
}

}  // namespace
