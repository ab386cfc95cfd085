// The terminal's status line below the picture, and the help page F1 shows
// over it, in a tmux pane: what the game waits for in a few words, and a
// help that stops the game's time and leaves the game as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "tmux_pane.h"
#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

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

// The status line begins with `start` and ends with `end`.
bool waitForStatusAround(const TmuxPane& pane, const std::string& start, const std::string& end, double seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        const std::string s = statusLine(pane);
        if (s.size() >= start.size() + end.size() && s.starts_with(start) && s.ends_with(end)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

constexpr const char* DIFFICULTY_HELP = "takes 1 is easy, 10 is hard";
constexpr const char* ANSWER = "type your answer, then Enter";

// Whether a row of the pane holds a braille cell with dots.
bool brailleOnRow(const ScreenReader& pane, int columns, int row) {
    for (int c = 0; c < columns; ++c)
        if (pane.at(c, row).glyph > U'\u2800' && pane.at(c, row).glyph <= U'\u28FF') return true;
    return false;
}

std::string game(const std::string& options) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor timeout --foreground 300 " +
           std::string(KELVANO_BINARY) + " --terminal --mute " + options + "; echo \"status $?\"; sleep 60";
}

TEST(TerminalStatusLine, SaysWhatTheGameWaitsFor) {
    TmuxPane pane(80, 30, game("--seed 1234"));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, std::string(DIFFICULTY_HELP) + " \u00b7 " + ANSWER)) << describe(pane);
    // A refused answer is asked again, and the status line says what was wanted.
    pane.send("0 Enter");
    EXPECT_TRUE(waitForStatus(pane, std::string("not taken: it takes a whole number from 1 to 10 \u00b7 ") + ANSWER))
        << describe(pane);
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
    EXPECT_TRUE(waitForStatus(pane, std::string("takes C: committee boat end, B: buoy end \u00b7 ") + ANSWER))
        << describe(pane);
    pane.send("B Enter");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 40 TO 50:")) << describe(pane);
    pane.send("4 4 Enter");
    ASSERT_TRUE(pane.waitForText("ENTER 1,2,3,4,5,6 OR 7")) << describe(pane);
    pane.send("1 Enter");
    // In the race the status line says how to take the helm, until a key is typed.
    ASSERT_TRUE(waitForStatus(pane, "any key: take the helm")) << describe(pane);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    pane.send("x");
    EXPECT_TRUE(waitForStatus(pane, "the helm is yours at your next turn", 5)) << describe(pane);
    // Until the dialog opens, at the player's next turn.
    ASSERT_TRUE(pane.waitForText("ENTER Y OR N", 30)) << describe(pane);
    // The dialog's question tells what it changes now and what it takes.
    EXPECT_TRUE(waitForStatusAround(pane, "now ", std::string(" \u00b7 takes Y or N \u00b7 ") + ANSWER)) << describe(pane);
}

// Beside a ghost: its cell of eight dots on the chart, and from the first
// mark on the status line's minutes behind or ahead of it, as the debrief's
// splits give them, before the replay's own words.
TEST(TerminalStatusLine, GivesTheGhostFromTheFirstMarkOn) {
    ScratchFolder folder;
    std::ofstream(folder / "ghost.txt") << "format 2\nseed 9852\n" << setUpScript();
    std::ofstream(folder / "race.txt") << "format 2\nseed 9852\n" << setUpScript(10, "C", 40, 4);
    const ProgramRun splits = runProgram({"--headless", "--play", folder / "race.txt", "--ghost",
                                          folder / "ghost.txt", "--debrief", "d.json"});
    ASSERT_EQ(splits.status, 0) << splits.errors;
    const Json beat = parseJsonLines(slurp(splits.folder / "d.json")).at(0).at("ghost").at("splits").at(0);
    const long behind = std::lround(beat.at("behindMinutes").get<double>());
    ASSERT_NE(behind, 0) << "a race with the ghost level at the first mark tells nothing apart";
    const std::string words = std::to_string(std::labs(behind)) + (behind > 0 ? " min behind the ghost" : " min ahead of the ghost");
    TmuxPane pane(80, 30, game("--speed 4 --play " + quoted(folder / "race.txt") + " --ghost " + quoted(folder / "ghost.txt")));
    ASSERT_TRUE(pane.waitForText("\u28FF", 120)) << describe(pane);
    EXPECT_TRUE(waitForStatus(pane, words + " \xC2\xB7 replay of day 9852", 180)) << describe(pane);
}

// Below 26 rows the status line takes the last row where the picture leaves
// a row blank: on the text screens, and on the chart, drawn a braille row
// shorter in its own proportions where it would fill every row (80 x 24 and 80 x 23).
TEST(TerminalStatusLine, TakesTheLastRowWhereTheRowsCanGiveWayToIt) {
    struct Case {
        int columns, rows;
    };
    const Case cases[] = {{80, 25}, {80, 24}, {80, 23}, {80, 20}, {40, 20}};
    for (const Case& c : cases) {
        const std::string size = std::to_string(c.columns) + " x " + std::to_string(c.rows);
        TmuxPane pane(c.columns, c.rows, game("--seed 1234"));
        ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << size << "\n" << describe(pane);
        // Where the whole hint does not fit, the dialog's help does.
        EXPECT_TRUE(waitForStatus(pane, c.columns >= 60 ? std::string(DIFFICULTY_HELP) + " \u00b7 " + ANSWER : DIFFICULTY_HELP))
            << size << "\n" << describe(pane);
        pane.send("1 Enter");
        for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE"}) {
            ASSERT_TRUE(pane.waitForText(screen)) << size << "\n" << describe(pane);
            EXPECT_TRUE(waitForStatus(pane, "any key goes on")) << size << "\n" << describe(pane);
            pane.send("Space");
        }
        // The chart, in braille.
        ASSERT_TRUE(pane.waitFor([&](const ScreenReader& p) { return brailleOnRow(p, c.columns, c.rows / 2); }))
            << size << "\n"
            << describe(pane);
        EXPECT_TRUE(waitForStatus(pane, "any key goes on")) << size << "\n" << describe(pane);
        EXPECT_FALSE(brailleOnRow(pane.screen(), c.columns, c.rows - 1)) << size << ": the chart on the last row\n"
                                                                        << describe(pane);
    }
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
    ASSERT_TRUE(closeTheResults(pane, "status 0")) << describe(pane);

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

// The help page's rows that hold text, as a pane of `columns` shows them
// above its last row, the status line's.
std::vector<std::string> helpRows(const TmuxPane& pane, int columns, int rows) {
    std::vector<std::string> shown;
    const ScreenReader p = pane.screen();
    for (int r = 0; r < rows - 1; ++r) {
        const std::string row = p.text(r, (columns - 40) / 2, 40);
        if (row.find_first_not_of(' ') != std::string::npos) shown.push_back(row);
    }
    return shown;
}

// Each of the help's pages fits where its rows with words and figures do,
// with the status line below them, from 40 x 20 up, and it goes back to the
// game as ever.
TEST(TerminalHelp, EveryPageFitsAShortTerminal) {
    // The pages as a tall pane shows them.
    std::vector<std::vector<std::string>> whole;
    {
        TmuxPane pane(80, 30, game("--seed 1234"));
        ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
        pane.send("F1");
        for (int page = 1; page <= 3; ++page) {
            ASSERT_TRUE(pane.waitForText("page " + std::to_string(page) + " of 3")) << describe(pane);
            EXPECT_TRUE(waitForStatus(pane, "help: F1 or Escape goes back to the game")) << describe(pane);
            whole.push_back(helpRows(pane, 80, 30));
            pane.send("Space");
        }
    }
    EXPECT_EQ(whole[0].front().substr(0, 11), "HOW TO PLAY");
    for (const auto& page : whole) EXPECT_LE(page.size(), 19u);
    for (const auto& [columns, rows] : {std::pair{80, 23}, std::pair{80, 20}, std::pair{40, 20}}) {
        const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
        TmuxPane pane(columns, rows, game("--seed 1234"));
        ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << size << "\n" << describe(pane);
        pane.send("F1");
        for (int page = 1; page <= 3; ++page) {
            ASSERT_TRUE(pane.waitForText("page " + std::to_string(page) + " of 3")) << size << "\n" << describe(pane);
            EXPECT_TRUE(waitForStatus(pane, "help: F1 or Escape goes back to the game")) << size << "\n"
                                                                                         << describe(pane);
            EXPECT_EQ(helpRows(pane, columns, rows), whole[static_cast<size_t>(page - 1)]) << size << " page " << page;
            pane.send("Space");
        }
        pane.send("Escape");
        ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << size << "\n" << describe(pane);
        // Where the whole hint does not fit, the dialog's help does.
        EXPECT_TRUE(waitForStatus(pane, columns >= 60 ? std::string(DIFFICULTY_HELP) + " \u00b7 " + ANSWER : DIFFICULTY_HELP))
            << size << "\n" << describe(pane);
        // The game goes on from where it was.
        pane.send("3 Enter");
        EXPECT_TRUE(pane.waitForText("WEATHER FORECAST")) << size << "\n" << describe(pane);
    }
}

}  // namespace

}  // namespace terminal
