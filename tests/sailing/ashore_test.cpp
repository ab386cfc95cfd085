/*
 * Puts a yacht on the water edge or just inside the land and runs wind, tide, performance and
 * movement on it in turn. The functions pass their results on through g.work and the yacht itself,
 * so one undefined value would spread into the position. The test asks for finite numbers rather
 * than particular ones.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/shore.h"
#include "sailing/advance.h"
#include "weather/local_wind.h"
#include "sailing/performance.h"
#include "state/game.h"
#include "weather/tide.h"
#include "weather/wind.h"

namespace {

// A yacht that has been steered onto the coast: on the water edge or a few
// pixels into the land, with the wind growing from nothing at the edge.
TEST(Ashore, AYachtOnTheCoastSailsOnWithDefinedValues) {
    // Depth is in pixels past the edge, and 0 is the edge itself. With three wind directions this
    // makes nine runs, each on a fresh Game.
    for (float depth : {0.0f, 0.5f, 3.0f}) {
        for (float windFrom : {0.0f, 1.0f, 2.0f}) {
            Game g;
            g.shore.shoreSide = 1;
            g.shore.shoreAmplitude = 6;
            g.shore.shoreWavelength = 500;
            g.windProfile = 1;
            g.weather = {1, 2, 12, 65, 60, 1, 1};
            g.wind.shiftCycles = 1;
            g.wind.shiftDivisor = 2;
            g.wind.onshoreDirection = PI;
            g.tide = {8, 14, 2.0f, HALF_PI};
            g.clock.clockHours = 10.5f;
            g.clock.timeStep = 0.08f;
            updateWind(g, g.clock.clockHours);
            // Set after updateWind, so that the direction under test holds whatever that call
            // stored.
            g.wind.trueWindDirection = windFrom;
            Boat& b = g.yacht(1);
            b.x = 120;
            // The edge is taken at the yacht's own x of 120, because the shore offset varies along
            // the coast. Subtracting depth moves the yacht to smaller y, into the land.
            b.y = 5 + shoreOffset(g.shore, 120) - depth;
            // The heading turns with the wind, so the angle between them stays 2 radians in all
            // nine runs.
            b.heading = windFrom + 2.0f;
            b.pointingAngle = 0.78541f;
            b.tack = 1;
            b.sailPower = 1;
            b.difficulty = 5;
            b.airFactor = 1;
            b.lastTackTime = 10;
            b.targetX = 200;
            b.targetY = 100;

            // The local wind must stay above zero even at depth 0, not merely avoid going
            // negative.
            EXPECT_GT(localWindSpeedAt(g, 1), 0) << "depth " << depth << " wind from " << windFrom;
            tidalCurrentAt(g, shoreDistanceAt(g.shore, b.x, b.y), g.clock.clockHours);
            EXPECT_EQ(g.work.tidalCurrent, 0);
            // Performance comes before the move, since advanceBoat works from the boat speed held
            // in g.work.
            evaluatePerformance(g, 1);
            advanceBoat(g, 1);
            // isfinite rejects both NaN and infinity, so either result of a division by zero is
            // caught.
            EXPECT_TRUE(std::isfinite(g.work.boatSpeed)) << "depth " << depth << " wind from " << windFrom;
            EXPECT_TRUE(std::isfinite(b.heel));
            EXPECT_TRUE(std::isfinite(b.timeToMark));
            EXPECT_TRUE(std::isfinite(b.x) && std::isfinite(b.y));
        }
    }
}

}  // namespace
