/*
 * Checks which text a status line shows when several are set at once: a fault first, then a
 * notice, the help and the hint. A level keeps its text while a higher one covers it, so clearing
 * the higher brings it back. A notice also ends by time, which the caller passes in. The hint is
 * itself made of parts, shown in a fixed order and dropped from the end where columns are short.
 */
#include <gtest/gtest.h>

#include "frontends/status/status_line.h"

using status::StatusLine;

TEST(StatusLine, AFaultOutranksTheHelpWhichOutranksAHint) {
    StatusLine s;
    EXPECT_EQ(s.shown(), "");
    s.set(StatusLine::Level::Hint, "any key goes on");
    EXPECT_EQ(s.shown(), "any key goes on");
    s.set(StatusLine::Level::Fault, "cannot write the recording r.txt");
    s.set(StatusLine::Level::Help, "F1 or Escape closes the help");
    EXPECT_EQ(s.shown(), "cannot write the recording r.txt");
    s.clear(StatusLine::Level::Fault);
    EXPECT_EQ(s.shown(), "F1 or Escape closes the help");
    s.clear(StatusLine::Level::Help);
    EXPECT_EQ(s.shown(), "any key goes on");
}

TEST(StatusLine, ANoticeOutranksTheHelpForAFewSecondsThenGivesWay) {
    StatusLine s;
    s.set(StatusLine::Level::Hint, "any key goes on");
    EXPECT_EQ(s.untilExpiryMs(0), -1);
    s.notify("sound off", 1000);
    EXPECT_EQ(s.shown(), "sound off");
    s.set(StatusLine::Level::Help, "help: F1 or Escape goes back to the game");
    EXPECT_EQ(s.shown(), "sound off");
    EXPECT_EQ(s.untilExpiryMs(1000), static_cast<int>(StatusLine::NOTICE_MS));
    EXPECT_FALSE(s.expire(1000 + StatusLine::NOTICE_MS - 1));
    EXPECT_EQ(s.shown(), "sound off");
    // Half a millisecond left is rounded up to 1, so a wait of that length does not end before the
    // notice does.
    EXPECT_EQ(s.untilExpiryMs(1000 + StatusLine::NOTICE_MS - 0.5), 1);
    EXPECT_TRUE(s.expire(1000 + StatusLine::NOTICE_MS));
    EXPECT_EQ(s.shown(), "help: F1 or Escape goes back to the game");
    EXPECT_EQ(s.untilExpiryMs(5000), -1);
    EXPECT_FALSE(s.expire(9000));  // nothing left to expire
}

TEST(StatusLine, ANoticeAgainStartsItsFewSecondsAgainAndAFaultOutranksIt) {
    StatusLine s;
    s.notify("sound off", 0);
    s.notify("sound on", 2000);
    EXPECT_EQ(s.shown(), "sound on");
    // The second notice moved the end to 2000 + NOTICE_MS, so the first one's end passes without
    // effect.
    EXPECT_FALSE(s.expire(StatusLine::NOTICE_MS));
    s.set(StatusLine::Level::Fault, "cannot write the recording r.txt");
    EXPECT_EQ(s.shown(), "cannot write the recording r.txt");
    // Under the fault the notice's end changes nothing that shows.
    EXPECT_FALSE(s.expire(2000 + StatusLine::NOTICE_MS));
    // The call above reported no visible change, yet the notice is gone: with the fault cleared
    // nothing is left to show.
    s.clear(StatusLine::Level::Fault);
    EXPECT_EQ(s.shown(), "");
}

// The hint's parts show in their order, the empty ones taking no room; in
// fewer columns than the whole line its last parts that do not fit give way.
TEST(StatusLine, TheHintsPartsShowInTheirOrderAndTheLastGiveWayWhereTheyDoNotFit) {
    StatusLine s;
    s.setHint(StatusLine::Part::keys, "type your answer, then Enter");
    s.setHint(StatusLine::Part::game, "takes Y or N");
    EXPECT_EQ(s.shown(), "takes Y or N \xC2\xB7 type your answer, then Enter");
    s.setHint(StatusLine::Part::ghost, "ghost 2 min ahead");
    const std::string whole = "takes Y or N \xC2\xB7 ghost 2 min ahead \xC2\xB7 type your answer, then Enter";
    EXPECT_EQ(s.shown(), whole);
    struct Case {
        // The parts take 12, 17 and 28 characters and each dot with its blanks 3: 63 in all, 32
        // without the last part. At 31 only the first fits, and at 5 even that is cut.
        size_t columns;
        std::string shown;
    } cases[] = {
        {80, whole},
        {63, whole},  // 63 characters, the dots one each
        {62, "takes Y or N \xC2\xB7 ghost 2 min ahead"},
        {32, "takes Y or N \xC2\xB7 ghost 2 min ahead"},
        {31, "takes Y or N"},
        {5, "takes"},
    };
    for (const Case& c : cases) EXPECT_EQ(s.shownWithin(c.columns), c.shown) << c.columns;
    // A fault is cut, not taken apart.
    s.set(StatusLine::Level::Fault, "cannot write the recording r.txt");
    EXPECT_EQ(s.shownWithin(10), "cannot wri");
    s.clear(StatusLine::Level::Fault);
    s.clear(StatusLine::Level::Hint);
    EXPECT_EQ(s.shown(), "");
}
