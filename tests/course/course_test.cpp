/*
 * Runs the steps of the course layout and the start in their order and reads the outcome from the
 * Game. The first half of the layout sets the start buoy, the clock and the time step; the second
 * half adds the marks and the committee boat, and the fleet, the first targets and the player's
 * place at the start build on these. Answers are typed into the keyboard before the call that
 * reads them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "course/course.h"
#include "state/game.h"
#include "support/scenarios.h"

namespace {

struct Point {
    float x, y;
};

struct CourseCase {
    int16_t octant;
    int16_t shoreSide;
    Point buoy, windward, wing, committee;
    float fleetStep;  // x or y offset of yacht 2's neighbours per yacht, along the line
    bool horizontal;
};

// The committee boat is 10 pixels from the buoy. The shore side matters in octants 3, 4, 7 and 8,
// where the line runs along y: side 1 puts the boat at the greater y, side 3 at the smaller, as
// with 94 to 104 or 84 in octant 3.
const CourseCase courses[] = {
    {1, 1, {154, 174}, {154, 25}, {25, 94}, {164, 174}, 1, true},
    {1, 3, {154, 174}, {154, 25}, {25, 94}, {164, 174}, 1, true},
    {2, 1, {40, 159}, {279, 40}, {279, 159}, {50, 159}, 1, true},
    {2, 3, {40, 159}, {279, 40}, {279, 159}, {50, 159}, 1, true},
    {3, 1, {25, 94}, {294, 94}, {154, 174}, {25, 104}, 1, false},
    {3, 3, {25, 94}, {294, 94}, {154, 174}, {25, 84}, -1, false},
    {4, 1, {40, 40}, {279, 159}, {40, 159}, {40, 50}, 1, false},
    {4, 3, {40, 40}, {279, 159}, {40, 159}, {40, 30}, -1, false},
    {5, 1, {154, 25}, {154, 174}, {25, 94}, {164, 25}, 1, true},
    {5, 3, {154, 25}, {154, 174}, {25, 94}, {164, 25}, 1, true},
    {6, 1, {279, 40}, {40, 159}, {279, 159}, {289, 40}, 1, true},
    {6, 3, {279, 40}, {40, 159}, {279, 159}, {289, 40}, 1, true},
    {7, 1, {294, 94}, {25, 94}, {154, 174}, {294, 104}, 1, false},
    {7, 3, {294, 94}, {25, 94}, {154, 174}, {294, 84}, -1, false},
    {8, 1, {279, 159}, {40, 40}, {40, 159}, {279, 169}, 1, false},
    {8, 3, {279, 159}, {40, 40}, {40, 159}, {279, 149}, -1, false},
};

TEST(Course, EachWindOctantAndShoreSideLaysOutItsCourse) {
    for (const auto& c : courses) {
        Game g = gameWithWindFrom(c.octant, c.shoreSide);
        layOutCourseFirstHalf(g);
        const std::string where = "octant " + std::to_string(c.octant) + ", shore side " + std::to_string(c.shoreSide);
        EXPECT_EQ(g.course.startBuoyX, c.buoy.x) << where;
        EXPECT_EQ(g.course.startBuoyY, c.buoy.y) << where;
        layOutCourseSecondHalf(g);
        EXPECT_EQ(g.course.windwardMarkX, c.windward.x) << where;
        EXPECT_EQ(g.course.windwardMarkY, c.windward.y) << where;
        EXPECT_EQ(g.course.wingMarkX, c.wing.x) << where;
        EXPECT_EQ(g.course.wingMarkY, c.wing.y) << where;
        EXPECT_EQ(g.course.committeeBoatX, c.committee.x) << where;
        EXPECT_EQ(g.course.committeeBoatY, c.committee.y) << where;

        placeFleet(g);
        for (int i = 2; i <= YACHTS; ++i) {
            // Yacht 2 stands 1 pixel from the buoy, yacht 3 stands 3 and yacht 6 stands 9, inside
            // the line's 10. Yacht 1 is left out, as its place comes from chooseStartEnd.
            const float along = static_cast<float>(2 * i - 3);
            const float x = c.horizontal ? c.buoy.x + along : c.buoy.x;
            const float y = c.horizontal ? c.buoy.y : c.buoy.y + along * c.fleetStep;
            EXPECT_EQ(g.yacht(i).x, x) << where << ", yacht " << i;
            EXPECT_EQ(g.yacht(i).y, y) << where << ", yacht " << i;
        }
    }
}

TEST(Course, LayoutSetsTheClockToTheStartAndTheFirstTimeStep) {
    Game g = gameWithWindFrom(1, 1);
    g.clock.clockHours = 14;
    layOutCourseFirstHalf(g);
    EXPECT_EQ(g.clock.clockHours, 10.0f);
    EXPECT_EQ(g.clock.timeStep, 0.065f);
}

TEST(Course, DiamondOrSquareByTheOctant) {
    Game diamond = gameWithWindFrom(3, 1);
    layOutCourseFirstHalf(diamond);
    EXPECT_EQ(diamond.course.markX, (std::array<int16_t, 4>{154, 294, 154, 25}));
    EXPECT_EQ(diamond.course.markY, (std::array<int16_t, 4>{25, 94, 174, 94}));
    Game square = gameWithWindFrom(4, 1);
    layOutCourseFirstHalf(square);
    EXPECT_EQ(square.course.markX, (std::array<int16_t, 4>{40, 279, 279, 40}));
    EXPECT_EQ(square.course.markY, (std::array<int16_t, 4>{40, 40, 159, 159}));
}

// The boat's place has to be worked out from the buoy each time, 159 - 10 = 149. A step taken from
// the boat's own last place would move it at every call.
TEST(Course, CommitteeBoatIsTheSamePointAtEveryDrawing) {
    Game g = gameWithWindFrom(8, 3);
    layOutCourseFirstHalf(g);
    layOutCourseSecondHalf(g);
    placeCommitteeBoat(g);
    placeCommitteeBoat(g);
    EXPECT_EQ(g.course.committeeBoatX, 279);
    EXPECT_EQ(g.course.committeeBoatY, 149);
}

TEST(Course, EveryYachtStartsForTheWindwardMark) {
    Game g = gameWithWindFrom(1, 1);
    layOutCourseFirstHalf(g);
    layOutCourseSecondHalf(g);
    setFirstTargets(g);
    for (int i = 1; i <= YACHTS; ++i) {
        EXPECT_EQ(g.yacht(i).leg, 1);
        EXPECT_EQ(g.yacht(i).targetX, 154);
        EXPECT_EQ(g.yacht(i).targetY, 25);
    }
}

void type(Game& g, const std::string& line) {
    for (char ch : line) g.pc.keyboard.press(ch, 0);
    g.pc.keyboard.press(keys::Enter, 0);
}

Game gameAtTheStartLine() {
    Game g = gameWithWindFrom(1, 1);
    layOutCourseFirstHalf(g);
    layOutCourseSecondHalf(g);
    return g;
}

TEST(StartEnd, BuoyOrCommitteeBoatInEitherCase) {
    struct Answer {
        const char* typed;
        Point start;
    };
    const Answer answers[] = {{"b", {154, 174}}, {"B", {154, 174}}, {"c", {164, 174}}, {"C", {164, 174}}};
    for (const auto& a : answers) {
        Game g = gameAtTheStartLine();
        type(g, a.typed);
        chooseStartEnd(g);
        EXPECT_EQ(g.yacht(1).x, a.start.x) << a.typed;
        EXPECT_EQ(g.yacht(1).y, a.start.y) << a.typed;
        EXPECT_TRUE(g.pc.keyboard.empty());
    }
}

TEST(StartEnd, OtherAnswersAskAgainOnTheNextLine) {
    Game g = gameAtTheStartLine();
    // The whole line has to match: a second letter, a wrong one, an empty line and a leading space
    // are all refused. Four refusals and the accepted c make the five prompts counted below, each
    // on a row of its own.
    for (const char* refused : {"CB", "x", "", " b"}) type(g, refused);
    type(g, "c");
    chooseStartEnd(g);
    EXPECT_EQ(g.yacht(1).x, 164);
    const TextScreen& t = g.pc.text;
    EXPECT_EQ(t.rowText(10), "WHERE ON THE LINE DO YOU WANT TO START ?");
    int prompts = 0;
    for (int row = 1; row <= TextScreen::ROWS; ++row)
        if (t.rowText(row).rfind("ENTER C OR B: ", 0) == 0) ++prompts;
    EXPECT_EQ(prompts, 5);
}

TEST(StartEnd, NoAnswerEndsTheRunWaiting) {
    Game g = gameAtTheStartLine();
    // The x is refused, and the next prompt finds no key waiting; the call then throws instead of
    // waiting for ever.
    type(g, "x");
    EXPECT_THROW(chooseStartEnd(g), RunEnded);
}

TEST(StartValues, StarboardFullSailsAndFortyFiveDegreesExceptThePortStarters) {
    for (bool portDraw : {true, false}) {
        Game g;
        // Find a seed whose first draw falls on the wanted side of one half.
        uint32_t seed = 0;
        // Each try looks at the first draw of a new generator. Seeding the game alike makes the
        // first draw there fall on the same side of 0.5, which decides the tack of yacht 6.
        for (;; ++seed) {
            Random r;
            r.seed(seed);
            if ((r.draw() < 0.5f) == portDraw) break;
        }
        g.pc.random.seed(seed);
        // A clock just past 10 tells a fixed 10.0 from a copy of the clock, as EXPECT_EQ allows no
        // difference.
        g.clock.clockHours = 10.0000038f;
        g.yacht(1).pointingAngle = 0.75f;
        setStartValues(g);
        for (int i = 1; i <= YACHTS; ++i) {
            const Boat& b = g.yacht(i);
            EXPECT_EQ(b.lastTackTime, 10.0f);
            EXPECT_EQ(b.sailPower, 1);
            const int16_t tack = (i == 2 || (i == 6 && portDraw)) ? -1 : 1;
            EXPECT_EQ(b.tack, tack) << "yacht " << i;
            if (i >= 2) {
                // 45 / 57.295 gives 0.7854089, while pi / 4 is 0.7853982, too far off to pass
                // EXPECT_FLOAT_EQ.
                EXPECT_FLOAT_EQ(b.pointingAngle, 0.7854089f);
            }
        }
        EXPECT_EQ(g.yacht(1).pointingAngle, 0.75f);
    }
}

}  // namespace
