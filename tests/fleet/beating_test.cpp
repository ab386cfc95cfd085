/*
 * Drives the two ways a yacht goes about when beating: forced at the coast or an edge of the area,
 * and by a computer yacht's own decision. The cases place one yacht in open water, set its
 * distance to the target in the shared work state where it matters, and make one or two calls.
 * They then read the tack, and often the time of the last tack. Where the draws matter, a second
 * generator with the same seed is stepped by the expected number of draws and its next number
 * compared, so the count itself is tested. The own decisions first search for a seed that leads
 * down the wanted branch.
 */
#include <gtest/gtest.h>

#include "fleet/beating.h"
#include "support/scenarios.h"

namespace {

// Headings are radians clockwise from north and y grows southwards, so 4.0 points south-west. Side
// 1 puts the coast along the north edge and side 3 along the south.
struct ForcedCase {
    const char* what;
    int16_t shoreSide;
    float x, y, heading;
    bool tacks;
};

// Any yacht, the player's too, goes about at the coast and the edges of the
// area, whenever it tacked last; no number is drawn.
TEST(Beating, ForcedTacksAtTheCoastAndTheEdges) {
    // The coast limit is strict: with the coast at y = 5, a yacht at 14.9 is 9.9 pixels off and
    // tacks, while one at 15 does not. In an edge band only a heading more than a quarter turn
    // from the way back in tacks. In the corner that way is east: heading 0 is exactly a quarter
    // turn off and holds on, but 6.0 is about 1.85 radians off and tacks.
    const ForcedCase cases[] = {
        {"the coast 9.9 pixels ahead", 1, 100, 14.9f, 0, true},
        {"the coast exactly 10 pixels ahead", 1, 100, 15, 0, false},
        {"parallel to the coast", 1, 150, 14, HALF_PI, false},
        {"away from the coast", 1, 100, 14, 2.0f, false},
        {"the south coast ahead", 3, 100, 185, PI, true},
        {"not in the south band", 1, 100, 185, PI, false},
        {"south band heading back in", 1, 100, 190, 0.5f, false},
        {"south band heading out", 1, 100, 190, 2.0f, true},
        {"west band heading out", 1, 5, 100, 4.0f, true},
        {"east band heading out", 1, 315, 100, 1.0f, true},
        {"east band heading in", 1, 315, 100, 4.0f, false},
        {"corner band heading north", 3, 5, 5, 0, false},
        {"corner band heading 6.0", 3, 5, 5, 6.0f, true},
    };
    for (const auto& c : cases) {
        for (int i : {1, 3}) {
            Game g = openWater();
            g.shore.shoreSide = c.shoreSide;
            g.wind.onshoreDirection = c.shoreSide == 1 ? PI : TWO_PI;
            Boat& b = g.yacht(i);
            b.x = c.x;
            b.y = c.y;
            b.heading = c.heading;
            // A tack 0.19 hours ago would hold back a computer yacht's own decision, as the cases
            // further down show, so the turns here prove that the forced tack ignores that
            // interval.
            b.lastTackTime = g.clock.clockHours - 0.19f;
            g.work.distanceToTarget = 100;
            g.pc.random.seed(1);
            Random untouched;
            untouched.seed(1);
            EXPECT_EQ(goesAboutAtTheEdge(g, i), c.tacks) << c.what << ", yacht " << i;
            EXPECT_EQ(b.tack, c.tacks ? -1 : 1) << c.what << ", yacht " << i;
            // The time is stamped only when the yacht really turns; otherwise the old one has to
            // survive, as it decides when the next tack of its own is allowed.
            EXPECT_EQ(b.lastTackTime, c.tacks ? g.clock.clockHours : g.clock.clockHours - 0.19f) << c.what;
            EXPECT_EQ(g.pc.random.draw(), untouched.draw()) << c.what << ": no draw";
        }
    }
}

TEST(Beating, CornerBandTakesTheEdgeOfX) {
    Game g = openWater();
    g.shore.shoreSide = 3;
    g.wind.onshoreDirection = TWO_PI;
    g.yacht(2).x = 5;
    g.yacht(2).y = 5;
    g.yacht(2).lastTackTime = g.clock.clockHours;
    goesAboutAtTheEdge(g, 2);
    // At (5, 5) both the west and the north band apply. The way back in must be east, from the
    // west edge, and not south.
    EXPECT_FLOAT_EQ(g.insideDirection, HALF_PI);
}

// The clock stands still between the two calls and the tack flips each time, 1 to -1 and back to
// 1.
TEST(Beating, ForcedTacksComeBackToBackWithoutRegardToTheLastTack) {
    Game g = openWater();
    Boat& b = g.yacht(4);
    b.x = 100;
    b.y = 12;
    b.heading = 0.3f;
    b.lastTackTime = g.clock.clockHours;
    EXPECT_TRUE(goesAboutAtTheEdge(g, 4));
    EXPECT_TRUE(goesAboutAtTheEdge(g, 4));
    EXPECT_EQ(b.tack, 1);
    EXPECT_EQ(b.lastTackTime, g.clock.clockHours);
}

// The draws a computer yacht's own decision makes, found from the seed.
uint32_t seedWhere(bool (*wanted)(float first, float second)) {
    // The search stops only at a match, so a condition that no seed can meet would hang the test.
    for (uint32_t seed = 0;; ++seed) {
        Random r;
        r.seed(seed);
        const float first = r.draw();
        const float second = r.draw();
        if (wanted(first, second)) return seed;
    }
}

// The last field counts the numbers the decision uses up. Changing how many it draws would shift
// every later random event of a seeded race, even if the tack came out the same.
struct OwnCase {
    const char* what;
    float sinceTack;   // hours since the last tack
    float distance;    // pixels to the target
    float offCourse;   // radians between heading and bearing
    bool (*draws)(float, float);
    bool tacks;
    int drawsMade;
};

bool tackDraw(float first, float) { return first > 0.92f; }
bool holdDraws(float first, float second) { return first <= 0.92f && (second + 1.3f) * 0.7854f >= 1.5f; }
bool shortLimit(float first, float second) { return first <= 0.92f && (second + 1.3f) * 0.7854f < 1.5f; }

TEST(Beating, ComputerYachtsOwnDecisions) {
    // A yacht held back by the interval draws nothing, and a random tack stops after the first
    // draw, as the limit is no longer needed. Near the target the interval does not count and a
    // first draw above 0.92 turns nobody, yet both numbers are still drawn.
    const OwnCase cases[] = {
        {"held back by the interval", 0.19f, 100, 3.0f, tackDraw, false, 0},
        {"free after the interval, random tack", 0.25f, 100, 0, tackDraw, true, 1},
        {"near the target no random tack", 0.19f, 12, 0, tackDraw, false, 2},
        {"near the target the interval does not hold it", 0.01f, 12, 3.0f, tackDraw, true, 2},
        {"within the off-course limit", 0.5f, 100, 1.5f, holdDraws, false, 2},
        {"beyond the off-course limit", 0.5f, 100, 1.5f, shortLimit, true, 2},
        {"beyond any limit", 0.5f, 100, 1.81f, holdDraws, true, 2},
        {"within any limit", 0.5f, 100, 1.02f, shortLimit, false, 2},
    };
    for (const auto& c : cases) {
        Game g = openWater();
        Boat& b = g.yacht(5);
        b.heading = 5.0f;
        b.lastTackTime = g.clock.clockHours - c.sinceTack;
        g.work.distanceToTarget = c.distance;
        const uint32_t seed = seedWhere(c.draws);
        g.pc.random.seed(seed);
        beatingTactics(g, 5, b.heading + c.offCourse);
        EXPECT_EQ(b.tack, c.tacks ? -1 : 1) << c.what;

        Random after;
        after.seed(seed);
        for (int k = 0; k < c.drawsMade; ++k) after.draw();
        EXPECT_EQ(g.pc.random.draw(), after.draw()) << c.what << ": " << c.drawsMade << " draws";
    }
}

TEST(Beating, TheOffCourseLimitIsThePlayersPointingAngle) {
    const uint32_t seed = seedWhere(holdDraws);
    // The yacht's own angle stays 0.7854 in both rounds. With the player's at 0.6981 the limit is
    // over 0.16 radians smaller, so a bearing just 0.001 beyond it brings a tack only if the
    // player's angle is the one used.
    for (float playersAngle : {0.7854f, 0.6981f}) {
        Game g = openWater();
        g.yacht(1).pointingAngle = playersAngle;
        Boat& b = g.yacht(6);
        b.pointingAngle = 0.7854f;
        b.lastTackTime = 10;
        g.work.distanceToTarget = 100;
        g.pc.random.seed(seed);
        Random r;
        r.seed(seed);
        // The first number belongs to the random tack and is thrown away here; the seed keeps it
        // at 0.92 or less, so that tack does not happen.
        r.draw();
        const float limit = (r.draw() + 1.3f) * playersAngle;
        beatingTactics(g, 6, limit + 0.001f);
        EXPECT_EQ(b.tack, -1) << playersAngle;
    }
}

}  // namespace
