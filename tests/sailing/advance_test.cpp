/*
 * Checks one move of a yacht by advanceBoat, which reads speed and current from the shared g.work
 * and heading and position from the numbered yacht. Headings are radians clockwise from north, y
 * grows to the south, and 20 pixels make a mile.
 */
#include <gtest/gtest.h>

#include "sailing/advance.h"
#include "state/game.h"

namespace {

struct AdvanceCase {
    const char* what;
    float heading, speed, currentEast, currentNorth;
    float dx, dy;  // pixels moved in a step of 0.1 hour
};

TEST(Advance, OneTimeStepOfBoatSpeedAndCurrent) {
    // At speed 5, 0.1 hour covers half a mile, or 10 pixels. Current simply adds: north at 2 with
    // 1.5 behind gives 3.5, so 7 pixels up.
    const AdvanceCase cases[] = {
        {"north, slack water", 0, 5, 0, 0, 0, -10},
        {"east, slack water", HALF_PI, 5, 0, 0, 10, 0},
        {"south with a current to the east", PI, 4, 1, 0, 2, 8},
        {"west against a current to the east", THREE_HALVES_PI, 1, 1, 0, 0, 0},
        {"north with the current to the north", 0, 2, 0, 1.5f, 0, -7},
    };
    for (const auto& c : cases) {
        Game g;
        g.clock.timeStep = 0.1f;
        Boat& b = g.yacht(3);
        b.x = 100;
        b.y = 100;
        b.heading = c.heading;
        g.work.boatSpeed = c.speed;
        g.work.currentEast = c.currentEast;
        g.work.currentNorth = c.currentNorth;
        advanceBoat(g, 3);
        EXPECT_NEAR(b.x, 100 + c.dx, 1e-4f) << c.what;
        EXPECT_NEAR(b.y, 100 + c.dy, 1e-4f) << c.what;
    }
}

TEST(Advance, TimeToMarkFromTheDistanceBeforeTheMove) {
    Game g;
    g.clock.timeStep = 0.1f;
    Boat& b = g.yacht(2);
    b.x = 100;
    b.y = 100;
    b.targetX = 100;
    b.targetY = 20;  // 80 pixels, 4 miles north
    b.heading = 0;
    g.work.boatSpeed = 8;
    // 80 pixels are 4 miles, which take 0.5 hour at speed 8. The move then covers 16 pixels, to y
    // = 84; measured afterwards, the remaining 64 would give 0.4 hour.
    advanceBoat(g, 2);
    EXPECT_FLOAT_EQ(b.timeToMark, 0.5f);
    EXPECT_FLOAT_EQ(g.work.distanceToTarget, 80);
    EXPECT_FLOAT_EQ(b.y, 84);
}

}  // namespace
