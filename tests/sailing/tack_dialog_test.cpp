/*
 * Drives offerTackDialog with keys queued beforehand and checks the yacht's state, the text screen
 * and what is left in the keyboard buffer. The tests that open the dialog queue an opening key and
 * then the answers, since nothing is typed while the call runs. When the keys run out at an
 * unanswered question, the call throws RunEnded, and several tests use this to look at the screen
 * with a question still open.
 */
#include <gtest/gtest.h>

#include "dialog_keys.h"
#include "support/screen_rows.h"
#include "sailing/helm_dialogs.h"
#include "state/game.h"

namespace {

// The clock stands at 10.3 and the last tack at 10.0, so lastTackTime alone tells whether a tack
// was noted. The pointing angle is in radians: 0.75 is about 43 degrees, inside the 40 to 50 the
// dialog accepts.
Game beatingOnStarboard() {
    Game g;
    g.clock.clockHours = 10.3f;
    Boat& p = g.yacht(1);
    p.tack = 1;
    p.lastTackTime = 10.0f;
    p.pointingAngle = 0.75f;
    p.sailPower = 2;
    return g;
}

TEST(TackDialog, WithoutAKeyNothingIsShownOrChanged) {
    Game g = beatingOnStarboard();
    g.pc.selectGraphics();
    g.pc.keyboard.press('x', 5000);  // pressed later than the player's turn
    offerTackDialog(g);
    EXPECT_EQ(g.work.dialog, HelmDialog::none);
    EXPECT_TRUE(g.pc.graphicsShown());
    EXPECT_EQ(g.yacht(1).tack, 1);
    EXPECT_EQ(g.yacht(1).lastTackTime, 10.0f);
    // The key stamped 5000 must still be in the buffer: looking for a key may not use up one whose
    // time has not come.
    EXPECT_FALSE(g.pc.keyboard.empty());
}

// The answers to both questions, then the tack and the time of the last tack expected afterwards.
struct TackAnswers {
    std::initializer_list<std::string_view> answers;
    int16_t tack;
    float lastTackTime;
};

TEST(TackDialog, YesTacksAndNotesTheTime) {
    const TackAnswers cases[] = {
        {{"Y", "N"}, -1, 10.3f},
        {{"y", "n"}, -1, 10.3f},
        {{"N", "N"}, 1, 10.0f},
        {{"n", "n"}, 1, 10.0f},
    };
    // A new game for each case, because a tack changes the yacht and would carry over into the
    // next one.
    for (const TackAnswers& c : cases) {
        Game g = beatingOnStarboard();
        pressKeyAndAnswer(g, c.answers);
        offerTackDialog(g);
        EXPECT_EQ(g.work.dialog, HelmDialog::tack);
        EXPECT_EQ(g.yacht(1).tack, c.tack);
        EXPECT_EQ(g.yacht(1).lastTackTime, c.lastTackTime);
        EXPECT_EQ(g.yacht(1).pointingAngle, 0.75f);
        EXPECT_EQ(g.yacht(1).sailPower, 2);
        // An empty buffer shows that the opening key and both answers were taken.
        EXPECT_TRUE(g.pc.keyboard.empty());
    }
}

// A yes reverses the sign of the tack, so -1 becomes 1 just as 1 becomes -1 above.
TEST(TackDialog, PortTackGoesOverToStarboard) {
    Game g = beatingOnStarboard();
    g.yacht(1).tack = -1;
    pressKeyAndAnswer(g, {"y", "n"});
    offerTackDialog(g);
    EXPECT_EQ(g.yacht(1).tack, 1);
}

TEST(TackDialog, QuestionsAndPromptsOnTheTextScreen) {
    Game g = beatingOnStarboard();
    g.pc.selectGraphics();
    // One answer for two questions: the y settles the tack, and the second question finds no key.
    pressKeyAndAnswer(g, {"y"});
    EXPECT_THROW(offerTackDialog(g), RunEnded);  // stopped at the second question
    EXPECT_FALSE(g.pc.graphicsShown());
    EXPECT_EQ(g.pc.text.background(), 5);
    EXPECT_EQ(shownRow(g, 9), "");
    EXPECT_EQ(shownRow(g, 10), "CHANGE POINTING ANGLE");
    EXPECT_EQ(shownRow(g, 11), "OR SAIL POWER?");
    // Read with rowText because shownRow gives the row without its trailing blanks. The prompt is
    // 13 characters long with its last blank, so an answer starts in column 14, where the cursor
    // is expected.
    EXPECT_EQ(g.pc.text.rowText(12).substr(0, 14), "ENTER Y OR N  ");
    EXPECT_EQ(g.pc.text.row(), 12);
    EXPECT_EQ(g.pc.text.column(), 14);
}

TEST(TackDialog, OnlyASingleLetterAnswersTheQuestion) {
    Game g = beatingOnStarboard();
    // Four refusals, then a y that is accepted. The tack of -1 proves that the last answer reached
    // the first question and that the refused ones, "yes" and "YES" among them, did not end it.
    pressKeyAndAnswer(g, {"yes", "Y N", "", "YES", "y"});
    EXPECT_THROW(offerTackDialog(g), RunEnded);
    EXPECT_EQ(g.yacht(1).tack, -1);
    // The second question is on the screen now; ask the first one alone.
    Game first = beatingOnStarboard();
    pressKeyAndAnswer(first, {"yes", "Y N", "", "YES"});
    EXPECT_THROW(offerTackDialog(first), RunEnded);
    EXPECT_EQ(first.yacht(1).tack, 1);
    // The question stays on row 10 and each refused answer stays beside its prompt, so four
    // refusals fill rows 11 to 14 and the open prompt is on row 15.
    EXPECT_EQ(shownRow(first, 10), "WANT TO TACK?");
    EXPECT_EQ(shownRow(first, 11), "ENTER Y OR N yes");
    EXPECT_EQ(shownRow(first, 12), "ENTER Y OR N Y N");
    EXPECT_EQ(shownRow(first, 13), "ENTER Y OR N");
    EXPECT_EQ(shownRow(first, 14), "ENTER Y OR N YES");
    EXPECT_EQ(first.pc.text.rowText(15).substr(0, 14), "ENTER Y OR N  ");
}

TEST(TackDialog, SecondQuestionRefusesLongAnswersToo) {
    Game g = beatingOnStarboard();
    // The first n declines the tack; "no" and the empty answer are refused by the second question,
    // and the last n ends the dialog.
    pressKeyAndAnswer(g, {"n", "no", "", "n"});
    offerTackDialog(g);
    EXPECT_EQ(shownRow(g, 12), "ENTER Y OR N no");
    EXPECT_EQ(shownRow(g, 13), "ENTER Y OR N");
    EXPECT_EQ(shownRow(g, 14), "ENTER Y OR N n");
    EXPECT_TRUE(g.pc.keyboard.empty());
}

}  // namespace

namespace {

TEST(TackDialog, NewPointingAngleAndSailPowerWithTheirRefusals) {
    Game g = beatingOnStarboard();
    // In order: no tack, yes to a change, 39.9 and 50.1 refused as angles, 45.5 accepted, 8 and 0
    // refused as sail powers, 4 accepted.
    pressKeyAndAnswer(g, {"N", "Y", "39.9", "50.1", "45.5", "8", "0", "4"});
    offerTackDialog(g);
    EXPECT_EQ(g.yacht(1).tack, 1);
    // The answer is in degrees and is stored in radians: 45.5 becomes about 0.794. The comparison
    // is exact.
    EXPECT_EQ(g.yacht(1).pointingAngle, 45.5f / DEG_PER_RAD);
    EXPECT_EQ(g.yacht(1).sailPower, 4);
    EXPECT_EQ(shownRow(g, 10), "SELECT SAIL POWER");
    EXPECT_EQ(shownRow(g, 18), "ENTER 1,2,3,4,5,6 OR 7 8");
    EXPECT_EQ(shownRow(g, 19), "ENTER 1,2,3,4,5,6 OR 7 0");
    EXPECT_EQ(shownRow(g, 20), "ENTER 1,2,3,4,5,6 OR 7 4");
    EXPECT_TRUE(g.pc.keyboard.empty());
}

TEST(TackDialog, PointingAngleRefusalsAskAgainOnTheNextLine) {
    Game g = beatingOnStarboard();
    pressKeyAndAnswer(g, {"y", "y", "39.9", "50.1", "abc"});
    EXPECT_THROW(offerTackDialog(g), RunEnded);
    // The tack took effect at the first yes, so it stands although the run ended before an angle
    // was accepted.
    EXPECT_EQ(g.yacht(1).tack, -1);
    EXPECT_EQ(shownRow(g, 10), "SELECT POINTING ANGLE");
    EXPECT_EQ(shownRow(g, 11), "ENTER A NUMBER FROM 40 TO 50: 39.9");
    EXPECT_EQ(shownRow(g, 12), "ENTER A NUMBER FROM 40 TO 50: 50.1");
    EXPECT_EQ(shownRow(g, 13), "ENTER A NUMBER FROM 40 TO 50: abc");
    // An answer that is not a number costs two rows, one for itself and one for this message, so
    // the next prompt is on row 15. A number out of range costs one.
    EXPECT_EQ(shownRow(g, 14), "?Redo from start");
    EXPECT_EQ(shownRow(g, 15), "ENTER A NUMBER FROM 40 TO 50:");
    EXPECT_EQ(g.yacht(1).pointingAngle, 0.75f);
}

}  // namespace

namespace {

TEST(TackDialog, AKeyWithoutACharacterOpensItToo) {
    Game g = beatingOnStarboard();
    // An arrow key has no character, yet it must open the dialog and be used up, or it would be
    // left over for the first question.
    g.pc.keyboard.press(keys::Left, 0);
    for (const char* answer : {"n", "n"}) {
        g.pc.keyboard.press(answer[0], 0);
        g.pc.keyboard.press(keys::Enter, 0);
    }
    offerTackDialog(g);
    EXPECT_EQ(g.work.dialog, HelmDialog::tack);
    EXPECT_TRUE(g.pc.keyboard.empty());
}

}  // namespace
