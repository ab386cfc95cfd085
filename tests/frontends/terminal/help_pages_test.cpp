// The help's pages in the terminal: drawn to fit any terminal from 40 x 20
// up, the chart's figures in braille or half-blocks; in a tmux pane, turned
// by Space and the page keys; and the replay's status line.

#include <gtest/gtest.h>

#include <fstream>

#include "frontends/status/help_page.h"
#include "frontends/terminal/help_picture.h"
#include "tmux_pane.h"
#include "support/run.h"

namespace terminal {

namespace {

// Checks the help at two levels. The first tests call helpPicture directly and look into the cells
// of the Picture it returns, with the KEYS below standing in the help's text. The later ones run
// the real game in a tmux pane through game(), send it keys and read back the pane's text. There
// each key waits for the text that the key before it brings up, since the game draws in its own
// time.
constexpr status::HelpKey KEYS[] = {{"Ctrl+C", "end the game at once"}};

// Gives one character for each cell, so an index into the string is a column of the picture. A
// glyph beyond ASCII becomes '#'.
std::string rowText(const Picture& p, int row) {
    std::string out;
    for (int c = 0; c < p.columns; ++c) {
        const char32_t g = p.at(c, row).glyph;
        out += g < 128 ? static_cast<char>(g) : '#';
    }
    return out;
}

bool isBraille(char32_t g) { return g >= U'\u2800' && g <= U'\u28FF'; }

TEST(HelpPicture, EveryRowThatHoldsAnythingShowsFromFortyByTwentyUp) {
    // Three sizes have fewer rows than the text screen's 25, so blank rows must give way; the last
    // leaves a margin on every side.
    struct Size {
        int columns, rows;
    } sizes[] = {{40, 20}, {80, 23}, {80, 24}, {100, 40}};
    for (int page = 0; page < status::HELP_PAGES; ++page) {
        const status::HelpScreen help = status::helpScreen(page, KEYS);
        std::vector<std::string> lines;
        // TextScreen counts its rows from 1, Picture from 0.
        for (int r = 1; r <= TextScreen::ROWS; ++r) {
            const std::string line = help.text.rowText(r);
            if (line.find_first_not_of(' ') != std::string::npos) lines.push_back(line);
        }
        for (const Size& s : sizes) {
            const Picture p = helpPicture(help, s.columns, s.rows, true, true);
            ASSERT_EQ(p.rows, s.rows);
            // Every line of words, in order, centred across.
            const int left = (s.columns - TextScreen::COLUMNS) / 2;
            size_t next = 0;
            for (int row = 0; row < p.rows && next < lines.size(); ++row) {
                // Cuts the text screen's own width out of the row: at 80 columns left is 20, so
                // columns 20 to 59 remain.
                std::string words = rowText(p, row).substr(static_cast<size_t>(left), TextScreen::COLUMNS);
                // The figures' cells are drawn, not words.
                std::replace(words.begin(), words.end(), '#', ' ');
                // Only a match moves on, so rows between may be anything, but a line missing or
                // out of order holds next back and fails the count below.
                if (words == lines[next]) ++next;
            }
            EXPECT_EQ(next, lines.size()) << "page " << page << " at " << s.columns << "x" << s.rows;
        }
    }
}

TEST(HelpPicture, TheChartsFiguresAreDrawnInTheirBoxesInBrailleOrHalfBlocks) {
    const status::HelpScreen help = status::helpScreen(1, KEYS);
    for (const bool braille : {true, false}) {
        // At 40 x 25 the picture is as large as the text screen, without margin or missing rows,
        // so a figure's place needs only 1 taken off to become a cell.
        const Picture p = helpPicture(help, 40, 25, braille, true);
        for (const status::HelpFigure& f : help.figures) {
            int drawn = 0;
            for (int r = f.row - 1; r < f.row - 1 + f.rows; ++r)
                for (int c = f.column - 1; c < f.column - 1 + f.columns; ++c) {
                    const TermCell& cell = p.at(c, r);
                    if (cell.glyph == U' ') continue;
                    ++drawn;
                    // The ghost is told by its address as the last figure, so the loop must go by
                    // reference.
                    EXPECT_TRUE(braille ? isBraille(cell.glyph) : !isBraille(cell.glyph)) << r << "," << c;
                    // White lines on the chart's water; the ghost's magenta.
                    const bool ghost = &f == &help.figures.back();
                    EXPECT_EQ(cell.fg, ghost ? 0xFF55FFu : 0xFFFFFFu);
                    EXPECT_EQ(cell.bg, 0x0000AAu);
                }
            // Blank cells are skipped above, so an empty box would pass without this count.
            EXPECT_GT(drawn, 0) << f.row << (braille ? " braille" : " half-blocks");
        }
    }
    // The heel picture too, reduced into its box.
    const status::HelpScreen helm = status::helpScreen(2, KEYS);
    const Picture p = helpPicture(helm, 40, 20, true, false);
    int dots = 0;
    // Rows may be left out at this height, so the dots are counted over the whole picture and not
    // in a box.
    for (const TermCell& cell : p.cells) dots += isBraille(cell.glyph);
    EXPECT_GT(dots, 10);
}

// The options go into a shell command as they are, so callers quote paths. With --foreground the
// game can still read keys from the pane; the status and the sleep keep its end readable.
std::string game(const std::string& options) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor timeout --foreground 300 " +
           std::string(KELVANO_BINARY) + " --terminal --mute " + options + "; echo \"status $?\"; sleep 60";
}

std::string lastRow(const TmuxPane& pane) {
    std::string text = pane.text();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    // With a single line rfind finds nothing, and npos + 1 wraps to 0, which takes the whole text.
    std::string last = text.substr(text.rfind('\n') + 1);
    const size_t first = last.find_first_not_of(' ');
    return first == std::string::npos ? "" : last.substr(first, last.find_last_not_of(' ') - first + 1);
}

TEST(TerminalHelp, SpaceAndThePageKeysTurnThePagesEscapeGoesBack) {
    TmuxPane pane(80, 30, game("--seed 1234"));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("F1");
    ASSERT_TRUE(pane.waitForText("page 1 of 3 - Space: the next page")) << describe(pane);
    EXPECT_NE(pane.text().find("HOW TO PLAY"), std::string::npos) << describe(pane);
    pane.send("Space");
    ASSERT_TRUE(pane.waitForText("page 2 of 3 - Space: the next page")) << describe(pane);
    for (const char* words : {"THE CHART", "committee boat (C)", "buoy (B)", "tidal current", "your yacht"})
        EXPECT_NE(pane.text().find(words), std::string::npos) << words << "\n" << describe(pane);
    // The figures in braille: some of the dots' characters (U+2800 to U+28FF, E2 A0..A3 in UTF-8).
    EXPECT_NE(pane.text().find("\xE2\xA0"), std::string::npos) << describe(pane);
    pane.send("PageDown");
    ASSERT_TRUE(pane.waitForText("page 3 of 3 - Space: the first page")) << describe(pane);
    EXPECT_NE(pane.text().find("THE HEEL PICTURE"), std::string::npos) << describe(pane);
    pane.send("PageUp");
    ASSERT_TRUE(pane.waitForText("page 2 of 3")) << describe(pane);
    // The keys that turn the pages never reach the game.
    pane.send("Escape");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    EXPECT_EQ(pane.text().find("page 2 of 3"), std::string::npos) << describe(pane);
    pane.send("F1");
    // The help was left at page 2, so page 1 here shows that the place is not kept.
    ASSERT_TRUE(pane.waitForText("page 1 of 3")) << "the help opens at its first page\n" << describe(pane);
    pane.send("F1");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    // Nothing was typed into the entry meanwhile.
    pane.send("9 Enter");
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
}

TEST(TerminalStatusLine, AReplaySaysWhichDayItReplays) {
    ScratchFolder folder;
    // The forecast stays a minute before the recorded key goes on.
    std::ofstream(folder / "keys") << "line 9\nwait 60\nkey Space\n";
    // The stream above was a temporary, closed at the end of its statement, so the keys are on
    // disk before the game starts. The folder is declared first and so outlives the pane.
    TmuxPane pane(80, 30, game("--seed 4711 --play " + quoted(folder / "keys")));
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
    // Twenty seconds end well within the recording's wait of 60, while the forecast still stands.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (lastRow(pane) != "replay of day 4711" && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(lastRow(pane), "replay of day 4711") << describe(pane);
}

}  // namespace

}  // namespace terminal
