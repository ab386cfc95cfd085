/*
 * Checks the observations panel and the siren that goes with a broach. The panel's lines have no
 * fixed places: each one that applies takes the next free row from row 4, so a case lists its rows
 * in order. The siren is recognised by its 325 tones, and its pitch and timing are then tested
 * alone through playSiren.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "screen/pause.h"
#include "panels/observations.h"
#include "support/screen_rows.h"
#include "state/game.h"

namespace {

// The first four values and the competitors are put into the game; rows and broach are what must
// come out. A sailPower of 0 is a spinnaker and prints no level line. An airFactor of 3 gives the
// bad air line, 2 the slowing line and 1 neither.
struct Observation {
    const char* what;
    int16_t sailPower, airFactor;
    float heel;
    std::array<int16_t, 5> competitors;  // yachts 2 to 6
    std::vector<std::string> rows;       // rows 4 on; every later row is blank
    bool broach;
};

// In the case "broach", power 0 prints nothing, air 3 fills row 4 and leaves row 5 blank, five
// zeros put the ALL line on row 6, and a heel of 0.51, above 0.5, puts the broach on row 7 with no
// blank between.
const Observation observations[] = {
    {"spinnaker up, no warnings", 0, 1, 0.2f, {1, 2, 3, 4, 8}, {}, false},
    {"spinnaker up, competitors too", 0, 1, 0.2f, {0, 2, 3, 4, 8}, {"    SOME COMPETITORS HAVE SPINNAKERS UP"}, false},
    {"full sails in bad air", 1, 3, 0.2f, {1, 1, 1, 1, 1}, {"    SAIL POWER LEVEL : 1", "", "!!! IN BAD AIR !!!", ""}, false},
    {"slowing, some spinnakers", 7, 2, 0.2f, {8, 0, 8, 8, 8},
     {"    SAIL POWER LEVEL : 7", "", "!!! SLOWING TO AVOID COLLISION", "", "    SOME COMPETITORS HAVE SPINNAKERS UP"}, false},
    // Five competitors at level 8: no spinnaker among them, and no level overflows.
    {"every competitor deep reefed", 4, 1, 0.2f, {8, 8, 8, 8, 8}, {"    SAIL POWER LEVEL : 4", ""}, false},
    {"all spinnakers", 2, 1, 0.2f, {0, 0, 0, 0, 0}, {"    SAIL POWER LEVEL : 2", "", "    ALL COMPETITORS HAVE SPINNAKERS UP"}, false},
    {"broach", 0, 3, 0.51f, {0, 0, 0, 0, 0}, {"!!! IN BAD AIR !!!", "", "    ALL COMPETITORS HAVE SPINNAKERS UP", "!!!! BROACH !!!!"}, true},
    {"broach, no competitors' line", 0, 1, 1.2f, {1, 1, 1, 1, 1}, {"!!!! BROACH !!!!"}, true},
    {"heel of exactly 0.5 is no broach", 0, 1, 0.5f, {1, 1, 1, 1, 1}, {}, false},
    {"heel without spinnaker is no broach", 1, 1, 0.9f, {1, 1, 1, 1, 1}, {"    SAIL POWER LEVEL : 1", ""}, false},
    {"heel with fourth reef is no broach", 7, 1, 0.9f, {1, 1, 1, 1, 1}, {"    SAIL POWER LEVEL : 7", ""}, false},
};

TEST(Observations, RowsFollowOneAnotherFromRowFour) {
    for (const Observation& o : observations) {
        SCOPED_TRACE(o.what);
        Game g;
        g.yacht(1).sailPower = o.sailPower;
        g.yacht(1).airFactor = o.airFactor;
        g.yacht(1).heel = o.heel;
        for (int i = 2; i <= 6; ++i) g.yacht(i).sailPower = o.competitors[static_cast<size_t>(i - 2)];
        showObservations(g);
        EXPECT_EQ(shownRow(g, 1), "");
        EXPECT_EQ(shownRow(g, 2), "    *** OBSERVATIONS ***");
        EXPECT_EQ(shownRow(g, 3), "");
        for (int row = 4; row <= 25; ++row) {
            const size_t k = static_cast<size_t>(row - 4);
            // Rows past the end of the list must be blank, so a message too many fails as well as
            // one missing.
            EXPECT_EQ(shownRow(g, row), k < o.rows.size() ? o.rows[k] : "") << "row " << row;
        }
        EXPECT_EQ(g.pc.speaker.tones().size(), o.broach ? 325u : 0u);
    }
}

// shownRow drops trailing blanks, so this reads the raw row: 24 characters up to the digit and one
// blank after it.
TEST(Observations, SailPowerLineKeepsTheNumbersTrailingBlank) {
    Game g;
    g.yacht(1).sailPower = 5;
    showObservations(g);
    EXPECT_EQ(g.pc.text.rowText(4).substr(0, 25), "    SAIL POWER LEVEL : 5 ");
}

// A spinnaker with a heel of 0.6 sets off the siren. The long pause must be counted from the end
// of the last tone, not run while the tones still sound.
TEST(Observations, PanelIsHeldForALongPauseAfterTheSiren) {
    Game g;
    g.yacht(1).difficulty = 7;
    g.yacht(1).sailPower = 0;
    g.yacht(1).heel = 0.6f;
    showObservations(g);
    ASSERT_EQ(g.pc.speaker.tones().size(), 325u);
    EXPECT_EQ(g.pc.clock.now(), g.pc.speaker.busyUntil() + static_cast<Micros>(pausePasses(7, LONG_PAUSE)) * 1000);
}

TEST(Siren, SweepsUpFrom130HzTo778HzAndDownTo133Hz) {
    Game g;
    playSiren(g);
    const auto& tones = g.pc.speaker.tones();
    ASSERT_EQ(tones.size(), 325u);
    EXPECT_EQ(tones.front().hz, 130.0f);
    EXPECT_EQ(tones.back().hz, 133.0f);
    // Gives the first of the highest tones; at index 162 of 325 it has 162 tones on either side.
    const auto top = std::max_element(tones.begin(), tones.end(), [](const Tone& a, const Tone& b) { return a.hz < b.hz; });
    EXPECT_EQ(top->hz, 778.0f);
    EXPECT_EQ(top - tones.begin(), 162);  // v has just passed 1.5, the nearest it comes to 0
    for (const Tone& t : tones) EXPECT_EQ(t.ticks, 0.3f);
}

TEST(Siren, TheProgramWaitsUntilItHasSounded) {
    Game g;
    playSiren(g);
    const auto& tones = g.pc.speaker.tones();
    EXPECT_EQ(tones.front().start, 0);
    EXPECT_EQ(g.pc.clock.now(), tones.back().start + tones.back().length);
    // About 5.4 seconds: 325 tones of 0.3 ticks of 1/18.2 second.
    EXPECT_NEAR(static_cast<double>(g.pc.clock.now()) / MICROS_PER_SECOND, 5.36, 0.01);
}

}  // namespace
