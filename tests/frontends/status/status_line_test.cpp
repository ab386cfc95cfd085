/*
 * Checks which of several messages a status line shows. Each level keeps its own text until it is
 * cleared, and the highest one that is set shows: fault, then notice, then help, then hint. A
 * notice differs in that it ends by itself: the caller passes the time in, asks untilExpiryMs how
 * long to wait, and calls expire, which returns true only if the text shown has changed.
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
    // Set after the fault on purpose: rank decides what shows, not which was set last.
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
    // -1 means that there is no notice to wait for.
    EXPECT_EQ(s.untilExpiryMs(0), -1);
    s.notify("sound off", 1000);
    EXPECT_EQ(s.shown(), "sound off");
    s.set(StatusLine::Level::Help, "help: F1 or Escape goes back to the game");
    EXPECT_EQ(s.shown(), "sound off");
    EXPECT_EQ(s.untilExpiryMs(1000), static_cast<int>(StatusLine::NOTICE_MS));
    EXPECT_FALSE(s.expire(1000 + StatusLine::NOTICE_MS - 1));
    EXPECT_EQ(s.shown(), "sound off");
    // Half a millisecond is left and is rounded up to 1, so a caller does not wait zero time over
    // and over.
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
    // The first notice would end now, but the second replaced it and lasts until 2000 + NOTICE_MS.
    EXPECT_FALSE(s.expire(StatusLine::NOTICE_MS));
    s.set(StatusLine::Level::Fault, "cannot write the recording r.txt");
    EXPECT_EQ(s.shown(), "cannot write the recording r.txt");
    // Under the fault the notice's end changes nothing that shows.
    EXPECT_FALSE(s.expire(2000 + StatusLine::NOTICE_MS));
    s.clear(StatusLine::Level::Fault);
    EXPECT_EQ(s.shown(), "");
}
