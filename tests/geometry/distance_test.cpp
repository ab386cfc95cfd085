/*
 * Checks that measureDistanceToTarget leaves a yacht's straight-line distance in
 * g.work.distanceToTarget: offsets of 3 and -4 give 5, none gives 0.
 */
#include <gtest/gtest.h>

#include "geometry/distance.h"
#include "state/game.h"

namespace {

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
