#include <gtest/gtest.h>

#include <cmath>

#include "fleet/air.h"
#include "support/scenarios.h"

namespace {

// Yacht 3 sits at (150, 100) in a wind from the north; yacht 4 is put at a
// bearing and a squared distance from it. The others are far away.
Game pair(float bearing, float d2, float heading3, int16_t tack3, int16_t tack4) {
    Game g = openWater();
    Boat& i = g.yacht(3);
    Boat& j = g.yacht(4);
    i.x = 150;
    i.y = 100;
    i.heading = heading3;
    i.tack = tack3;
    const float d = std::sqrt(d2);
    j.x = 150 + d * std::sin(bearing);
    j.y = 100 - d * std::cos(bearing);
    j.heading = heading3;
    j.tack = tack4;
    return g;
}

struct PairCase {
    const char* what;
    float bearing, d2, heading3;
    int16_t tack3, tack4;
    int16_t air3, air4;
};

TEST(Air, PairsOfYachts) {
    const PairCase cases[] = {
        {"dead to windward at 8 pixels", 0, 64, PI, 1, 1, 3, 1},
        {"dead to windward at exactly 10 pixels", 0, 99.99f, PI, 1, 1, 3, 1},
        {"dead to windward at 10.01 pixels", 0, 100.2f, PI, 1, 1, 1, 1},
        {"0.52 off the wind, running", 0.52f, 64, PI, 1, 1, 1, 1},
        {"0.52 off the wind, beating towards it", 0.52f, 64, 0.7f, 1, 1, 3, 1},
        {"0.52 off the wind, beating away from it", 0.52f, 64, TWO_PI - 0.7f, 1, 1, 1, 1},
        {"ahead of a yacht running", PI, 64, PI, 1, 1, 1, 3},
        {"port meets starboard at 1.5 pixels", 2.0f, 2.25f, 2.0f, -1, 1, 2, 1},
        {"port meets starboard at exactly the radius", 2.0f, 2.999f, 2.0f, -1, 1, 2, 1},
        {"port meets starboard just beyond the radius", 2.0f, 3.01f, 2.0f, -1, 1, 1, 1},
        {"same tack at 1 pixel", 2.0f, 1, 2.0f, -1, -1, 1, 1},
        {"starboard does not give way", 2.0f, 2.25f, 2.0f, 1, -1, 1, 2},
    };
    for (const auto& c : cases) {
        Game g = pair(c.bearing, c.d2, c.heading3, c.tack3, c.tack4);
        checkAirAndCollisions(g);
        EXPECT_EQ(g.yacht(3).airFactor, c.air3) << c.what;
        EXPECT_EQ(g.yacht(4).airFactor, c.air4) << c.what;
        for (int k : {1, 2, 5, 6}) EXPECT_EQ(g.yacht(k).airFactor, 1) << c.what;
    }
}

TEST(Air, SquaredDistanceOfExactlyOneHundredAndThree) {
    // Whole pixel offsets give the boundaries exactly.
    Game at100 = openWater();
    at100.yacht(3).x = 150;
    at100.yacht(4).x = 150;
    at100.yacht(4).y = 90;  // 10 pixels north, d2 = 100
    at100.yacht(3).heading = PI;
    checkAirAndCollisions(at100);
    EXPECT_EQ(at100.yacht(3).airFactor, 3);

    Game at3 = openWater();
    Boat& i = at3.yacht(3);
    Boat& j = at3.yacht(4);
    i.x = 150;
    i.y = 100;
    i.heading = PI;
    i.tack = -1;
    j.x = 151;
    j.y = 100 + std::sqrt(2.0f);
    j.tack = 1;
    checkAirAndCollisions(at3);
    const float east = j.x - i.x, north = i.y - j.y;
    ASSERT_GE(east * east + north * north, 3.0f);
    EXPECT_EQ(i.airFactor, 1);
}

TEST(Air, TheLastMarkWritten) {
    // Yacht 3 on port: yacht 2 dead to windward marks it 3, yacht 5 on
    // starboard alongside then marks it 2.
    Game g = openWater();
    Boat& b = g.yacht(3);
    b.x = 150;
    b.y = 100;
    b.heading = PI;
    b.tack = -1;
    g.yacht(2).x = 150;
    g.yacht(2).y = 92;
    g.yacht(5).x = 151;
    g.yacht(5).y = 100.5f;
    g.yacht(5).tack = 1;
    checkAirAndCollisions(g);
    EXPECT_EQ(b.airFactor, 2);

    // The other way round: a collision mark from yacht 2 is replaced by bad air from yacht 4.
    Game h = openWater();
    Boat& c = h.yacht(3);
    c.x = 150;
    c.y = 100;
    c.heading = PI;
    c.tack = -1;
    h.yacht(2).x = 151;
    h.yacht(2).y = 100.5f;
    h.yacht(2).tack = 1;
    h.yacht(4).x = 150;
    h.yacht(4).y = 92;
    checkAirAndCollisions(h);
    EXPECT_EQ(c.airFactor, 3);
}

TEST(Air, TwoYachtsOnOnePointUseThePreviousBearing) {
    Game g = openWater();
    g.yacht(3).x = 150;
    g.yacht(3).y = 100;
    g.yacht(3).heading = PI;
    g.yacht(4).x = 150;
    g.yacht(4).y = 100;
    g.yacht(4).heading = PI;
    g.lastBearing = 0.2f;  // the wind's own bearing, last worked out: inside the shadow
    checkAirAndCollisions(g);
    EXPECT_EQ(g.yacht(3).airFactor, 3);
    EXPECT_EQ(g.yacht(4).airFactor, 3);
}

}  // namespace
