/*
 * Checks the wavy water edge: its offset as a squared sine, the distance measured from it on sides
 * 1 and 3, and the random choice of its shape. The offset and distance tests use one fixed shore;
 * the last test replays the same seed on a second Game to predict each field.
 */
#include <gtest/gtest.h>

#include "geometry/shore.h"
#include "state/game.h"

namespace {

// With these numbers the edge has no offset at x = 1.5, a crest of 8 at 101.5 and none again at
// 201.5.
Shore shoreOn(int16_t side) {
    Shore s;
    s.shoreSide = side;
    s.shoreAmplitude = 8;
    s.shoreWavelength = 400;
    s.shorePhase = 1.5f;
    return s;
}

TEST(ShoreOffset, FromNothingAtThePhaseToTheAmplitudeAQuarterWaveOn) {
    const Shore s = shoreOn(1);
    EXPECT_FLOAT_EQ(shoreOffset(s, 1.5f), 0);
    EXPECT_NEAR(shoreOffset(s, 1.5f + 100), 8, 1e-4f);
    EXPECT_NEAR(shoreOffset(s, 1.5f + 200), 0, 1e-4f);  // the squared sine repeats every half wave
    // An eighth of a wave on, the squared sine is one half, and half of 8 is 4.
    EXPECT_NEAR(shoreOffset(s, 1.5f + 50), 4, 1e-4f);
    for (float x = 0; x <= 319; x += 7) {
        EXPECT_GE(shoreOffset(s, x), 0);
        EXPECT_LE(shoreOffset(s, x), 8.0001f);
    }
}

TEST(ShoreDistance, MeasuredAlongYFromTheWaterEdgeOnBothSides) {
    struct Case {
        int16_t side;
        float x, y, distance;
    };
    // On side 1 the distance is y - 5 - offset, on side 3 it is 194 - y - offset. Below zero the
    // point is on land.
    const Case cases[] = {
        {1, 101.5f, 100, 87},      // offset 8: 100 - 5 - 8
        {3, 101.5f, 100, 86},      // 194 - 100 - 8
        {1, 1.5f, 5, 0},           // on the water edge at the phase
        {3, 1.5f, 194, 0},
        {1, 101.5f, 13, 0},        // on the edge under a crest
        {3, 101.5f, 186, 0},
        {1, 1.5f, 3, -2},          // two pixels into the land
        {3, 1.5f, 196, -2},
        {1, 1.5f, 199, 194},
        {3, 1.5f, 0, 194},
    };
    for (const auto& c : cases) {
        const Shore s = shoreOn(c.side);
        EXPECT_NEAR(shoreDistanceAt(s, c.x, c.y), c.distance, 1e-4f) << "side " << c.side << " at " << c.x << ", " << c.y;
    }
}

TEST(ShoreDistance, OffACrestAndOffABayDifferByTheAmplitude) {
    const Shore s = shoreOn(3);
    // At y = 120 the bay is 74 away and the crest 66.
    EXPECT_NEAR(shoreDistanceAt(s, 1.5f, 120) - shoreDistanceAt(s, 101.5f, 120), 8, 1e-4f);
}

TEST(DrawShore, FourDrawsInTheirRanges) {
    for (uint32_t seed = 0; seed < 200; ++seed) {
        Game g;
        g.pc.random.seed(seed);
        Game expected;
        expected.pc.random.seed(seed);
        chooseShore(g);
        // Declarators are evaluated from left to right, so r1 to r4 keep the order of the draws.
        const float r1 = expected.pc.random.draw(), r2 = expected.pc.random.draw();
        const float r3 = expected.pc.random.draw(), r4 = expected.pc.random.draw();
        // The comparisons are exact, so a change in the order of the draws or in the arithmetic
        // shows up here.
        EXPECT_EQ(g.shore.shoreAmplitude, r1 * 8 + 5);
        EXPECT_EQ(g.shore.shoreWavelength, 310 + r2 * 400);
        EXPECT_EQ(g.shore.shorePhase, r3 * 2);
        EXPECT_EQ(g.shore.shoreSide, r4 < 0.5f ? 1 : 3);
        EXPECT_EQ(g.pc.random.draw(), expected.pc.random.draw());  // exactly four draws
    }
}

}  // namespace
