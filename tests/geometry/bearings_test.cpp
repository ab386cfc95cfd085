/*
 * Checks compassBearing, which gives radians clockwise from north, from 0 up to but not including
 * a full turn, and angleBetween, which gives the smaller angle between two bearings. A Game
 * carries the last bearing from call to call, and a zero vector reads it back, so the order of
 * calls matters.
 */
#include <gtest/gtest.h>

#include "geometry/bearings.h"
#include "state/game.h"

namespace {

struct BearingCase {
    float east, north, bearing;
};

TEST(CompassBearing, PointsOfTheCompass) {
    // Angles start at north, so the tangent is east over north: for 3 and 4 the bearing is
    // atan(3/4), about 0.6435.
    const BearingCase cases[] = {
        {0, 1, 0},
        {1, 0, HALF_PI},
        {0, -1, PI},
        {-1, 0, THREE_HALVES_PI},
        {1, 1, PI / 4},
        {-1, 1, TWO_PI - PI / 4},
        {1, -1, PI - PI / 4},
        {-1, -1, THREE_HALVES_PI - PI / 4},
        {3, 4, 0.6435011f},
    };
    for (const auto& c : cases) {
        Game g;
        EXPECT_NEAR(compassBearing(g, c.east, c.north), c.bearing, 1e-5f) << c.east << ", " << c.north;
        EXPECT_EQ(g.lastBearing, compassBearing(g, c.east, c.north));
    }
}

TEST(CompassBearing, JustWestOfNorthIsJustBelowAFullTurn) {
    Game g;
    // The raw angle is about -0.001, which has to wrap to a full turn less 0.001.
    const float b = compassBearing(g, -0.001f, 1);
    EXPECT_LT(b, TWO_PI);
    EXPECT_GT(b, TWO_PI - 0.002f);
}

TEST(CompassBearing, StaysInsideAFullTurn) {
    Game g;
    // The grid includes (0, 0), which repeats the bearing of the pair before it, (0, -0.25): PI.
    for (float east : {-1.0f, -0.25f, 0.0f, 0.25f, 5.0f})
        for (float north : {-2.0f, -0.25f, 0.0f, 0.25f, 3.0f}) {
            const float b = compassBearing(g, east, north);
            EXPECT_GE(b, 0.0f);
            EXPECT_LT(b, TWO_PI);
        }
}

TEST(CompassBearing, ZeroVectorGivesThePreviousResultOfAnyCaller) {
    Game g;
    EXPECT_EQ(compassBearing(g, 0, 0), 0.0f);  // nothing asked before: north
    compassBearing(g, 0, -1);
    EXPECT_EQ(compassBearing(g, 0, 0), PI);
    compassBearing(g, -1, 0);
    EXPECT_EQ(compassBearing(g, 0, 0), THREE_HALVES_PI);
    EXPECT_EQ(compassBearing(g, -0.0f, 0), THREE_HALVES_PI);
}

TEST(AngleBetween, FoldsIntoHalfATurn) {
    struct Case {
        float a, b, angle;
    };
    // 0.1 and 6.2 lie 6.1 apart, more than half a turn, so the answer goes the other way round:
    // about 0.183.
    const Case cases[] = {
        {0.1f, 6.2f, TWO_PI - 6.1f}, {6.2f, 0.1f, TWO_PI - 6.1f}, {0, PI, PI},       {1, 2, 1},
        {2, 1, 1},                   {0, TWO_PI, 0},               {HALF_PI, THREE_HALVES_PI, PI},
        {0, 4, TWO_PI - 4},
    };
    for (const auto& c : cases) EXPECT_NEAR(angleBetween(c.a, c.b), c.angle, 1e-6f) << c.a << ", " << c.b;
    EXPECT_NEAR(angleBetween(0.1f, 6.2f), 0.183f, 0.0005f);
}

}  // namespace
