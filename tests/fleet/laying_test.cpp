/*
 * Checks how a yacht is pointed at its target: straight at it when the line lies outside its
 * pointing angle to the wind, otherwise with heading and tack left alone for beating. The cases
 * set wind, bearing and heading offset, make one call, and read the yacht and the angle off the
 * wind left in the shared work state.
 */
#include <gtest/gtest.h>

#include "fleet/laying.h"
#include "support/scenarios.h"

namespace {

constexpr float POINTING = 45.0f / 57.295f;

struct LayCase {
    const char* what;
    float wind, bearing, offset;
    bool laid;
    float heading;
    int16_t tack;
};

TEST(Laying, StrictlyBeyondThePointingAngleTheYachtSailsStraightAtIt) {
    // Tack -1 goes with a heading clockwise of the wind, 1 with one anticlockwise. The offset is
    // added to the bearing and the sum wrapped: 6.25 + 0.1 = 6.35, less a full turn, is about
    // 0.07.
    const LayCase cases[] = {
        {"45.8 degrees off the wind", 0, 0.8f, 0, true, 0.8f, -1},
        {"45.8 degrees on the other side", 0, TWO_PI - 0.8f, 0, true, TWO_PI - 0.8f, 1},
        {"exactly the pointing angle beats", 0, POINTING, 0, false, 3, 1},
        {"close to the wind beats", 0, 0.5f, 0, false, 3, 1},
        {"running before the wind", 0, PI, 0, true, PI, 1},
        {"wind at 0.1, heading 5.0 lies anticlockwise of it", 0.1f, 5.0f, 0, true, 5.0f, 1},
        {"wind at 6.2, heading 1.0 lies clockwise of it", 6.2f, 1.0f, 0, true, 1.0f, -1},
        {"an offset below north wraps round", 1.5f, 0.05f, -0.1f, true, TWO_PI - 0.05f, 1},
        {"an offset beyond north wraps round", 4.0f, 6.25f, 0.1f, true, 6.35f - TWO_PI, -1},
        {"a player's offset of two turns", 0, PI, 4 * PI + 0.5f, true, PI + 0.5f, 1},
        {"a player's offset of minus three turns", 0, PI, -6 * PI - 0.5f, true, PI - 0.5f, -1},
    };
    for (const auto& c : cases) {
        Game g = openWater();
        g.wind.trueWindDirection = c.wind;
        Boat& b = g.yacht(1);
        // The beating rows expect exactly this heading and tack back, which shows they were not
        // touched.
        b.heading = 3;
        b.tack = 1;
        b.headingOffset = c.offset;
        layTarget(g, 1, c.bearing);
        EXPECT_EQ(g.work.angleOffWind > b.pointingAngle, c.laid) << c.what;
        EXPECT_NEAR(b.heading, c.heading, 2e-5f) << c.what;
        EXPECT_GE(b.heading, 0) << c.what;
        EXPECT_LE(b.heading, TWO_PI) << c.what;
        EXPECT_EQ(b.tack, c.tack) << c.what;
        EXPECT_EQ(b.lastTackTime, 10) << c.what << ": not a tack";
    }
}

TEST(Laying, HugePlayersOffsetsStayInsideAFullTurn) {
    // 32767 degrees is 91 turns and 7 degrees, so taking off a single turn would not be enough.
    for (float degrees : {32767.0f, -32768.0f, 721.0f, -359.0f, 360.0f}) {
        Game g = openWater();
        Boat& b = g.yacht(1);
        b.headingOffset = degrees / 57.295f;
        layTarget(g, 1, 2.0f);
        EXPECT_GE(b.heading, 0) << degrees;
        EXPECT_LT(b.heading, TWO_PI) << degrees;
    }
}

TEST(Laying, AngleOffWindIsFolded) {
    Game g = openWater();
    g.wind.trueWindDirection = 6.0f;
    layTarget(g, 2, 0.5f);
    // The plain difference is 5.5 radians; the shorter way round is about 0.78.
    EXPECT_NEAR(g.work.angleOffWind, TWO_PI - 5.5f, 1e-5f);
}

}  // namespace
