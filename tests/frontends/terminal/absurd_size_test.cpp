// A terminal that claims the largest size it can (65535 x 65535 cells) is
// taken at the most a screen could show, and the game draws on it.
#include <gtest/gtest.h>

#include "frontends/terminal/terminal_session.h"
#include "pc/machine.h"
#include "pty_game.h"

namespace terminal {

namespace {

// Each direction is limited on its own: 65535 x 30 keeps its 30 rows, and sizes below the limits
// pass unchanged. 65535 is the largest value an unsigned short can hold.
TEST(AbsurdSize, ATerminalOfAnySizeIsTakenAtTheMostAScreenCouldShow) {
    const struct {
        unsigned short columns, rows;
        int takenColumns, takenRows;
    } cases[] = {
        {65535, 65535, TerminalSession::Size::MOST_COLUMNS, TerminalSession::Size::MOST_ROWS},
        {65535, 30, TerminalSession::Size::MOST_COLUMNS, 30},
        {200, 60, 200, 60},
        {80, 24, 80, 24},
    };
    for (const auto& c : cases) {
        // The size belongs to the terminal, so each case opens a new one and lets the session read
        // the size from it.
        Pty pty({.columns = c.columns, .rows = c.rows});
        ASSERT_TRUE(pty.open());
        TerminalSession session(pty.slave(), pty.slave());
        const TerminalSession::Size size = session.size();
        EXPECT_EQ(size.columns, c.takenColumns) << c.columns << " x " << c.rows;
        EXPECT_EQ(size.rows, c.takenRows) << c.columns << " x " << c.rows;
    }
}

// Goes through a text screen, a chart and the end of the game, since each is laid out for the
// terminal's size and could fail on a huge one by itself.
TEST(AbsurdSize, TheGameDrawsItsScreensOnTheLargestTerminal) {
    Pty pty({.columns = 65535, .rows = 65535});
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::trueColour, ImageProtocol::none);
    Machine pc;
    pc.frontend = &frontend;
    pc.text.clear();
    pc.text.locate(3, 5);
    pc.text.printLine("YOU WON");
    pc.pause(1);
    pc.selectGraphics();
    pc.graphics.line(0, 0, 319, 199, 3);
    pc.pause(1);
    pc.finish(0);
    // Searches everything written to the terminal, not its final screen, so the words count even
    // though the chart was drawn after them.
    EXPECT_NE(pty.outputWhen([](const std::string& out) { return out.find("YOU WON") != std::string::npos; })
                  .find("YOU WON"),
              std::string::npos);
}

}  // namespace

}  // namespace terminal
