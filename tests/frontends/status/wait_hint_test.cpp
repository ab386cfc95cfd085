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
    pc.keyboard.press('x', pc.clock.now() + 10);
    EXPECT_EQ(waitHint(pc, Wait::pause), "the helm is yours at your next turn");
    pc.wait(20);
    EXPECT_EQ(pc.pollKey(), 'x');  // the turn that opens the dialog
    EXPECT_EQ(waitHint(pc, Wait::line), "type your answer, then Enter");
    EXPECT_EQ(waitHint(pc, Wait::pause), "");
}

TEST(WaitHint, AReplayNeedsNoHint) {
    Machine pc;
    pc.keyboard.press('3', 1);
    pc.keyboard.lock();
    EXPECT_EQ(waitHint(pc, Wait::line), "");
    EXPECT_EQ(waitHint(pc, Wait::key), "");
    pc.pollKey();
    EXPECT_EQ(waitHint(pc, Wait::pause), "");
}

TEST(ResultsHint, SaysWhetherEnterSailsAnotherDay) {
    EXPECT_EQ(resultsHint(true), "Enter: another day \xC2\xB7 other keys: close");
    EXPECT_EQ(resultsHint(false), "press a key to close");
}

}  // namespace
