/*
 * Checks the chart's figures by drawing them into a game's graphics and comparing the screen with
 * an expected picture. The helpers write wind, tide and marks straight into the Game, and the draw
 * functions read them from there, so the state has to be set before the drawing. Comparing the
 * whole set of colour 3 pixels makes a stray pixel fail a test just as a lost one does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "chart/symbols.h"
#include "picture.h"
#include "state/game.h"

namespace {

// The wind as the wind model leaves it: the vector pointing upwind.
void setWind(Game& g, float direction, float speed) {
    // Direction is in radians clockwise from north: 0 puts the full speed into the north part,
    // while three halves of pi gives an east part of minus the speed, a wind from the west.
    g.wind.trueWindDirection = direction;
    g.wind.trueWindSpeed = speed;
    g.wind.windEastOut = speed * std::sin(direction);
    g.wind.windNorthOut = speed * std::cos(direction);
}

// A current of the given strength on open water: the tide gives its greatest
// strength three hours after low tide and the opposite six hours later.
void setCurrent(Game& g, float strength, float axis) {
    g.tide.lowTideHour = 7;
    // The tide gets a strength without sign, so the hour carries the sign: with low tide at 7, 10
    // o'clock is three hours after it and 16 o'clock nine.
    g.tide.maxTidalCurrent = std::fabs(strength);
    g.tide.currentAxis = axis;
    g.clock.clockHours = strength >= 0 ? 10.0f : 16.0f;
}

void setMarks(Game& g) {
    g.course.windwardMarkX = 154;
    g.course.windwardMarkY = 25;
    g.course.wingMarkX = 25;
    g.course.wingMarkY = 94;
}

// The two crosses of setMarks.
Pixels markCrosses() {
    Pixels p;
    addRow(p, 25, 151, 157);
    addColumn(p, 154, 22, 28);
    addRow(p, 94, 23, 27);
    addColumn(p, 25, 92, 96);
    return p;
}

class Symbols : public testing::Test {
protected:
    Game g;

    Pixels white() const { return pixelsOf(g.pc.graphics, 3); }
};

TEST_F(Symbols, StartLineWithTheWindFromTheNorthRunsEastToTheCommitteeBoat) {
    g.weather.windOctant = 1;
    g.shore.shoreSide = 1;
    g.course.startBuoyX = 154;
    g.course.startBuoyY = 174;
    drawStartLine(g);
    EXPECT_EQ(g.course.committeeBoatX, 164);
    EXPECT_EQ(g.course.committeeBoatY, 174);
    Pixels expected;
    addRow(expected, 174, 154, 164);
    addRow(expected, 173, 163, 165);
    expected.insert({165, 174});
    addRow(expected, 175, 163, 165);
    EXPECT_EQ(white(), expected);
}

TEST_F(Symbols, StartLineWithTheWindFromTheEastPointsAwayFromTheCoast) {
    struct {
        int16_t shoreSide;
        int boatY;
    } cases[] = {{1, 104}, {3, 84}};
    for (const auto& c : cases) {
        Game fresh;
        fresh.weather.windOctant = 3;
        fresh.shore.shoreSide = c.shoreSide;
        fresh.course.startBuoyX = 25;
        fresh.course.startBuoyY = 94;
        drawStartLine(fresh);
        EXPECT_EQ(fresh.course.committeeBoatX, 25) << "shore side " << c.shoreSide;
        EXPECT_EQ(fresh.course.committeeBoatY, c.boatY) << "shore side " << c.shoreSide;
        Pixels expected;
        addColumn(expected, 25, std::min(94, c.boatY), std::max(94, c.boatY));
        addRow(expected, c.boatY - 1, 24, 26);
        // The boat's box is three pixels wide, but here the line comes in along column 25, so
        // nothing covers (24, boatY) and the box keeps a gap on its left side.
        expected.insert({26, c.boatY});
        addRow(expected, c.boatY + 1, 24, 26);
        EXPECT_EQ(pixelsOf(fresh.pc.graphics, 3), expected) << "shore side " << c.shoreSide;
    }
}

TEST_F(Symbols, MarksAreCrossesWithStreamersBlowingDownwind) {
    struct {
        const char* wind;
        float direction;
        int dx, dy;  // the streamer's end from its mark
    } winds[] = {{"north", 0, 0, 7}, {"west", THREE_HALVES_PI, 7, 0}};
    for (const auto& w : winds) {
        for (float speed : {4.0f, 11.3f, 27.0f}) {
            Game fresh;
            setMarks(fresh);
            setWind(fresh, w.direction, speed);
            drawMarks(fresh);
            Pixels expected = markCrosses();
            for (int step = 0; step <= 7; ++step) {
                // With dx and dy either 0 or 7 the division is exact: step 4 in a north wind is
                // (154, 29), the first pixel beyond the cross's arm, which ends at 28.
                expected.insert({154 + step * w.dx / 7, 25 + step * w.dy / 7});
                expected.insert({25 + step * w.dx / 7, 94 + step * w.dy / 7});
            }
            EXPECT_EQ(pixelsOf(fresh.pc.graphics, 3), expected) << "wind from the " << w.wind << " at " << speed;
        }
    }
}

// A streamer starts on the centre of its mark, so erasing it takes that pixel too. The wind from
// the north-east lays it diagonally, and it shares no other pixel with the cross.
TEST_F(Symbols, ErasingTheStreamersLeavesTheCrossesWithoutTheirCentres) {
    setMarks(g);
    setWind(g, PI * 0.25f, 9);
    drawMarks(g);
    eraseStreamers(g);
    Pixels expected = markCrosses();
    expected.erase({154, 25});
    expected.erase({25, 94});
    EXPECT_EQ(white(), expected);
}

// The arrow drawn from its head at (160, 99): the shaft, then the two barbs.
Graphics arrow(int shaftX, int shaftY, int barb1X, int barb1Y, int barb2X, int barb2Y) {
    Graphics expected;
    expected.line(160, 99, shaftX, shaftY, 3);
    expected.line(160, 99, barb1X, barb1Y, 3);
    expected.line(160, 99, barb2X, barb2Y, 3);
    return expected;
}

TEST_F(Symbols, CurrentArrowPointsTheWayTheWaterFlows) {
    // The shaft lengths fit 10 plus four times the strength, rounded: 0.5 gives 12, 1.2 gives 14.8
    // and so 15, and 0.04 gives 10.16 and so 10.
    struct {
        float strength;
        Graphics expected;
    } cases[] = {
        // Flowing west along a coast to the north: the shaft runs east of the head.
        {0.5f, arrow(172, 99, 164, 101, 164, 97)},
        // Flowing east: CINT(14.8) makes a 15-pixel shaft west of the head.
        {-1.2f, arrow(145, 99, 156, 97, 156, 101)},
        // Near slack water the shaft keeps its least length.
        {0.04f, arrow(170, 99, 164, 101, 164, 97)},
    };
    for (const auto& c : cases) {
        Game fresh;
        setCurrent(fresh, c.strength, HALF_PI);
        drawCurrentArrow(fresh, 3);
        EXPECT_TRUE(sameScreen(c.expected.pixels(), fresh.pc.graphics.pixels())) << "strength " << c.strength;
    }
}

TEST_F(Symbols, CurrentArrowAlongACoastToTheSouthTurnsRound) {
    setCurrent(g, 0.5f, THREE_HALVES_PI);
    drawCurrentArrow(g, 3);
    EXPECT_TRUE(sameScreen(arrow(148, 99, 156, 97, 156, 101).pixels(), g.pc.graphics.pixels()));
}

TEST_F(Symbols, NoCurrentArrowAtSlackWater) {
    setCurrent(g, 0, HALF_PI);
    drawCurrentArrow(g, 3);
    EXPECT_TRUE(white().empty());
}

// 100.4 rounds to 100 and 50.6 to 51. The upright is two pixels wide, so the row from 98 to 103
// reaches two pixels beyond it on either side.
TEST_F(Symbols, PlayerMarkerIsCentredOnTheRoundedPosition) {
    drawPlayerMarker(g, 100.4f, 50.6f, 3);
    Pixels expected;
    addRow(expected, 51, 98, 103);
    addColumn(expected, 100, 49, 53);
    addColumn(expected, 101, 49, 53);
    EXPECT_EQ(white(), expected);
}

TEST_F(Symbols, DrawingAgainInColourZeroGivesBackTheBackground) {
    setCurrent(g, -0.7f, HALF_PI);
    const struct {
        const char* figure;
        void (*draw)(Game&, int colour);
    } figures[] = {
        {"current arrow", [](Game& g, int colour) { drawCurrentArrow(g, colour); }},
        {"marker", [](Game& g, int colour) { drawPlayerMarker(g, 200.5f, 80.5f, colour); }},
    };
    for (const auto& f : figures) {
        f.draw(g, 3);
        // Without this check a figure that draws nothing would pass the test.
        EXPECT_FALSE(white().empty()) << f.figure;
        f.draw(g, 0);
        EXPECT_TRUE(white().empty()) << f.figure;
    }
}

}  // namespace
