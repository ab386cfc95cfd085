/*
 * Checks the words chosen for each kind of wait, and how they follow the machine's keyboard: a
 * pause promises the helm only when the machine has begun to poll keys and one is pending, and a
 * locked keyboard puts the replay's line in place of the hint. The short texts for the title, the
 * sound and the results are checked as plain values.
 */
#include "frontends/status/wait_hint.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace status;

TEST(WaitHint, SaysWhatTheGameWaitsFor) {
    struct Case {
        Wait wait;
        bool keyForTheHelm;
        std::string_view hint;
    } cases[] = {
        {Wait::key, false, "any key goes on"},
        {Wait::line, false, "type your answer, then Enter"},
        {Wait::pause, false, ""},
        {Wait::pause, true, "the helm is yours at your next turn"},
        {Wait::end, false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(waitHint(c.wait, c.keyForTheHelm), c.hint) << static_cast<int>(c.wait);
}

TEST(WaitHint, AKeyTypedInTheRaceWaitsForTheHelmUntilTheDialogTakesIt) {
    Machine pc;
    // Before the race no key is read without waiting: a key typed in a
    // pause goes to the next key wait.
    pc.keyboard.press('x', 5);
    EXPECT_EQ(waitHint(pc, Wait::pause), "");
    EXPECT_EQ(pc.waitKey(), 'x');
    EXPECT_FALSE(pc.pollKey());  // the player's first turn looks at the keyboard
    EXPECT_EQ(waitHint(pc, Wait::pause), "");
    // The key is due 10 from now, yet the hint counts it at once; the wait of 20 then passes its
    // time so that pollKey can take it.
    pc.keyboard.press('x', pc.clock.now() + 10);
    EXPECT_EQ(waitHint(pc, Wait::pause), "the helm is yours at your next turn");
    pc.wait(20);
    EXPECT_EQ(pc.pollKey(), 'x');  // the turn that opens the dialog
    EXPECT_EQ(waitHint(pc, Wait::line), "type your answer, then Enter");
    EXPECT_EQ(waitHint(pc, Wait::pause), "");
}

TEST(WaitHint, AReplaySaysWhichDayItReplaysInsteadOfAHint) {
    Machine pc;
    pc.daySeed = 4711;
    pc.keyboard.press('3', 1);
    pc.keyboard.lock();
    EXPECT_EQ(waitHint(pc, Wait::line), "replay of day 4711");
    EXPECT_EQ(waitHint(pc, Wait::key), "replay of day 4711");
    // Polling has begun, as in a race, and the pause still shows the day.
    pc.pollKey();
    EXPECT_EQ(waitHint(pc, Wait::pause), "replay of day 4711");
}

TEST(DayTitle, NamesTheDayOrLeavesItToAReplaysStatusLine) {
    EXPECT_EQ(dayTitle(1234, false), "KELVANO - day 1234");
    EXPECT_EQ(dayTitle(1234, true), "KELVANO");
    // Joined, the title and the replay's line name the day just once.
    EXPECT_EQ(dayTitle(1234, true) + " - " + replayLine(1234), "KELVANO - replay of day 1234");
}

TEST(SoundNotice, SaysWhetherTheSoundIsOffOrOn) {
    EXPECT_EQ(soundNotice(true), "sound off");
    EXPECT_EQ(soundNotice(false), "sound on");
}

TEST(ResultsHint, SaysWhetherEnterSailsAnotherDay) {
    EXPECT_EQ(resultsHint(true), "Enter: another day \xC2\xB7 Escape or Q: close");
    EXPECT_EQ(resultsHint(false), "Escape or Q: close");
}

}  // namespace
