/*
 * Checks that a step adds timeStep to clockHours and one to stepCount, and that the step length
 * follows from the true wind speed.
 */
#include <gtest/gtest.h>

#include "flow/race_clock.h"
#include "state/game.h"

namespace {

TEST(RaceClock, EachStepAdvancesTheClockAndCountsTheStep) {
    Game g;
    g.clock.clockHours = 10.0000038f;  // as the wind data screen leaves it
    g.clock.timeStep = 0.065f;
    advanceRaceClock(g);
    // Floats near 10 lie about 0.00000095 apart, so 10.0000038 + 0.065 rounds to this value, which
    // is compared exactly.
    EXPECT_EQ(g.clock.clockHours, 10.0650034f);
    EXPECT_EQ(g.clock.stepCount, 1);
    advanceRaceClock(g);
    EXPECT_EQ(g.clock.stepCount, 2);
}

TEST(RaceClock, TheStrongerTheWindTheShorterTheStep) {
    const struct {
        float windSpeed, timeStep;
    } cases[] = {{4, 0.09f}, {12, 0.07f}, {16, 0.06f}, {30, 0.06f}, {8, 0.08f}};
    for (const auto& c : cases) {
        Game g;
        g.wind.trueWindSpeed = c.windSpeed;
        updateTimeStep(g);
        EXPECT_FLOAT_EQ(g.clock.timeStep, c.timeStep) << c.windSpeed << " knots";
    }
}

}  // namespace
