/*
 * Runs single yacht turns from a mid-race position to pin down when a mark counts as rounded, and
 * which yacht is recorded as finisher when two arrive in the same step.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "flow/race.h"
#include "state/game.h"
#include "support/scenarios.h"

namespace {

TEST(RoundingInATurn, BelowFivePixelsNotAtFive) {
    struct Case {
        float distance;
        bool rounds;
    };
    for (const Case c : {Case{5.0f, false}, Case{4.99f, true}}) {
        Game g = midRace();
        Boat& b = g.yacht(4);
        b.x = 154;
        // In line with (154, 25), so the gap is purely vertical and equals c.distance.
        b.y = 25 + c.distance;
        yachtTurn(g, 4);
        EXPECT_EQ(b.leg, c.rounds ? 2 : 1) << c.distance;
        EXPECT_EQ(g.pc.speaker.tones().size(), c.rounds ? 1u : 0u) << c.distance;
        if (c.rounds) {
            EXPECT_EQ(b.targetX, 25);
            EXPECT_EQ(b.targetY, 94);
            // Steered for the wing mark in the same turn: it lies off the wind, so the yacht lays it.
            EXPECT_TRUE(g.work.laid);
            EXPECT_GT(b.heading, PI);
        }
    }
}

TEST(RoundingInATurn, TwoFinishersInOneStepLeaveTheLaterOne) {
    Game g = midRace();
    for (int i : {1, 5}) {
        Boat& b = g.yacht(i);
        b.leg = 3;
        b.targetX = 159;
        b.targetY = 174;
        // One pixel off in x and two in y from the target: about 2.24 pixels, inside the limit of
        // five.
        b.x = 160;
        b.y = 172;
    }
    // Yacht 5 takes its turn after yacht 1, so its finish replaces the one already recorded.
    for (int i = 1; i <= YACHTS; ++i) yachtTurn(g, i);
    EXPECT_EQ(g.outcome.finisher, 5);
    EXPECT_EQ(g.yacht(1).airFactor, 10);
    EXPECT_EQ(g.yacht(5).airFactor, 10);
    EXPECT_EQ(g.yacht(1).targetX, 164) << "a finished yacht sails on for the committee boat";
    EXPECT_EQ(g.yacht(3).airFactor, 1);
}

}  // namespace
