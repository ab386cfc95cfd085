/*
 * Gives six yachts their state at the end of a race, shows the results, and checks the ranking
 * seconds, boats beaten and score left in the game as well as the rows on the screen. A win adds
 * two rows at the top and the siren, which moves everything below and delays the pauses. Further
 * tests cover the score's trailing blank, the time the results are held and the keyboard.
 */
#include <gtest/gtest.h>

#include <array>

#include "screen/pause.h"
#include "panels/results.h"
#include "support/screen_rows.h"
#include "state/game.h"

namespace {

// What decides a yacht's ranking: timeToMark is in hours, so 0.01 becomes 36 seconds, and a leg
// before the third adds 2, as 0.5 on leg 2 gives 1802.
struct Finish {
    int16_t airFactor, leg;
    float timeToMark;
};

struct ResultCase {
    const char* what;
    int16_t difficulty;
    std::array<Finish, 6> yachts;
    std::array<int16_t, 6> rankingSeconds;
    int16_t boatsBeaten, score;
    bool won;
};

// As an airFactor this marks a yacht that has finished: its ranking is 0 seconds whatever its
// timeToMark, as with the 0.3 in the first case.
constexpr int16_t DONE = 10;

// A boat counts as beaten when its seconds are equal to or above the player's: against 360, the
// values 720, 362 and 360 make 3. The scores are boats beaten times 10 plus the difficulty, so 3
// boats at difficulty 1 give 3 * 11 = 33.
const ResultCase results[] = {
    {"the player wins", 5,
     {{{DONE, 3, 0.3f}, {1, 3, 0.01f}, {1, 2, 0.5f}, {2, 1, 0.2f}, {3, 3, 0}, {1, 3, 1.0f}}},
     {0, 36, 1802, 722, 0, 3600}, 5, 75, true},
    {"a competitor wins", 1,
     {{{1, 3, 0.1f}, {1, 3, 0.05f}, {DONE, 3, 0.4f}, {1, 3, 0.2f}, {1, 2, 0.1f}, {1, 3, 0.1f}}},
     {360, 180, 0, 720, 362, 360}, 3, 33, false},
    {"the player and a competitor finish in one step", 10,
     {{{DONE, 3, 0.2f}, {DONE, 3, 0.1f}, {1, 3, 0.3f}, {1, 3, 0.3f}, {1, 2, 0.3f}, {1, 1, 0.3f}}},
     {0, 0, 1080, 1080, 1082, 1082}, 5, 100, true},
    {"a competitor on an earlier leg level with the player", 3,
     {{{1, 3, 0.25f}, {DONE, 3, 0}, {1, 2, 0.25f}, {1, 3, 0.2f}, {1, 3, 0.1f}, {1, 3, 0.05f}}},
     {900, 0, 902, 720, 360, 180}, 1, 13, false},
    {"nobody beaten", 10,
     {{{1, 3, 0.25f}, {DONE, 3, 0}, {1, 3, 0.2f}, {1, 3, 0.1f}, {1, 3, 0.05f}, {1, 3, 0.01f}}},
     {900, 0, 720, 360, 180, 36}, 0, 0, false},
    // A yacht almost stopped far from its target: its seconds are held at the largest value.
    {"rankings past the 16-bit range", 2,
     {{{1, 2, 10.0f}, {DONE, 3, 0}, {1, 1, 20.0f}, {1, 3, 9.0f}, {1, 3, 9.2f}, {1, 3, 1.0f}}},
     {32767, 0, 32767, 32400, 32767, 3600}, 2, 24, false},
};

TEST(Results, RankingBoatsBeatenAndScore) {
    for (const ResultCase& c : results) {
        SCOPED_TRACE(c.what);
        Game g;
        g.yacht(1).difficulty = c.difficulty;
        for (int i = 1; i <= 6; ++i) {
            const Finish& f = c.yachts[static_cast<size_t>(i - 1)];
            g.yacht(i).airFactor = f.airFactor;
            g.yacht(i).leg = f.leg;
            g.yacht(i).timeToMark = f.timeToMark;
        }
        showResults(g);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(g.yacht(i).rankingSeconds, c.rankingSeconds[static_cast<size_t>(i - 1)]) << "yacht " << i;
        EXPECT_EQ(g.outcome.boatsBeaten, c.boatsBeaten);
        EXPECT_EQ(g.outcome.score, c.score);

        const std::string beaten = "YOU FINISHED AHEAD OF  " + std::to_string(c.boatsBeaten) + "  BOATS";
        const std::string score = "YOUR SCORE IS:  " + std::to_string(c.score);
        EXPECT_EQ(shownRow(g, 2), "    RESULTS");
        EXPECT_EQ(shownRow(g, 3), "");
        // The congratulations and the blank row after them push the count of boats from row 4 to
        // row 6.
        const int first = c.won ? 6 : 4;
        if (c.won) {
            EXPECT_EQ(shownRow(g, 4), "CONGRATULATIONS  YOU WON");
            EXPECT_EQ(shownRow(g, 5), "");
        }
        EXPECT_EQ(shownRow(g, first), beaten);
        EXPECT_EQ(shownRow(g, first + 1), "");
        EXPECT_EQ(shownRow(g, first + 2), score);
        EXPECT_EQ(shownRow(g, first + 3), "");
        EXPECT_EQ(g.pc.speaker.tones().size(), c.won ? 325u : 0u);
    }
}

// Five boats beaten at difficulty 1 score 5 * 11 = 55, on row 8 because the player has won. The
// raw row is read since shownRow would drop the blank.
TEST(Results, ScoreLineKeepsTheNumbersTrailingBlank) {
    Game g;
    g.yacht(1).difficulty = 1;
    g.yacht(1).airFactor = DONE;
    g.yacht(1).leg = 3;
    showResults(g);
    EXPECT_EQ(g.pc.text.rowText(8).substr(0, 19), "YOUR SCORE IS:  55 ");
}

// The finished player wins, so the siren sounds first and the four pauses are added to the moment
// it ends.
TEST(Results, FourLongPausesHoldTheResultsAfterTheSiren) {
    Game g;
    g.yacht(1).difficulty = 8;
    g.yacht(1).airFactor = DONE;
    g.pc.selectGraphics();
    showResults(g);
    EXPECT_FALSE(g.pc.graphicsShown());
    EXPECT_EQ(g.pc.text.background(), 5);
    EXPECT_EQ(g.pc.clock.now(), g.pc.speaker.busyUntil() + 4 * static_cast<Micros>(pausePasses(8, LONG_PAUSE)) * 1000);
}

// The pauses must not take keys from the queue: the key is still there when showResults returns.
TEST(Results, AKeyPressedWhileTheResultsShowIsNeverRead) {
    Game g;
    g.yacht(1).difficulty = 5;
    g.pc.keyboard.press('y', 1000);
    showResults(g);
    EXPECT_FALSE(g.pc.keyboard.empty());
}

}  // namespace
