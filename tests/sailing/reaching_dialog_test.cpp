/*
 * Plays the player's helm dialogs by putting keystrokes in the keyboard buffer first and then
 * calling the dialog once. A waiting key opens it, the true wind angle picks the first question,
 * and the answers lead on to the sail power, the mark, high or low, and the degrees, ending in a
 * new sailPower or headingOffset. When the typed answers run out, the next question throws
 * RunEnded, which the tests use to stop on a chosen screen and read it. A dialog that runs to its
 * end returns to the graphics screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dialog_keys.h"
#include "support/screen_rows.h"
#include "chart/chart_screen.h"
#include "sailing/helm_dialogs.h"
#include "state/constants.h"
#include "state/game.h"

namespace {

// Sail power 3 and offset 0.2 are deliberately neither 0 nor a value the dialog would set by
// itself, so a test can tell "left alone" from "cleared".
Game reaching(int16_t trueWindAngle, int16_t tack = 1) {
    Game g;
    g.work.playerTrueWindAngle = trueWindAngle;
    Boat& p = g.yacht(1);
    p.tack = tack;
    p.sailPower = 3;
    p.headingOffset = 0.2f;
    return g;
}

// The offer is made with an empty keyboard, so it must return without waiting for input and
// without leaving the graphics screen.
TEST(ReachingDialog, WithoutAKeyNothingIsShownOrChanged) {
    Game g = reaching(90);
    g.pc.selectGraphics();
    offerReachingDialog(g);
    EXPECT_EQ(g.work.dialog, HelmDialog::none);
    EXPECT_TRUE(g.pc.graphicsShown());
    EXPECT_EQ(g.yacht(1).headingOffset, 0.2f);
    EXPECT_EQ(g.yacht(1).sailPower, 3);
}

struct SailQuestion {
    int16_t trueWindAngle;
    const char* answer;
    int questionRow;
    const char* question;
    const char* promptRow;
    int16_t sailPower;
};

TEST(ReachingDialog, SailPowerForwardOf80DegreesSpinnakerFrom80On) {
    const SailQuestion cases[] = {
        // Before the first evaluation the true wind angle is still 0.
        {0, "N", 3, "CHANGE SAIL POWER ?", "ENTER Y OR N  N", 3},
        {79, "n", 3, "CHANGE SAIL POWER ?", "ENTER Y OR N  n", 3},
        {80, "Y", 2, "WANT SPINNAKER?", "ENTER Y OR N Y", 0},
        {180, "y", 2, "WANT SPINNAKER?", "ENTER Y OR N y", 0},
        // The spinnaker answer is taken as it comes: anything else changes nothing.
        {120, "yes", 2, "WANT SPINNAKER?", "ENTER Y OR N yes", 3},
        {120, "", 2, "WANT SPINNAKER?", "ENTER Y OR N", 3},
    };
    for (const SailQuestion& c : cases) {
        SCOPED_TRACE(c.promptRow);
        Game g = reaching(c.trueWindAngle);
        // Only the first question is answered. The sail power must already have changed when the
        // question about the mark stops the run.
        pressKeyAndAnswer(g, {c.answer});
        EXPECT_THROW(offerReachingDialog(g), RunEnded);  // stopped at the next question
        EXPECT_EQ(g.work.dialog, HelmDialog::reaching);
        EXPECT_EQ(g.yacht(1).sailPower, c.sailPower);
        EXPECT_EQ(shownRow(g, 2), "HEAD DIRECTLY FOR MARK?");

        // The next question clears the screen, so the first one can only be read in a second run
        // that has the opening key but no answer.
        Game shown = reaching(c.trueWindAngle);
        shown.pc.keyboard.press('x', 0);
        EXPECT_THROW(offerReachingDialog(shown), RunEnded);
        for (int row = 1; row < c.questionRow; ++row) EXPECT_EQ(shownRow(shown, row), "");
        EXPECT_EQ(shownRow(shown, c.questionRow), c.question);
        EXPECT_EQ(shown.pc.text.row(), c.questionRow + 1);
        // The sail power prompt ends in two blanks and the spinnaker prompt in one: 12 letters and
        // spaces plus 2 put the cursor in column 15, plus 1 in column 14.
        EXPECT_EQ(shown.pc.text.column(), c.questionRow == 3 ? 15 : 14);  // after the prompt's blanks
    }
}

// Each refusal repeats the question as well as the prompt, four rows further down: questions on
// rows 3, 7, 11 and 15, answers on the rows below them. An empty line is refused like a wrong one.
TEST(ReachingDialog, RefusedSailPowerAnswerAsksAgainBelow) {
    Game g = reaching(40);
    pressKeyAndAnswer(g, {"yes", "Y N", ""});
    EXPECT_THROW(offerReachingDialog(g), RunEnded);
    const char* rows[] = {"", "", "CHANGE SAIL POWER ?", "ENTER Y OR N  yes", "", "", "CHANGE SAIL POWER ?",
                          "ENTER Y OR N  Y N", "", "", "CHANGE SAIL POWER ?", "ENTER Y OR N", "", "",
                          "CHANGE SAIL POWER ?", "ENTER Y OR N"};
    for (int row = 1; row <= 16; ++row) EXPECT_EQ(shownRow(g, row), rows[row - 1]) << "row " << row;
    EXPECT_EQ(g.pc.text.column(), 15);
}

TEST(ReachingDialog, HeadingDirectlyForTheMarkClearsTheOffset) {
    for (const char* yes : {"Y", "y"}) {
        Game g = reaching(100);
        // The "x" answers the spinnaker question, which accepts anything, so the yes goes to the
        // mark. An empty keyboard afterwards shows that both lines were used and nothing more was
        // asked.
        pressKeyAndAnswer(g, {"x", yes});
        offerReachingDialog(g);
        EXPECT_EQ(g.yacht(1).headingOffset, 0.0f);
        EXPECT_EQ(shownRow(g, 2), "HEAD DIRECTLY FOR MARK?");
        EXPECT_EQ(shownRow(g, 3), std::string("ENTER Y OR N ") + yes);
        EXPECT_TRUE(g.pc.keyboard.empty());
    }
}

// These two questions repeat only their prompt after a refusal, so the answers stack up on
// consecutive rows. "N" gets past the mark and "l" past high or low; "y" and "n" are no answers to
// the latter.
TEST(ReachingDialog, HeadDirectlyAndHighOrLowRefuseAnythingButTheirLetters) {
    Game g = reaching(100);
    pressKeyAndAnswer(g, {"x", "yes", "", "Y N", "N", "HIGH", "", "H L", "y", "n", "l"});
    EXPECT_THROW(offerReachingDialog(g), RunEnded);  // stopped at the number of degrees
    EXPECT_EQ(shownRow(g, 2), "HOW MANY DEGREES ?");
    // The raw row is compared because shownRow drops the trailing blanks. Two of them belong to
    // the prompt, 11 + 2 characters, which puts the cursor in column 14.
    EXPECT_EQ(g.pc.text.rowText(3).substr(0, 14), "ENTER ANGLE   ");
    EXPECT_EQ(g.pc.text.column(), 14);

    // The same answers without the final "l" leave the high-or-low screen standing to be read. The
    // old offset is still in force, as it is replaced only once the degrees are given.
    Game asked = reaching(100);
    pressKeyAndAnswer(asked, {"x", "yes", "", "Y N", "N", "HIGH", "", "H L", "y", "n"});
    EXPECT_THROW(offerReachingDialog(asked), RunEnded);
    const char* rows[] = {"", "HIGH OR LOW ?", "ENTER H OR L HIGH", "ENTER H OR L", "ENTER H OR L H L",
                          "ENTER H OR L y", "ENTER H OR L n", "ENTER H OR L"};
    for (int row = 1; row <= 8; ++row) EXPECT_EQ(shownRow(asked, row), rows[row - 1]) << "row " << row;
    EXPECT_EQ(asked.yacht(1).headingOffset, 0.2f);
}

struct Steering {
    int16_t tack;
    const char* highOrLow;
    const char* degrees;
    float offset;
};

// High adds the degrees on tack 1 and subtracts them on tack -1; low does the reverse. A typed
// minus sign flips the result once more, so low with -25 on tack -1 gives -25.
TEST(ReachingDialog, HighTurnsTowardsTheWindAndLowAwayOnEitherTack) {
    const Steering cases[] = {
        {1, "H", "10", 10 / DEG_PER_RAD},
        {1, "l", "10", -10 / DEG_PER_RAD},
        {-1, "h", "10", -10 / DEG_PER_RAD},
        {-1, "L", "10", 10 / DEG_PER_RAD},
        // Not range-checked: 0 heads for the mark, a negative number turns the other way.
        {1, "H", "0", 0},
        {-1, "H", "0", 0},
        {1, "H", "-10", -10 / DEG_PER_RAD},
        {-1, "l", "-25", -25 / DEG_PER_RAD},
        {1, "L", "200", -200 / DEG_PER_RAD},
    };
    for (const Steering& c : cases) {
        SCOPED_TRACE(std::to_string(c.tack) + " " + c.highOrLow + " " + c.degrees);
        Game g = reaching(60, c.tack);
        pressKeyAndAnswer(g, {"n", "n", c.highOrLow, c.degrees});
        offerReachingDialog(g);
        EXPECT_EQ(g.yacht(1).headingOffset, c.offset);
        // Negating 0 yields -0.0, which compares equal to 0, so the comparison above cannot notice
        // it and the sign bit has to be looked at.
        EXPECT_FALSE(std::signbit(g.yacht(1).headingOffset) && c.offset == 0) << "a zero offset carries no sign";
        EXPECT_EQ(g.yacht(1).tack, c.tack);
        EXPECT_EQ(g.yacht(1).sailPower, 3);
        EXPECT_EQ(shownRow(g, 3), std::string("ENTER ANGLE  ") + c.degrees);
        EXPECT_TRUE(g.pc.keyboard.empty());
        EXPECT_TRUE(g.pc.graphicsShown());
    }
}

}  // namespace

namespace {

struct SailChange {
    int16_t trueWindAngle;
    std::initializer_list<std::string_view> answers;
    int16_t sailPower;
};

// Yes below 80 degrees and no from 80 on lead to the same choice of level. In the first row 9 is
// refused, 7.5 rounds to 8 and is refused too, and 7.4 rounds to 7. The last answer heads for the
// mark, which turns the offset of 0.2 into 0.
TEST(ReachingDialog, SailPowerChosenAfterYesToChangeOrNoToSpinnaker) {
    const SailChange cases[] = {
        {79, {"y", "9", "7.5", "7.4", "y"}, 7},
        {0, {"Y", "1", "Y"}, 1},
        {80, {"n", "6", "y"}, 6},
        {150, {"N", "0", "2", "y"}, 2},
    };
    for (const SailChange& c : cases) {
        SCOPED_TRACE(c.trueWindAngle);
        Game g = reaching(c.trueWindAngle);
        pressKeyAndAnswer(g, c.answers);
        offerReachingDialog(g);
        EXPECT_EQ(g.yacht(1).sailPower, c.sailPower);
        EXPECT_EQ(g.yacht(1).headingOffset, 0.0f);
        EXPECT_TRUE(g.pc.keyboard.empty());
    }
}

}  // namespace

namespace {

TEST(HelmDialogs, EachEndsWithTheChartOfTheStepShownAgain) {
    for (const bool beating : {true, false}) {
        Game g = reaching(100);
        g.pc.graphics.setPixel(100, 50, 3);
        // The snapshot has to be taken before the screen is cleared. After that the coloured pixel
        // exists only in the snapshot, so finding it again proves that the dialog put the chart
        // back.
        snapshotChart(g);
        g.pc.graphics.clear();
        pressKeyAndAnswer(g, beating ? std::initializer_list<std::string_view>{"n", "n"}
                                     : std::initializer_list<std::string_view>{"", "y"});
        if (beating)
            offerTackDialog(g);
        else
            offerReachingDialog(g);
        EXPECT_TRUE(g.pc.graphicsShown());
        EXPECT_EQ(g.pc.graphics.pixel(100, 50), 3);
        EXPECT_EQ(g.pc.graphics.pixel(101, 50), 0);
    }
}

}  // namespace
