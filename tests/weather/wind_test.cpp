#include <gtest/gtest.h>

#include <cmath>

#include "geometry/bearings.h"
#include "state/game.h"
#include "support/scenarios.h"
#include "weather/wind.h"

namespace {

TEST(Wind, AtTenOClockTheTrueWindIsTheGradientWind) {
    for (int16_t octant = 1; octant <= 8; ++octant)
        for (int16_t pressure = 1; pressure <= 2; ++pressure) {
            Game g = dayWith(octant, pressure, 13.5f);
            g.weather.waterTemperature = 60;  // a sea breeze would build after ten
            updateWind(g, 10.0f);
            const float expected = static_cast<float>(octant - 1) * PI / 4;
            EXPECT_NEAR(angleBetween(g.wind.trueWindDirection, expected), 0, 1e-5f) << "octant " << octant;
            EXPECT_NEAR(g.wind.trueWindSpeed, 13.5f, 1e-5f);
            EXPECT_EQ(g.wind.seaBreezeSpeed, 0);
            EXPECT_EQ(g.wind.seaBreezeNorth, 0);
            EXPECT_EQ(g.wind.seaBreezeEast, 0);
            EXPECT_EQ(g.wind.windNorthOut, g.wind.windNorth);
            EXPECT_EQ(g.wind.windEastOut, g.wind.windEast);
        }
}

TEST(Wind, DriftRatesFollowTheOctantAndThePressure) {
    struct Case {
        int16_t octant, pressure, veerRate, speedTrend;
    };
    const Case cases[] = {
        {1, 1, 0, 0},  {2, 1, -2, 0}, {3, 1, -2, 0}, {4, 1, -2, 1}, {5, 1, 0, 1},  {6, 1, 2, 1},
        {7, 1, 2, 0},  {8, 1, 2, 0},  {1, 2, 0, -1}, {2, 2, 1, -1}, {3, 2, 1, 0},  {4, 2, 1, 0},
        {5, 2, 0, 0},  {6, 2, -1, 0}, {7, 2, -1, 0}, {8, 2, -1, -1},
    };
    for (const auto& c : cases) {
        Game g = dayWith(c.octant, c.pressure, 12);
        updateWind(g, 11.0f);
        EXPECT_EQ(g.wind.veerRate, c.veerRate) << "octant " << c.octant << " pressure " << c.pressure;
        EXPECT_EQ(g.wind.speedTrend, c.speedTrend) << "octant " << c.octant << " pressure " << c.pressure;
        const float expected = static_cast<float>(c.octant - 1) * PI * 0.25f + static_cast<float>(c.veerRate) * 0.14f;
        EXPECT_FLOAT_EQ(g.wind.gradientDirection, expected);
    }
}

TEST(Wind, ShiftAtQuarterPastTenWithTwoCyclesIsHalfARadian) {
    Game g = dayWith(3, 2, 12);  // from the east, veering 0.14 radian an hour
    g.shore.shoreSide = 3;        // the coast to the south: the wind blows along it
    updateWind(g, 10.25f);
    const float unshifted = PI / 2 + 0.25f * 0.14f;
    EXPECT_NEAR(g.wind.trueWindDirection, unshifted + 0.5f, 1e-5f);
    EXPECT_EQ(g.wind.shiftDivisor, 2);
    EXPECT_NEAR(g.wind.windNorthOut, std::cos(unshifted + 0.5f) * 12, 1e-4f);
    EXPECT_NEAR(g.wind.windEastOut, std::sin(unshifted + 0.5f) * 12, 1e-4f);
}

TEST(Wind, LowPressureFromTheWestVeersOverTwoHours) {
    Game g = dayWith(7, 1, 15);
    updateWind(g, 12.0f);
    EXPECT_NEAR(g.wind.gradientDirection, THREE_HALVES_PI + 0.56f, 1e-6f);
    EXPECT_NEAR(g.wind.trueWindDirection, THREE_HALVES_PI + 0.56f, 3e-5f);  // the shift is back at nothing
    EXPECT_NEAR(g.wind.trueWindSpeed, 15, 1e-5f);
}

TEST(Wind, NeverBelowFourKnots) {
    // High pressure from the north loses a knot an hour: 6.3 knots at ten is 3.3 at one.
    Game g = dayWith(1, 2, 6.3f);
    updateWind(g, 13.0f);
    EXPECT_EQ(g.wind.trueWindSpeed, 4);
    EXPECT_NEAR(std::hypot(g.wind.windNorthOut, g.wind.windEastOut), 4, 1e-5f);
    // By five the gradient has turned right round: the wind comes from the south.
    updateWind(g, 17.0f);
    EXPECT_EQ(g.wind.trueWindSpeed, 4);
    EXPECT_NEAR(g.wind.trueWindDirection, PI, 1e-4f);
    EXPECT_LT(g.wind.windNorthOut, 0);
}

TEST(Wind, ShiftDivisorBecomesFiveOnceOnshoreAndStays) {
    Game g = dayWith(1, 1, 12);  // from the north, offshore with the coast to the north
    updateWind(g, 10.0f);
    EXPECT_EQ(g.wind.shiftDivisor, 2);
    g.weather.windOctant = 5;  // from the south, off the sea
    updateWind(g, 10.0f);
    EXPECT_EQ(g.wind.shiftDivisor, 5);
    g.weather.windOctant = 1;
    updateWind(g, 10.5f);
    EXPECT_EQ(g.wind.shiftDivisor, 5);
    // The shift now swings a fifth of a radian at most.
    updateWind(g, 10.25f);
    EXPECT_NEAR(g.wind.trueWindDirection, 0.2f, 1e-5f);
}

TEST(Wind, OnshoreAngleOfExactlyARightAngleLeavesTheDivisor) {
    // A gradient that has died away to nothing leaves the wind where the last
    // bearing was: due east, a right angle off the onshore south.
    Game g = dayWith(1, 2, 7);
    compassBearing(g, 1, 0);
    updateWind(g, 17.0f);
    EXPECT_EQ(g.wind.onshoreDirection, PI);
    EXPECT_EQ(angleBetween(g.wind.onshoreDirection, HALF_PI), HALF_PI);
    EXPECT_EQ(g.wind.shiftDivisor, 2);
    EXPECT_EQ(g.wind.trueWindSpeed, 4);
}

TEST(Wind, NegativeShiftFromTheNorthEndsJustBelowAFullTurn) {
    Game g = dayWith(1, 1, 12);
    g.wind.onshoreDirection = PI;  // as the forecast left it: before ten there is no sea breeze to set it
    g.wind.shiftCycles = 1;
    updateWind(g, 9.5f);
    EXPECT_NEAR(g.wind.trueWindDirection, TWO_PI - 0.5f, 1e-5f);
    for (float t = 9.0f; t <= 18.0f; t += 0.05f) {
        updateWind(g, t);
        EXPECT_GE(g.wind.trueWindDirection, 0);
        EXPECT_LE(g.wind.trueWindDirection, TWO_PI);
    }
}

TEST(SeaBreeze, StrongestAtTwoFromTheSea) {
    Game g = dayWith(1, 1, 12);
    g.weather.airTemperature = 85;
    g.weather.waterTemperature = 55;
    g.weather.humidityLevel = 3;
    updateSeaBreeze(g, 14.0f);
    EXPECT_NEAR(g.wind.seaBreezeSpeed, 30.0f / 3 * 1.1f, 1e-5f);
    EXPECT_EQ(g.wind.onshoreDirection, PI);
    EXPECT_NEAR(g.wind.seaBreezeDirection, PI + 0.4f, 1e-6f);
    EXPECT_NEAR(g.wind.seaBreezeNorth, std::cos(PI + 0.4f) * 11, 1e-4f);
    EXPECT_NEAR(g.wind.seaBreezeEast, std::sin(PI + 0.4f) * 11, 1e-4f);
    g.shore.shoreSide = 3;
    updateSeaBreeze(g, 12.0f);
    EXPECT_EQ(g.wind.onshoreDirection, TWO_PI);  // kept at a full turn, not brought back to 0
    EXPECT_NEAR(g.wind.seaBreezeSpeed, std::sin(PI / 4) * 11, 1e-4f);
}

TEST(SeaBreeze, OutsideTenToSixItDropsButKeepsItsLastComponents) {
    Game g = dayWith(1, 1, 12);
    g.weather.waterTemperature = 60;
    updateSeaBreeze(g, 15.0f);
    const WindState inWindow = g.wind;
    ASSERT_GT(inWindow.seaBreezeSpeed, 0);
    for (float t : {9.99f, 18.01f, 20.0f, 9.0f}) {
        updateSeaBreeze(g, t);
        EXPECT_EQ(g.wind.seaBreezeSpeed, 0) << t;
        EXPECT_EQ(g.wind.seaBreezeNorth, inWindow.seaBreezeNorth) << t;
        EXPECT_EQ(g.wind.seaBreezeEast, inWindow.seaBreezeEast) << t;
        EXPECT_EQ(g.wind.seaBreezeDirection, inWindow.seaBreezeDirection) << t;
        EXPECT_EQ(g.wind.onshoreDirection, inWindow.onshoreDirection) << t;
    }
    updateSeaBreeze(g, 18.0f);  // six o'clock still belongs to the window
    EXPECT_NEAR(g.wind.seaBreezeDirection, PI + 0.8f, 1e-6f);
    EXPECT_NEAR(g.wind.seaBreezeSpeed, 0, 1e-4f);
}

TEST(SeaBreeze, NoneOverWarmerWaterAndNoneWithoutAContrast) {
    Game g = dayWith(1, 1, 12);
    g.weather.waterTemperature = 76;
    updateSeaBreeze(g, 14.0f);
    EXPECT_EQ(g.wind.seaBreezeSpeed, 0);
    EXPECT_EQ(g.wind.onshoreDirection, 0);  // never worked out
    g.weather.waterTemperature = 75;
    updateSeaBreeze(g, 14.0f);
    EXPECT_EQ(g.wind.seaBreezeSpeed, 0);
    EXPECT_EQ(g.wind.onshoreDirection, PI);
    EXPECT_NEAR(g.wind.seaBreezeDirection, PI + 0.4f, 1e-6f);
}

TEST(ShiftParameters, OneTwoOrThreeCyclesFromOneDraw) {
    int seen[4] = {};
    for (uint32_t seed = 0; seed < 300; ++seed) {
        Game g, expected;
        g.pc.random.seed(seed);
        expected.pc.random.seed(seed);
        chooseShiftParameters(g);
        const float r = expected.pc.random.draw();
        const int16_t cycles = r < 0.27324f ? 1 : (r >= 0.90986f ? 3 : 2);
        EXPECT_EQ(g.wind.shiftCycles, cycles) << "draw " << r;
        EXPECT_EQ(g.wind.shiftDivisor, 2);
        EXPECT_EQ(g.pc.random.draw(), expected.pc.random.draw());
        ++seen[g.wind.shiftCycles];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);
    EXPECT_GT(seen[3], 0);
}

}  // namespace
