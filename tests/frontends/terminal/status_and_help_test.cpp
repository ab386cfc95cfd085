// The terminal's status line below the picture, and the help page F1 shows
// over it, in a tmux pane: what the game waits for in a few words, and a
// help that stops the game's time and leaves the game as it was.

#include <gtest/gtest.h>

#include <fstream>

#include "tmux_pane.h"
#include "support/run.h"

namespace terminal {

namespace {

// The last row of the pane, without the blanks around it.
std::string statusLine(const TmuxPane& pane) {
    std::string text = pane.text();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    std::string last = text.substr(text.rfind('\n') + 1);
    const size_t first = last.find_first_not_of(' ');
    return first == std::string::npos ? "" : last.substr(first, last.find_last_not_of(' ') - first + 1);
}

bool waitForStatus(const TmuxPane& pane, const std::string& text, double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (statusLine(pane) == text) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string game(const std::string& options) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor timeout --foreground 300 " +
           std::string(KELVANO_BINARY) + " --terminal --mute " + options + "; echo \"status $?\"; sleep 60";
}

TEST(TerminalStatusLine, SaysWhatTheGameWaitsFor) {
    TmuxPane pane(80, 30, game("--seed 1234"));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, "type your answer, then Enter")) << describe(pane);
    pane.send("1 Enter");
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE"}) {
        ASSERT_TRUE(pane.waitForText(screen)) << describe(pane);
        EXPECT_TRUE(waitForStatus(pane, "any key goes on")) << describe(pane);
        pane.send("Space");
    }
    // The chart waits for a key too.
    ASSERT_TRUE(waitForStatus(pane, "any key goes on")) << describe(pane);
    pane.send("Space");
    ASSERT_TRUE(pane.waitForText("ENTER C OR B:")) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, "type your answer, then Enter")) << describe(pane);
    pane.send("B Enter");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 40 TO 50:")) << describe(pane);
    pane.send("4 4 Enter");
    ASSERT_TRUE(pane.waitForText("ENTER 1,2,3,4,5,6 OR 7")) << describe(pane);
    pane.send("1 Enter");
    // In the race the game waits for nothing: no word, until a key is typed.
    ASSERT_TRUE(waitForStatus(pane, "")) << describe(pane);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.send("x");
    EXPECT_TRUE(waitForStatus(pane, "the helm is yours at your next turn", 5)) << describe(pane);
    // Until the dialog opens, at the player's next turn.
    ASSERT_TRUE(pane.waitForText("ENTER Y OR N", 30)) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, "type your answer, then Enter")) << describe(pane);
}

TEST(TerminalStatusLine, NeedsARowBelowTheScreen) {
    TmuxPane pane(80, 25, game("--seed 1234"));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(pane.text().find("type your answer"), std::string::npos) << describe(pane);
}

// The same keys with the help opened twice, once at a key wait and once in
// the race, and without: the same game.
TEST(TerminalHelp, OpenedAndClosedLeavesTheGameAsItWas) {
    ScratchFolder folder;
    TmuxPane pane(80, 30, game("--speed 20 --seed 1234 --trace " + quoted(folder / "live.trace") + " --record " +
                               quoted(folder / "recording")));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("9 Enter");
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
    pane.send("F1");
    ASSERT_TRUE(pane.waitForText("HOW TO PLAY")) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, "help: F1 or Escape goes back to the game")) << describe(pane);
    EXPECT_EQ(pane.text().find("WEATHER FORECAST"), std::string::npos) << "the help covers the game";
    pane.send("Escape");
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, "any key goes on")) << describe(pane);
    for (int i = 0; i < 4; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        pane.send("Space");
    }
    ASSERT_NO_FATAL_FAILURE(typeStart(pane, 44));

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.send("F1");
    ASSERT_TRUE(pane.waitForText("HOW TO PLAY")) << describe(pane);
    // The race stands still under the help: no dialog opens, no results come.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_NE(pane.text().find("HOW TO PLAY"), std::string::npos) << describe(pane);
    pane.send("F1");
    ASSERT_TRUE(pane.waitForText("status 0", 240)) << describe(pane);

    std::ofstream(folder / "keys") << "line 9\nkey Space\nkey Space\nkey Space\nkey Space\nline B\nline 44\nline 1\n";
    for (const char* input : {"--script keys", "--play recording"}) {
        const std::string name = std::string(input).substr(std::string(input).find(' ') + 1);
        const std::string headless = std::string(KELVANO_BINARY) + " --headless --seed 1234 " +
                                     std::string(input).substr(0, std::string(input).find(' ') + 1) +
                                     quoted(folder / name) + " --trace " + quoted(folder / (name + ".trace")) +
                                     " >/dev/null 2>&1";
        ASSERT_EQ(std::system(headless.c_str()), 0) << input;
        EXPECT_TRUE(slurp(folder / (name + ".trace")) == slurp(folder / "live.trace")) << "the traces differ: " << input;
    }
    EXPECT_NE(slurp(folder / "live.trace").find("\"type\":\"results\""), std::string::npos);
    EXPECT_EQ(slurp(folder / "recording").find("F1"), std::string::npos) << "F1 is not the game's";
}

}  // namespace

}  // namespace terminal
