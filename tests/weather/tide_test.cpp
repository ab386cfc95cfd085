/*
 * Checks the tidal stream at a distance and an hour, the reference stream of open water, and the
 * tide information screen. The stream tests build a fixed tide with tideOf and read the strength
 * and its east and north parts from the game's work figures. The screen tests run the real set-up
 * on seeded games: tideScreenOf draws one day and stops at its key wait, and findTide goes through
 * the seeds until a day has the tide wanted.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "state/game.h"
#include "weather/tide.h"

namespace {

// Low water at one, a stream of up to 1.5 knots along a coast to the north.
Game tideOf(int16_t shoreSide = 1) {
    Game g;
    g.tide.lowTideHour = 13;
    g.tide.highTideHour = 19;
    g.tide.maxTidalCurrent = 1.5f;
    // Side 1 gives a quarter turn and side 3 three quarters, the same axes that the tide set-up
    // gives for those coasts.
    g.tide.currentAxis = HALF_PI * static_cast<float>(shoreSide);
    return g;
}

TEST(TidalCurrent, SlackAtLowAndHighWaterStrongestThreeHoursAfter) {
    struct Case {
        float distance, clock, strength;
    };
    // The strength grows with the distance to the power 0.333 and reaches its full value at 300
    // pixels, so 30 pixels give 0.1 to that power, about 0.464 of the greatest current.
    const float at30 = std::pow(0.1f, 0.333f) * 1.5f;
    // The stream follows a sine that starts at low water and comes round in twelve hours: nothing
    // at 13, full at 16, nothing at 19 and full the other way at 22. Closer in than 30 pixels it
    // runs half an hour late: at 29.99 pixels it is slack at 13.5 and still runs the old way at
    // 13, with 0.697 sin(-PI / 12) = -0.1803.
    const Case cases[] = {
        {300, 13, 0},     {300, 16, 1.5f},   {300, 19, 0},      {300, 22, -1.5f}, {300, 10, -1.5f},
        {300, 14.5f, 1.5f * std::cos(PI / 4)},
        {30, 13, 0},      {30, 16, at30},    {30, 22, -at30},   // on the band's edge the open-water lag holds
        {29.99f, 13.5f, 0}, {29.99f, 16.5f, 0.6964f}, {29.99f, 19.5f, 0}, {29.99f, 13, -0.1803f},
        {600, 16, 1.5f * std::pow(2.0f, 0.333f)},
    };
    for (const auto& c : cases) {
        Game g = tideOf();
        tidalCurrentAt(g, c.distance, c.clock);
        EXPECT_NEAR(g.work.tidalCurrent, c.strength, 1e-3f) << c.distance << " pixels out at " << c.clock;
    }
}

TEST(TidalCurrent, DistanceFactorAt30And300Pixels) {
    Game g = tideOf();
    // With a greatest current of 1 the strength is the distance factor itself.
    g.tide.maxTidalCurrent = 1;
    tidalCurrentAt(g, 300, 16);
    EXPECT_NEAR(g.work.tidalCurrent, 1, 1e-6f);
    tidalCurrentAt(g, 30, 16);
    EXPECT_NEAR(g.work.tidalCurrent, 0.464f, 0.001f);
}

TEST(TidalCurrent, FlowsAlongTheCoast) {
    // Coast to the north: a positive stream sets west; coast to the south: east.
    Game north = tideOf(1);
    tidalCurrentAt(north, 300, 16);
    // The east part is minus the strength times the sine of the axis: -1.5 for side 1, +1.5 for
    // side 3. Six hours later, at 22, the strength is negative and the same coast has its stream
    // the other way.
    EXPECT_NEAR(north.work.currentEast, -1.5f, 1e-5f);
    EXPECT_NEAR(north.work.currentNorth, 0, 1e-5f);
    tidalCurrentAt(north, 300, 22);
    EXPECT_NEAR(north.work.currentEast, 1.5f, 1e-5f);

    Game south = tideOf(3);
    tidalCurrentAt(south, 300, 16);
    EXPECT_NEAR(south.work.currentEast, 1.5f, 1e-5f);
    EXPECT_NEAR(south.work.currentNorth, 0, 1e-5f);
}

TEST(TidalCurrent, SlackOnTheWaterEdgeAndAshore) {
    for (float distance : {0.0f, -0.01f, -2.0f, -40.0f}) {
        // Near the shore the stream is strongest at 16.5, so a zero at that hour comes from the
        // distance and not from slack water. The two parts must be zero as well, or a yacht on the
        // edge would still have a stream to drift with.
        for (float clock : {13.0f, 16.5f, 20.0f}) {
            Game g = tideOf();
            tidalCurrentAt(g, distance, clock);
            EXPECT_EQ(g.work.tidalCurrent, 0) << distance << " at " << clock;
            EXPECT_EQ(g.work.currentEast, 0);
            EXPECT_EQ(g.work.currentNorth, 0);
        }
    }
    Game g = tideOf();
    tidalCurrentAt(g, 0.5f, 16.5f);
    EXPECT_GT(g.work.tidalCurrent, 0);  // just off the edge the stream has begun
}

TEST(ReferenceCurrent, OpenWaterWithoutTheBandOrTheDistance) {
    Game g = tideOf();
    // Two values that the call would not produce by itself: they must come back untouched, because
    // the reference current sets the strength but not the parts worked out for a yacht.
    g.work.currentEast = 0.25f;
    g.work.currentNorth = -0.5f;
    EXPECT_NEAR(referenceCurrent(g, 16), 1.5f, 1e-6f);
    EXPECT_NEAR(g.work.tidalCurrent, 1.5f, 1e-6f);
    // Slack exactly at low water shows that the half-hour lag of the shallow band does not apply
    // here.
    EXPECT_NEAR(referenceCurrent(g, 13), 0, 1e-5f);
    EXPECT_NEAR(referenceCurrent(g, 22), -1.5f, 1e-5f);
    EXPECT_EQ(g.work.currentEast, 0.25f);
    EXPECT_EQ(g.work.currentNorth, -0.5f);
}

// The tide screen of a day, left at its key wait (no key comes).
std::unique_ptr<Game> tideScreenOf(uint32_t seed, int16_t shoreSide) {
    auto g = std::make_unique<Game>();
    g->shore.shoreSide = shoreSide;
    g->pc.random.seed(seed);
    // Starts from a blank screen, since the tests expect the rows between the lines to be empty.
    g->pc.text.clear();
    // No key is waiting, so the run ends by throwing, with status 3, once the rows are drawn.
    try {
        runTideInformation(*g);
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 3);
    }
    return g;
}

std::unique_ptr<Game> findTide(const std::function<bool(const TideInfo&)>& wanted) {
    for (uint32_t seed = 1; seed < 20000; ++seed) {
        auto g = tideScreenOf(seed, 1);
        if (wanted(g->tide)) return g;
    }
    // The test is marked as failed but goes on with the day of seed 0, so the caller never gets a
    // null pointer.
    ADD_FAILURE() << "no day has that tide";
    return tideScreenOf(0, 1);
}

std::string padded(std::string text) {
    text.resize(TextScreen::COLUMNS, ' ');
    return text;
}

TEST(TideInformation, TheScreenRowByRow) {
    const auto g = findTide([](const TideInfo& t) { return t.highTideHour == 7; });
    const TextScreen& t = g->pc.text;
    EXPECT_EQ(t.rowText(1), padded(""));
    EXPECT_EQ(t.rowText(2), padded("*** TIDE INFORMATION ***"));
    EXPECT_EQ(t.rowText(3), padded(""));
    EXPECT_EQ(t.rowText(4), padded("HIGH TIDE AT  7 :00"));
    EXPECT_EQ(t.rowText(5), padded("LOW TIDE AT  13 :00"));
    EXPECT_EQ(t.rowText(6), padded(""));
    // The label fills the first 20 columns and the unit starts at column 27. The seven between
    // hold a figure that this search does not fix, so they are left out.
    EXPECT_EQ(t.rowText(7).substr(0, 20), "MAX TIDAL CURRENT IS");
    EXPECT_EQ(t.rowText(7).substr(27), padded(" KNOTS").substr(0, 13));
    EXPECT_EQ(t.rowText(8), padded(""));
    EXPECT_EQ(t.rowText(9), padded("RACE STARTS AT  10 :00"));
    EXPECT_EQ(t.rowText(10), padded(""));
}

TEST(TideInformation, LowWaterSixHoursFromHighWater) {
    struct Case {
        int16_t high;
        const char *highLine, *lowLine;
    };
    // Low water is put six hours after a high water before noon and six hours before a later one,
    // which keeps both in the same day: 11 gives 17, but 12 gives 6.
    const Case cases[] = {
        {7, "HIGH TIDE AT  7 :00", "LOW TIDE AT  13 :00"},
        {11, "HIGH TIDE AT  11 :00", "LOW TIDE AT  17 :00"},
        {12, "HIGH TIDE AT  12 :00", "LOW TIDE AT  6 :00"},
        {19, "HIGH TIDE AT  19 :00", "LOW TIDE AT  13 :00"},
    };
    for (const auto& c : cases) {
        const auto g = findTide([&](const TideInfo& t) { return t.highTideHour == c.high; });
        EXPECT_EQ(g->pc.text.rowText(4), padded(c.highLine));
        EXPECT_EQ(g->pc.text.rowText(5), padded(c.lowLine));
    }
}

TEST(TideInformation, GreatestCurrentInItsField) {
    struct Case {
        float knots;
        const char* line;
    };
    const Case cases[] = {
        {0.1f, "MAX TIDAL CURRENT IS    0.1 KNOTS"},
        {1.5f, "MAX TIDAL CURRENT IS    1.5 KNOTS"},
        {2.0f, "MAX TIDAL CURRENT IS    2.0 KNOTS"},
    };
    for (const auto& c : cases) {
        // Currents come in steps of a tenth, so a margin of 0.01 picks out one of them in spite of
        // float rounding.
        const auto g = findTide([&](const TideInfo& t) { return std::fabs(t.maxTidalCurrent - c.knots) < 0.01f; });
        EXPECT_EQ(g->pc.text.rowText(7), padded(c.line));
    }
}

TEST(TideInformation, ThreeDrawsInTheirRangesAndTheAxisOfTheCoast) {
    for (uint32_t seed = 1; seed < 400; ++seed) {
        const int16_t side = seed % 2 ? 1 : 3;
        const auto g = tideScreenOf(seed, side);
        const TideInfo& t = g->tide;
        EXPECT_EQ(t.currentAxis, side == 1 ? HALF_PI : THREE_HALVES_PI);
        EXPECT_GE(t.maxTidalCurrent, 0.099f);
        EXPECT_LE(t.maxTidalCurrent, 2.001f);
        const float tenths = t.maxTidalCurrent * 10;
        // Ten times the current must be a whole number, give or take rounding.
        EXPECT_NEAR(tenths, std::round(tenths), 1e-4f);
        EXPECT_GE(t.highTideHour, 7);
        EXPECT_LE(t.highTideHour, 19);
        EXPECT_EQ(t.lowTideHour, t.highTideHour < 12 ? t.highTideHour + 6 : t.highTideHour - 6);
    }
    Game g, expected;
    g.shore.shoreSide = 1;
    g.pc.random.seed(5);
    expected.pc.random.seed(5);
    g.pc.keyboard.press(' ', 0);
    runTideInformation(g);
    // The twin generator is moved on by two draws, so the next numbers agree only if the tide
    // set-up takes exactly two from the sequence.
    expected.pc.random.draw();
    expected.pc.random.draw();
    EXPECT_EQ(g.pc.random.draw(), expected.pc.random.draw());
    EXPECT_EQ(g.pc.text.rowText(2), padded("*** TIDE INFORMATION ***"));  // the key leaves the screen as it is
}

}  // namespace
