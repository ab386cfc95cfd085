#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "flow/race.h"
#include "state/game.h"
#include "support/scenarios.h"

namespace {

TEST(RoundingInATurn, BelowFivePixelsNotAtFive) {
    struct Case {
        float distance;
        bool rounds;
    };
    for (const Case c : {Case{5.0f, false}, Case{4.99f, true}}) {
        Game g = midRace();
        Boat& b = g.yacht(4);
        b.x = 154;
        b.y = 25 + c.distance;
        yachtTurn(g, 4);
        EXPECT_EQ(b.leg, c.rounds ? 2 : 1) << c.distance;
        EXPECT_EQ(g.pc.speaker.tones().size(), c.rounds ? 1u : 0u) << c.distance;
        if (c.rounds) {
            EXPECT_EQ(b.targetX, 25);
            EXPECT_EQ(b.targetY, 94);
            // Steered for the wing mark in the same turn: it lies off the wind, so the yacht lays it.
            EXPECT_TRUE(g.work.laid);
            EXPECT_GT(b.heading, PI);
        }
    }
}

TEST(RoundingInATurn, TwoFinishersInOneStepLeaveTheLaterOne) {
    Game g = midRace();
    for (int i : {1, 5}) {
        Boat& b = g.yacht(i);
        b.leg = 3;
        b.targetX = 159;
        b.targetY = 174;
        b.x = 160;
        b.y = 172;
    }
    for (int i = 1; i <= YACHTS; ++i) yachtTurn(g, i);
    EXPECT_EQ(g.outcome.finisher, 5);
    EXPECT_EQ(g.yacht(1).airFactor, 10);
    EXPECT_EQ(g.yacht(5).airFactor, 10);
    EXPECT_EQ(g.yacht(1).targetX, 164) << "a finished yacht sails on for the committee boat";
    EXPECT_EQ(g.yacht(3).airFactor, 1);
}

// The player beating straight up to the windward mark, far from the coast
// and the edges.
Game playerBeating() {
    Game g = midRace();
    Boat& b = g.yacht(1);
    b.x = 154;
    b.y = 120;
    b.heading = 0;
    return g;
}

void pressKeyAndAnswer(Game& g, std::initializer_list<const char*> answers) {
    g.pc.keyboard.press('x', 0);
    for (const char* line : answers) {
        for (const char* ch = line; *ch; ++ch) g.pc.keyboard.press(*ch, 0);
        g.pc.keyboard.press(keys::Enter, 0);
    }
}

TEST(PlayersTurn, ABeatingPlayerIsOfferedTheTackDialogAndNothingElse) {
    Game g = playerBeating();
    Random untouched = g.pc.random;
    yachtTurn(g, 1);  // far off the computer's tacking odds, and no key: no tack
    EXPECT_EQ(g.work.dialog, HelmDialog::none);
    EXPECT_EQ(g.yacht(1).tack, 1);
    EXPECT_EQ(g.pc.random.draw(), untouched.draw()) << "no number is drawn for the player";

    Game asked = playerBeating();
    pressKeyAndAnswer(asked, {"y", "n"});
    yachtTurn(asked, 1);
    EXPECT_EQ(asked.work.dialog, HelmDialog::tack);
    EXPECT_EQ(asked.yacht(1).tack, -1);
    EXPECT_EQ(asked.yacht(1).lastTackTime, asked.clock.clockHours);
    EXPECT_TRUE(asked.pc.keyboard.empty());
}

TEST(PlayersTurn, AForcedTackSuppressesTheTackDialog) {
    Game g = playerBeating();
    Boat& b = g.yacht(1);
    b.y = 190;  // in the band along the south edge, heading out
    b.heading = PI;
    g.pc.keyboard.press('x', 0);
    yachtTurn(g, 1);
    EXPECT_EQ(g.work.dialog, HelmDialog::none);
    EXPECT_EQ(b.tack, -1);
    EXPECT_FALSE(g.pc.keyboard.empty()) << "the key waits for a later turn";
}

}  // namespace
