/*
 * Checks what happens when a yacht reaches its target: it moves to the next leg and gets a new
 * target, or, on leg 3, finishes. Every test starts from the same course and seed, so the random
 * offsets can be worked out beside it.
 */
#include <gtest/gtest.h>

#include "fleet/targets.h"
#include "support/scenarios.h"

namespace {

Game onTheCourse() {
    Game g = openWater();
    layNorthWindCourse(g);
    g.pc.random.seed(7);
    return g;
}

struct LegCase {
    int16_t leg;
    int16_t nextLeg;
    float targetX, targetY;
    bool finished;
};

TEST(Rounding, EachLegLeadsToTheNext) {
    // Leg 3 is the last: the leg number stays at 3, the yacht is noted as finisher and its air
    // factor becomes 10. On the other legs the finisher stays 0, meaning nobody.
    const LegCase legs[] = {
        {1, 2, 25, 94, false},
        {2, 3, 159, 174, false},
        {3, 3, 164, 174, true},
    };
    for (int i : {1, 4}) {
        for (const auto& l : legs) {
            Game g = onTheCourse();
            Boat& b = g.yacht(i);
            b.leg = l.leg;
            reachTarget(g, i);
            EXPECT_EQ(b.leg, l.nextLeg) << "yacht " << i << ", leg " << l.leg;
            EXPECT_EQ(b.targetX, l.targetX) << "yacht " << i << ", leg " << l.leg;
            EXPECT_EQ(b.targetY, l.targetY) << "yacht " << i << ", leg " << l.leg;
            EXPECT_EQ(g.outcome.finisher, l.finished ? i : 0);
            EXPECT_EQ(b.airFactor, l.finished ? 10 : 1);
        }
    }
}

TEST(Rounding, TonesAndNewHeadingOffsets) {
    Game g = onTheCourse();
    g.yacht(1).headingOffset = 0.3f;
    g.yacht(1).leg = 1;
    g.yacht(2).leg = 1;

    Random expected;
    expected.seed(7);
    reachTarget(g, 2);
    // A draw from 0 to 1 is spread over -0.1 to 0.1 radians; 0.75, for example, gives 0.05.
    EXPECT_FLOAT_EQ(g.yacht(2).headingOffset, expected.draw() / 5.0f - 0.1f);
    reachTarget(g, 1);
    EXPECT_EQ(g.yacht(1).headingOffset, 0.3f) << "the player's offset is the player's";

    const auto& tones = g.pc.speaker.tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].hz, 330);
    EXPECT_EQ(tones[0].ticks, 10);
    EXPECT_EQ(tones[1].hz, 988);
    EXPECT_EQ(tones[1].ticks, 10);
    EXPECT_EQ(tones[1].start, tones[0].start + tones[0].length) << "the second tone waits for the first";
    // Only the computer yacht drew a number.
    EXPECT_EQ(g.pc.random.draw(), expected.draw());
}

TEST(Rounding, ComputerOffsetsStayWithinATenthOfARadian) {
    Game g = onTheCourse();
    for (int round = 0; round < 500; ++round) {
        // The leg is set back so that each round is a rounding and not a finish, while the
        // generator runs on and gives a new number.
        g.yacht(3).leg = 1;
        reachTarget(g, 3);
        EXPECT_GE(g.yacht(3).headingOffset, -0.1f);
        EXPECT_LT(g.yacht(3).headingOffset, 0.1f);
    }
}

TEST(Rounding, TwoFinishersInOneStepLeaveTheLaterOne) {
    Game g = onTheCourse();
    g.yacht(1).leg = 3;
    g.yacht(5).leg = 3;
    reachTarget(g, 1);
    reachTarget(g, 5);
    // There is room for one finisher, so the later call overwrites the earlier; the air factor
    // still marks both.
    EXPECT_EQ(g.outcome.finisher, 5);
    EXPECT_EQ(g.yacht(1).airFactor, 10);
    EXPECT_EQ(g.yacht(5).airFactor, 10);
}

}  // namespace
