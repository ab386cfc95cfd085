// Where only every row shows the chart whole in braille (160 x 50), the chart
// keeps them all: the status line shows over its bottom row for a few seconds
// of the frontend's clock after each change, then gives the row back.

#include <gtest/gtest.h>

#include <chrono>

#include "pty_game.h"
#include "screen_reader.h"

namespace terminal {

namespace {

using namespace std::chrono_literals;

constexpr int COLUMNS = 160, ROWS = 50;

// The last row as the pseudo-terminal shows it, read from all it was sent.
std::string lastRow(const std::string& sent) {
    ScreenReader screen(COLUMNS, ROWS);
    screen.write(sent);
    return screen.text(ROWS - 1, 0, COLUMNS);
}

bool brailleOnLastRow(const std::string& sent) {
    ScreenReader screen(COLUMNS, ROWS);
    screen.write(sent);
    for (int c = 0; c < COLUMNS; ++c)
        if (screen.at(c, ROWS - 1).glyph > U'\u2800' && screen.at(c, ROWS - 1).glyph <= U'\u28FF') return true;
    return false;
}

bool says(const std::string& sent, const char* words) { return lastRow(sent).find(words) != std::string::npos; }

TEST(StatusOverChart, ShowsForAFewSecondsOfTheFrontendsClockThenGivesTheRowBack) {
    ASSERT_FALSE(statusRowBelowChart(COLUMNS, ROWS));
    PtyGame g(ColourMode::sixteen, ImageProtocol::none, 1.0, {COLUMNS, ROWS});
    ASSERT_TRUE(g.pty.open());
    auto now = std::chrono::steady_clock::now();
    g.frontend.setClock([&now] { return now; });
    // The chart's white bottom line, the row the status line goes over.
    g.pc.selectGraphics();
    for (int x = 0; x < Graphics::WIDTH; ++x) g.pc.graphics.setPixel(x, Graphics::HEIGHT - 1, 3);
    g.frontend.show(g.pc, Wait::key);
    std::string sent = g.pty.outputWhen([](const std::string& out) { return says(out, "any key goes on"); });
    EXPECT_TRUE(says(sent, "any key goes on")) << lastRow(sent);
    EXPECT_FALSE(brailleOnLastRow(sent));
    // Still there a moment before its time is up.
    now += TerminalFrontend::STATUS_OVER_CHART - 10ms;
    g.frontend.pass(g.pc, g.pc.clock.now() + 20'000);
    sent = g.pty.output();
    EXPECT_TRUE(says(sent, "any key goes on")) << lastRow(sent);
    // Its time up, a wait gives the row back to the chart.
    now += 20ms;
    g.frontend.pass(g.pc, g.pc.clock.now() + 20'000);
    sent = g.pty.outputWhen([](const std::string& out) { return brailleOnLastRow(out); });
    EXPECT_TRUE(brailleOnLastRow(sent));
    EXPECT_FALSE(says(sent, "any key goes on")) << lastRow(sent);
    // A new wait's words show again, for as long.
    g.frontend.show(g.pc, Wait::pause);
    g.pc.pollKey();
    g.pty.type("x");
    g.frontend.pass(g.pc, g.pc.clock.now() + 50'000);
    sent = g.pty.outputWhen([](const std::string& out) { return says(out, "the helm is yours"); });
    EXPECT_TRUE(says(sent, "the helm is yours at your next turn")) << lastRow(sent);
}

}  // namespace

}  // namespace terminal
