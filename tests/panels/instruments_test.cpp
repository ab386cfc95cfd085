/*
 * Sets up a yacht's heel, heading, speed, wind and clock in a fresh game, draws the instruments
 * panel, and compares the text screen row by row with literal strings. A second test starts from
 * the graphics screen and checks the switch to text, the colours and the time the panel is held.
 * Both rely on a new game's clock and screen being untouched.
 */
#include <gtest/gtest.h>

#include "screen/pause.h"
#include "panels/instruments.h"
#include "support/screen_rows.h"
#include "state/constants.h"
#include "state/game.h"

namespace {

struct Reading {
    float heel, speed, heading, clockHours;
    int16_t windSpeed, windAngle, markDegrees;
    const char *heelRow, *speedRow, *windSpeedRow, *windAngleRow, *headingRow, *markRow, *timeRow;
};

// Angles go in as radians and show as whole degrees: -0.1 is -5.7 and shows -6, not -5, and
// HALF_PI falls just short of 90, so 89. In hours, 17.995 leaves 59.7 minutes, which round to 60
// and must carry, giving 18 HR 0 MIN.
const Reading readings[] = {
    // The heel and heading are rounded down; the minutes to the nearest.
    {-0.1f, 0, HALF_PI, 10.065f, 12, 38, 45,
     "    HEEL  -6", "    SPEED    0.0", "    APPARENT WIND SPEED   12", "    APPARENT WIND ANGLE   38",
     "    COMPASS HEADING    89", "    DIRECTION TO MARK   45", "     TIME     10  HR    4  MIN"},
    {0.3f, 12.345f, 6.2831f, 17.995f, 0, 0, 360,
     "    HEEL   17", "    SPEED   12.3", "    APPARENT WIND SPEED   0", "    APPARENT WIND ANGLE   0",
     "    COMPASS HEADING    359", "    DIRECTION TO MARK   360", "     TIME     18  HR    0  MIN"},
    {0, 6.3f, 0, 10.1f, 7, 180, 0,
     "    HEEL   0", "    SPEED    6.3", "    APPARENT WIND SPEED   7", "    APPARENT WIND ANGLE   180",
     "    COMPASS HEADING    0", "    DIRECTION TO MARK   0", "     TIME     10  HR    6  MIN"},
};

TEST(Instruments, RowsShowThePlayersYachtAndTheTime) {
    for (const Reading& r : readings) {
        Game g;
        g.yacht(1).heel = r.heel;
        g.yacht(1).heading = r.heading;
        g.work.playerSpeed = r.speed;
        g.work.apparentWindSpeedShown = r.windSpeed;
        g.work.apparentWindAngleShown = r.windAngle;
        g.work.markBearingDegrees = r.markDegrees;
        g.clock.clockHours = r.clockHours;
        showInstruments(g);
        SCOPED_TRACE(r.timeRow);
        EXPECT_EQ(shownRow(g, 2), "      *** INSTRUMENTS ***");
        EXPECT_EQ(shownRow(g, 5), r.heelRow);
        EXPECT_EQ(shownRow(g, 7), r.speedRow);
        EXPECT_EQ(shownRow(g, 10), r.windSpeedRow);
        EXPECT_EQ(shownRow(g, 12), r.windAngleRow);
        EXPECT_EQ(shownRow(g, 15), r.headingRow);
        EXPECT_EQ(shownRow(g, 17), r.markRow);
        EXPECT_EQ(shownRow(g, 20), r.timeRow);
        // Together with the eight rows above, these make up all 25, so a stray line anywhere
        // fails.
        for (int row : {1, 3, 4, 6, 8, 9, 11, 13, 14, 16, 18, 19, 21, 22, 23, 24, 25})
            EXPECT_EQ(shownRow(g, row), "") << "row " << row;
    }
}

TEST(Instruments, PanelIsTheTextScreenInWhiteOnMagentaHeldForALongPause) {
    Game g;
    g.yacht(1).difficulty = 4;
    // Starting in graphics makes the check that graphics are no longer shown mean something.
    g.pc.selectGraphics();
    showInstruments(g);
    EXPECT_FALSE(g.pc.graphicsShown());
    EXPECT_EQ(g.pc.text.foreground(), 7);
    EXPECT_EQ(g.pc.text.background(), 5);
    EXPECT_EQ(g.pc.text.border(), 5);
    EXPECT_EQ(g.pc.text.cell(2, 7).bg, 5);
    // The clock counts microseconds, so each pass of the pause lasts one millisecond.
    EXPECT_EQ(g.pc.clock.now(), static_cast<Micros>(pausePasses(4, LONG_PAUSE)) * 1000);
}

}  // namespace
