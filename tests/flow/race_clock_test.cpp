#include <gtest/gtest.h>

#include "flow/distance.h"
#include "flow/race_clock.h"
#include "state/game.h"

namespace {

TEST(RaceClock, EachStepAdvancesTheClockAndCountsTheStep) {
    Game g;
    g.clock.clockHours = 10.0000038f;  // as the wind data screen leaves it
    g.clock.timeStep = 0.065f;
    advanceRaceClock(g);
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

TEST(DistanceToTarget, StraightLineInPixels) {
    Game g;
    Boat& b = g.yacht(4);
    b.x = 10;
    b.y = 20;
    b.targetX = 13;
    b.targetY = 16;
    measureDistanceToTarget(g, 4);
    EXPECT_EQ(g.work.distanceToTarget, 5);
    b.x = b.targetX;
    b.y = b.targetY;
    measureDistanceToTarget(g, 4);
    EXPECT_EQ(g.work.distanceToTarget, 0);
}

}  // namespace
