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
