// The game played in a terminal: tmux panes of fixed sizes, compared with the
// headless run of the same seed.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <sstream>

#include "chart_pictures.h"
#include "rows_to_see.h"
#include "tmux_pane.h"

namespace terminal {

namespace {

// The headless run and the pane both get this seed, and the tests compare what the two show, so
// both sides must change together. The recording written for the race test spells the same number
// out in its first line.
constexpr unsigned SEED = 1234;
// Colours are 0xRRGGBB. MAGENTA and GREY are the background and the text of the text screens,
// while WHITE and WATER are looked up in the frame read from the headless run's picture.
constexpr uint32_t MAGENTA = 0xAA00AA, GREY = 0xAAAAAA, WHITE = 0xFFFFFF, WATER = 0x0000AA;
// The difficulty, the forecast, the tide, the wind data, the chart.
const std::string SETUP_KEYS = "line 5\nkey\nkey\nkey\nkey\n";

// The game ends by itself after five minutes, should a test be killed before
// it can close its pane.
std::string game(const std::string& environment = "COLORTERM=truecolor") {
    // `environment` comes after TERM, so a setting in it wins: "COLORTERM=truecolor TERM=linux"
    // runs the game as on the Linux console. With --foreground the game can still read the
    // terminal although timeout started it. The echo and the sleep keep the pane open after the
    // game has ended, so that its status can still be read there.
    return "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color " + environment + " timeout --foreground 300 " +
           KELVANO_BINARY + " --terminal --mute --seed " + std::to_string(SEED) + "; echo \"status $?\"; sleep 60";
}

// The pane shows rows first..first+count-1 of the text screen from (left, top).
bool shows(const ScreenReader& pane, const TranscriptScreen& s, int left, int top, int first, int count) {
    // `first` counts from 1 and the pane's rows from 0: with top 12, first 1 and count 25, pane
    // row 12 is held against rows[0] and pane row 36 against rows[24]. first - 1 + count must not
    // exceed the rows the screen has. Only characters are compared here, not colours.
    for (int r = 0; r < count; ++r)
        if (pane.text(top + r, left, 40) != s.rows[static_cast<size_t>(first - 1 + r)]) return false;
    return true;
}

// Keeps the order of the run. The difficulty waits for a line and drops out, so with SETUP_KEYS
// index 0 is the forecast, 1 the tide, 2 the wind data and 3 the chart.
std::vector<TranscriptScreen> keyScreens(const std::vector<TranscriptScreen>& all) {
    std::vector<TranscriptScreen> waits;
    for (const auto& s : all)
        if (s.wait == "key") waits.push_back(s);
    return waits;
}

// Types the difficulty, waits for the forecast.
void answerDifficulty(const TmuxPane& pane) {
    // The key is sent only once the prompt is there, and the answer is the 5 of SETUP_KEYS,
    // without which the two runs would differ. A failed ASSERT leaves just this helper, so the
    // calling test goes on to its own next wait. Callers wait for the forecast themselves.
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("5 Enter");
}

TEST(TerminalPlay, TitleAndDifficultyInTheirColours) {
    struct Case {
        const char* environment;
        uint32_t fg, bg;  // the text's colours as the pane holds them
    };
    // With true colour the pane must hold the exact RGB values, with an empty COLORTERM the
    // terminal's own colours 7 on 5, and with NO_COLOR no colour at all, which the reader gives as
    // DEFAULT.
    const Case cases[] = {
        {"COLORTERM=truecolor", GREY, MAGENTA},
        {"COLORTERM=", ScreenReader::sgrColour(7), ScreenReader::sgrColour(5)},
        {"NO_COLOR=1", ScreenReader::DEFAULT, ScreenReader::DEFAULT},
    };
    for (const Case& c : cases) {
        TmuxPane pane(80, 25, game(c.environment));
        ASSERT_TRUE(pane.waitForText("*** KELVANO ***")) << c.environment << "\n" << describe(pane);
        const ScreenReader title = pane.screen();
        // Mind the order of arguments: text() takes row, column and length, at() takes column and
        // row. Both calls here mean row 9, column 24.
        EXPECT_EQ(title.text(9, 24, 15), "*** KELVANO ***") << c.environment;
        EXPECT_EQ(title.at(24, 9).fg, c.fg) << c.environment;
        EXPECT_EQ(title.at(24, 9).bg, c.bg) << c.environment;
        // tmux's capture leaves out cells that were only erased: the margin is
        // seen where text follows it.
        EXPECT_EQ(title.at(2, 9).bg, c.bg) << c.environment << ": the border";

        // The dialog is awaited by its heading and then by its prompt further down, so that the
        // capture below is not taken from a half-drawn screen.
        ASSERT_TRUE(pane.waitForText("SELECT DEGREE OF DIFFICULTY")) << c.environment << "\n" << describe(pane);
        ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
        const ScreenReader dialog = pane.screen();
        EXPECT_EQ(dialog.text(9, 20, 27), "SELECT DEGREE OF DIFFICULTY");
        EXPECT_EQ(dialog.text(11, 20, 22), "1 IS EASY   10 IS HARD");
        EXPECT_EQ(dialog.at(20, 13).bg, c.bg) << c.environment;
        // The prompt starts at column 20 and is 29 characters long, so the visible cursor stands
        // at column 20 + 29 = 49 of row 13, where the answer will appear.
        EXPECT_EQ(pane.format("#{cursor_flag} #{cursor_x} #{cursor_y}"), "1 49 13\n") << c.environment;
        // The game draws on the alternate screen, which leaves the player's normal screen
        // untouched until the end.
        EXPECT_EQ(pane.format("#{alternate_on}"), "1\n");
    }
}

TEST(TerminalPlay, TheSetUpScreensAreTheHeadlessOnesCellForCell) {
    ScratchFolder folder;
    const auto screens = keyScreens(headlessScreens(folder, SEED, SETUP_KEYS));
    ASSERT_GE(screens.size(), 4u);
    // The whole screen, with the status line below it.
    TmuxPane pane(80, 26, game());
    answerDifficulty(pane);
    for (int i = 0; i < 3; ++i) {  // the forecast, the tide, the wind data
        const TranscriptScreen& s = screens[static_cast<size_t>(i)];
        ASSERT_EQ(s.mode, "text");
        // A screen of 40 columns centred in 80 starts at column (80 - 40) / 2 = 20. All 25 rows
        // must match before the colours are looked at, otherwise cells of the previous screen
        // could be checked.
        ASSERT_TRUE(pane.waitFor([&](const ScreenReader& p) { return shows(p, s, 20, 0, 1, 25); }))
            << "screen " << i << "\n"
            << describe(pane);
        const ScreenReader p = pane.screen();
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 40; ++c) {
                // Cells that the capture left out carry no colour to compare.
                if (!p.written(20 + c, r)) continue;
                ASSERT_EQ(p.at(20 + c, r).bg, MAGENTA) << "screen " << i << " at " << c << "," << r;
                // A blank shows nothing of its foreground, so only the background counts there.
                if (p.at(20 + c, r).glyph != U' ') {
                    ASSERT_EQ(p.at(20 + c, r).fg, GREY);
                }
            }
        pane.send("Space");
    }
}

// A braille cell holds 2 x 4 dots, so 160 x 50 cells give 320 x 200 dots, one for each pixel of
// the chart. This is the size at which pixels can be compared one to one.
TEST(TerminalPlay, TheChartInBrailleShowsEveryWhitePixel) {
    ScratchFolder folder;
    const auto screens = keyScreens(headlessScreens(folder, SEED, SETUP_KEYS));
    ASSERT_GE(screens.size(), 4u);
    ASSERT_EQ(screens[3].mode, "graphics");
    const std::vector<uint32_t> frame = readFrame(screens[3].png);
    ASSERT_EQ(frame.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});
    const auto shownColours = Graphics{}.shownColours();  // the chart's: blue water, cyan, magenta, white
    const std::vector<uint32_t> palette(shownColours.begin(), shownColours.end());

    TmuxPane pane(160, 50, game());
    answerDifficulty(pane);
    for (int i = 0; i < 3; ++i) {
        // In 160 x 50 the text screen starts at column (160 - 40) / 2 = 60 and row (50 - 25) / 2 =
        // 12.
        ASSERT_TRUE(pane.waitFor([&](const ScreenReader& p) {
            return shows(p, screens[static_cast<size_t>(i)], 60, 12, 1, 25);
        })) << describe(pane);
        pane.send("Space");
    }
    // The -1 stays only if no capture was ever decoded. Each capture counts afresh, so a failure
    // reports the last one, and `first` is set just when the count leaves 0.
    int missing = -1;
    size_t first = 0;
    const bool whole = pane.waitFor([&](const ScreenReader& p) {
        const DecodedChart d = decodeBraille(p, 0, 0);
        missing = 0;
        for (size_t k = 0; k < frame.size(); ++k)
            if (frame[k] == WHITE && d.pixels[k] != WHITE && missing++ == 0) first = k;
        return missing == 0;
    });
    EXPECT_TRUE(whole) << missing << " white pixels are not white, the first at " << first % Graphics::WIDTH << ","
                       << first / Graphics::WIDTH << "\n"
                       << describe(pane);
    const ScreenReader shown = pane.screen();
    const DecodedChart d = decodeBraille(shown, 0, 0);
    // Pixels in cells the capture left out are not counted. A cell has one foreground and one
    // background, so a third colour in it must give way, hence the 99 percent. The comparison is
    // strict, so a capture with nothing in it fails as well: 0 is not greater than 0.
    size_t same = 0, seen = 0;
    for (size_t k = 0; k < frame.size(); ++k) {
        if (!shown.written(static_cast<int>(k % Graphics::WIDTH) / 2, static_cast<int>(k / Graphics::WIDTH) / 4))
            continue;
        ++seen;
        // A dot may show the wrong colour of the chart in a crowded cell, but never a colour the
        // chart does not have, such as a blend of two.
        EXPECT_TRUE(std::find(palette.begin(), palette.end(), d.pixels[k]) != palette.end())
            << "pixel " << k % Graphics::WIDTH << "," << k / Graphics::WIDTH << " shows " << std::hex << d.pixels[k];
        if (d.pixels[k] == frame[k]) ++same;
    }
    // Only cells of three colours lose one.
    EXPECT_GT(same, seen * 99 / 100);
}

// The reduced pixel whose block of the chart holds pixel `at`.
int reducedAt(int at, int size, int full) {
    // Block r starts at r * full / size, rounded down, so the first guess can be one too low. With
    // size 153 and full 320, pixel 2 gives the guess 0, but block 1 starts at 320 / 153 = 2, so
    // the loop moves on to 1. Pixel 319 gives 152, the last block.
    int r = at * size / full;
    while ((r + 1) * full / size <= at) ++r;
    return r;
}

// The Linux console's fonts have no braille: at 80 x 25 half-blocks hold
// 76 x 48 pixels of the chart above the status line.
TEST(TerminalPlay, OnTheLinuxConsoleTheChartInHalfBlocksKeepsEveryWhitePixel) {
    ScratchFolder folder;
    const auto screens = keyScreens(headlessScreens(folder, SEED, SETUP_KEYS));
    ASSERT_GE(screens.size(), 4u);
    const std::vector<uint32_t> frame = readFrame(screens[3].png);
    ASSERT_EQ(frame.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});

    TmuxPane pane(80, 25, game("COLORTERM=truecolor TERM=linux"));
    answerDifficulty(pane);
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE"}) {
        ASSERT_TRUE(pane.waitForText(screen)) << describe(pane);
        pane.send("Space");
    }
    constexpr int WIDTH = 76, HEIGHT = 48, LEFT = 2;
    int missing = -1;
    std::string first;
    const bool whole = pane.waitFor([&](const ScreenReader& p) {
        const DecodedChart d = decodeHalfBlocks(p, LEFT, 0, WIDTH, HEIGHT);
        missing = 0;
        for (int y = 0; y < Graphics::HEIGHT; ++y)
            for (int x = 0; x < Graphics::WIDTH; ++x)
                if (frame[static_cast<size_t>(y * Graphics::WIDTH + x)] == WHITE &&
                    d.at(reducedAt(x, WIDTH, Graphics::WIDTH), reducedAt(y, HEIGHT, Graphics::HEIGHT)) != WHITE &&
                    missing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        return missing == 0;
    });
    EXPECT_TRUE(whole) << missing << " white pixels are not white, the first at " << first << "\n" << describe(pane);
    // Open water, the whole block of pixels a cell's half stands for, keeps the water's colour.
    const ScreenReader shown = pane.screen();
    const DecodedChart d = decodeHalfBlocks(shown, LEFT, 0, WIDTH, HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            if (!shown.written(LEFT + x, y / 2)) continue;
            bool water = true;
            for (int sy = y * Graphics::HEIGHT / HEIGHT; sy < (y + 1) * Graphics::HEIGHT / HEIGHT; ++sy)
                for (int sx = x * Graphics::WIDTH / WIDTH; sx < (x + 1) * Graphics::WIDTH / WIDTH; ++sx)
                    water = water && frame[static_cast<size_t>(sy * Graphics::WIDTH + sx)] == WATER;
            if (water) {
                ASSERT_EQ(d.at(x, y), WATER) << x << "," << y;
            }
        }
}

// At 80 x 24 braille holds 147 x 92 dots of the chart above the status
// line, twice as many each way as half-blocks: no white line is lost.
TEST(TerminalPlay, AtEightyByTwentyFourTheChartInBrailleKeepsEveryWhitePixel) {
    ScratchFolder folder;
    const auto screens = keyScreens(headlessScreens(folder, SEED, SETUP_KEYS));
    ASSERT_GE(screens.size(), 4u);
    const std::vector<uint32_t> frame = readFrame(screens[3].png);
    ASSERT_EQ(frame.size(), size_t{Graphics::WIDTH * Graphics::HEIGHT});

    TmuxPane pane(80, 24, game());
    answerDifficulty(pane);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pane.waitForText(i == 0 ? "WEATHER" : i == 1 ? "TIDE" : "WIND DATA")) << describe(pane);
        pane.send("Space");
    }
    constexpr int WIDTH = 147, HEIGHT = 92, LEFT = 3;
    int missing = -1;
    std::string first;
    const bool whole = pane.waitFor([&](const ScreenReader& p) {
        const DecodedChart d = decodeBraille(p, LEFT, 0, WIDTH, HEIGHT);
        missing = 0;
        for (int y = 0; y < Graphics::HEIGHT; ++y)
            for (int x = 0; x < Graphics::WIDTH; ++x)
                if (frame[static_cast<size_t>(y * Graphics::WIDTH + x)] == WHITE &&
                    d.at(reducedAt(x, WIDTH, Graphics::WIDTH), reducedAt(y, HEIGHT, Graphics::HEIGHT)) != WHITE &&
                    missing++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
        return missing == 0;
    });
    EXPECT_TRUE(whole) << missing << " white pixels are not white, the first at " << first << "\n" << describe(pane);
}

// In the race the cell of the player's marker is yellow, and only it.
TEST(TerminalPlay, InTheRaceThePlayersMarkerIsAYellowCell) {
    ScratchFolder folder;
    // The stream is a temporary, closed at the end of this statement, so the recording is complete
    // on disk before the pane starts the game that reads it.
    std::ofstream(folder / "recording") << "seed 1234\nline 5\nkey\nkey\nkey\nkey\nline B\nline 45\nline 1\n"
                                           "wait 300\nkey x\n";
    TmuxPane pane(80, 24,
                  "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor timeout --foreground 300 " +
                      std::string(KELVANO_BINARY) + " --terminal --mute --play " + quoted(folder / "recording") +
                      "; sleep 60");
    constexpr uint32_t YELLOW = 0xFFFF00;
    std::vector<std::pair<int, int>> yellow;
    const bool shown = pane.waitFor(
        [&](const ScreenReader& p) {
            // The list is rebuilt for each capture, so that after the wait it describes the last
            // one and not a sum of several.
            yellow.clear();
            for (int r = 0; r < 24; ++r)
                for (int c = 0; c < 80; ++c)
                    if (p.written(c, r) && (p.at(c, r).fg == YELLOW || p.at(c, r).bg == YELLOW)) yellow.emplace_back(c, r);
            return !yellow.empty();
        },
        60);
    ASSERT_TRUE(shown) << describe(pane);
    EXPECT_EQ(yellow.size(), 1u);
    const ScreenReader p = pane.screen();
    // The position comes from the last capture of the wait and the glyph from a new one. U+2800 is
    // the braille cell without dots, so the check below leaves it out.
    const char32_t glyph = p.at(yellow[0].first, yellow[0].second).glyph;
    EXPECT_TRUE(glyph > U'\u2800' && glyph <= U'\u28FF') << "a braille cell with dots";
}

// Where the pane shows a screen of the transcript as it should: its rows to
// see and the cursor (rows_to_see.h).
std::string misplacedIn(const TmuxPane& pane, int columns, int rows, const TranscriptScreen& s) {
    int shown = 0, x = 0, y = 0;
    // "1 49 13" is read as a visible cursor at column 49, row 13. A hidden cursor is passed on as
    // none, whatever its position. Cursor and screen are asked for one after the other and may not
    // belong together while the game draws, so callers retry until the result is empty.
    std::sscanf(pane.format("#{cursor_flag} #{cursor_x} #{cursor_y}").c_str(), "%d %d %d", &shown, &x, &y);
    const auto cursor = shown ? std::optional(CellPosition{x, y}) : std::nullopt;
    return misplaced(pane.screen(), cursor, columns, rows, s);
}

// The last row of the pane, without the blanks around it.
std::string lastRow(const TmuxPane& pane, int columns, int rows) {
    std::string row = pane.screen().text(rows - 1, 0, columns);
    const size_t first = row.find_first_not_of(' ');
    // A blank row has no first character, and substr from npos would throw, so it gives an empty
    // string.
    return first == std::string::npos ? "" : row.substr(first, row.find_last_not_of(' ') - first + 1);
}

// tmux in a terminal of 80 x 24 leaves its pane 80 x 23: the smallest
// terminals play the race to its end, each set-up screen with every row that
// holds text, the cursor where it is, and the status line below.
TEST(TerminalPlay, PanesOfEightyByTwentyThreeAndFortyByTwentyPlayTheRaceToItsEnd) {
    ScratchFolder folder;
    const auto all = headlessScreens(folder, SEED, SETUP_KEYS);
    std::vector<TranscriptScreen> setUp;  // the difficulty, the forecast, the tide, the wind data
    for (const auto& s : all)
        if ((s.wait == "line" && setUp.empty()) || (s.wait == "key" && s.mode == "text")) setUp.push_back(s);
    ASSERT_EQ(setUp.size(), 4u);
    for (const auto& [columns, rows] : {std::pair{80, 23}, std::pair{40, 20}}) {
        const std::string size = std::to_string(columns) + " x " + std::to_string(rows);
        TmuxPane pane(columns, rows,
                      "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor timeout --foreground "
                      "300 " + std::string(KELVANO_BINARY) + " --terminal --mute --speed 1000 --seed " +
                          std::to_string(SEED) + "; echo \"status $?\"; sleep 60");
        for (size_t i = 0; i < setUp.size(); ++i) {
            std::string wrong;
            EXPECT_TRUE(pane.waitFor([&](const ScreenReader&) {
                wrong = misplacedIn(pane, columns, rows, setUp[i]);
                return wrong.empty();
            })) << size << ", screen " << i << ": " << wrong << "\n"
                << describe(pane);
            // The difficulty's help, and what goes on where the whole line fits
            // (the reader shows the parts' dot, beyond ASCII, as #).
            const std::string hint = i != 0        ? "any key goes on"
                                     : columns >= 60 ? "takes 1 is easy, 10 is hard # type your answer, then Enter"
                                                     : "takes 1 is easy, 10 is hard";
            EXPECT_TRUE(pane.waitFor([&](const ScreenReader&) { return lastRow(pane, columns, rows) == hint; }))
                << size << ", screen " << i << "\n"
                << describe(pane);
            pane.send(i == 0 ? "5 Enter" : "Space");
        }
        // The chart, then the start.
        ASSERT_TRUE(pane.waitFor([](const ScreenReader& p) {
            for (int c = 0; c < 40; ++c)
                if (p.at(c, 10).glyph >= U'\u2800' && p.at(c, 10).glyph <= U'\u28FF') return true;
            return false;
        })) << size << "\n"
            << describe(pane);
        pane.send("Space");
        ASSERT_NO_FATAL_FAILURE(typeStart(pane, 45));
        // The results stay until Q, whose words the status line gives even where not all fits.
        EXPECT_TRUE(pane.waitForText("Escape or Q: close", 240)) << size << "\n" << describe(pane);
        EXPECT_TRUE(closeTheResults(pane, "status 0")) << size << "\n" << describe(pane);
        // The lines after the game are broken at blanks: none runs past the
        // terminal's width for it to wrap (tmux joins the lines it wrapped).
        std::istringstream joined(pane.tmux("capture-pane -p -J -t 0"));
        bool after = false;
        for (std::string line; std::getline(joined, line);) {
            after = after || line.starts_with("kelvano: that was day");
            if (!after) continue;
            line.erase(line.find_last_not_of(' ') + 1);
            EXPECT_LE(line.size(), static_cast<size_t>(columns)) << size << ": " << line << "\n" << describe(pane);
        }
        EXPECT_TRUE(after) << size << "\n" << describe(pane);
    }
}

// The sizes fail in turn by rows, by columns and by a single row. The full message is 57
// characters long and fits 60 columns but not 30, where the short one must appear.
TEST(TerminalPlay, ATerminalTooSmallAsksForRoomAndTheGameWaits) {
    TmuxPane pane(60, 12, game());
    ASSERT_TRUE(pane.waitForText("Please make the terminal at least 40 x 20 (it is 60 x 12)")) << describe(pane);
    pane.tmux("resize-window -t 0 -x 30 -y 30");
    ASSERT_TRUE(pane.waitForText("Enlarge to 40 x 20")) << describe(pane);
    pane.tmux("resize-window -t 0 -x 80 -y 19");
    ASSERT_TRUE(pane.waitForText("Please make the terminal at least 40 x 20 (it is 80 x 19)")) << describe(pane);
    EXPECT_EQ(pane.text().find("KELVANO"), std::string::npos);
    pane.tmux("resize-window -t 0 -x 80 -y 25");
    // The title's pause goes on once there is room: the title is seen.
    ASSERT_TRUE(pane.waitForText("*** KELVANO ***")) << describe(pane);
}

TEST(TerminalPlay, ResizingDrawsTheScreenAgainCentred) {
    TmuxPane pane(80, 25, game());
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    // No Enter follows, so the digit is still being edited when the size changes and has to be
    // drawn again with the prompt.
    pane.send("3");
    pane.tmux("resize-window -t 0 -x 100 -y 31");
    // Centred above the status line, on the last row.
    ASSERT_TRUE(pane.waitFor([](const ScreenReader& p) {
        return p.text(15, 30, 30) == "ENTER A NUMBER FROM 1 TO 10 :3";
    })) << describe(pane);
    // In 100 x 31 the screen starts at column (100 - 40) / 2 = 30. The status line leaves 30 rows,
    // so it starts at row (30 - 25) / 2 = 2, and the prompt moves from row 13 to 15. After 29
    // characters and the typed 3 the cursor is at column 60.
    EXPECT_EQ(pane.format("#{cursor_x} #{cursor_y}"), "60 15\n");
}

// The game is ended by a signal: the terminal is as it was before and the
// normal screen is back with the cursor.
void expectRestoredAfter(const std::function<void(const TmuxPane&, const ScratchFolder&)>& end,
                         const std::string& status) {
    ScratchFolder folder;
    const std::string command = "stty -g > " + quoted(folder / "before") + "; sh -c 'echo $$ > " + folder / "pid" +
                                "; exec env -u DISPLAY COLORTERM=truecolor " + KELVANO_BINARY +
                                " --terminal --mute'; echo \"status $?\"; stty -g > " + quoted(folder / "after.tmp") +
                                " && mv " + quoted(folder / "after.tmp") + " " + quoted(folder / "after") + "; sleep 60";
    // The shell stays to report, as an interactive one would.
    TmuxPane pane(80, 25, "trap : INT; ulimit -c 0; " + command);
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("7");
    ASSERT_TRUE(pane.waitForText(":7"));
    end(pane, folder);
    ASSERT_TRUE(pane.waitForText(status)) << describe(pane);
    // The shell's modes once it has written them: it makes the file as stty
    // starts, and stty writes it a moment later.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (slurp(folder / "after").empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    ASSERT_FALSE(slurp(folder / "after").empty()) << describe(pane);
    std::ifstream before(folder / "before"), after(folder / "after");
    std::string modesBefore, modesAfter;
    std::getline(before, modesBefore);
    std::getline(after, modesAfter);
    EXPECT_FALSE(modesBefore.empty());
    EXPECT_EQ(modesAfter, modesBefore);
    EXPECT_EQ(pane.format("#{alternate_on} #{cursor_flag}"), "0 1\n");
}

// The shell reports 128 plus the number of the signal: 128 + 2 for SIGINT.
TEST(TerminalPlay, CtrlCRestoresTheTerminalAndQuitsWith130) {
    expectRestoredAfter([](const TmuxPane& pane, const ScratchFolder&) { pane.send("C-c"); }, "status 130");
}

void signalGame(const ScratchFolder& folder, int signal) {
    std::ifstream pid(folder / "pid");
    int p = 0;
    pid >> p;
    // A missing or unreadable file leaves p at 0, and kill(0, ...) would signal the test's own
    // process group.
    ASSERT_GT(p, 0);
    kill(p, signal);
}

// 143 is 128 + 15 for SIGTERM, 129 is 128 + 1 for SIGHUP. Each call runs a game of its own in a
// new pane.
TEST(TerminalPlay, SigtermAndSighupRestoreTheTerminal) {
    expectRestoredAfter([](const TmuxPane&, const ScratchFolder& f) { signalGame(f, SIGTERM); }, "status 143");
    expectRestoredAfter([](const TmuxPane&, const ScratchFolder& f) { signalGame(f, SIGHUP); }, "status 129");
}

// The signal is sent from outside in place of a real fault. 139 is 128 + 11, so after putting the
// terminal back the game must still end as a crash and not with an ordinary status.
TEST(TerminalPlay, ACrashRestoresTheTerminalFirst) {
    expectRestoredAfter([](const TmuxPane&, const ScratchFolder& f) { signalGame(f, SIGSEGV); }, "status 139");
}

// `set -m` gives the game a process group of its own, so stopping it leaves bash running to print
// its line. `read` then holds bash until Enter, and `fg` brings the game back to the foreground.
TEST(TerminalPlay, CtrlZGivesTheTerminalBackUntilContinued) {
    // A shell with job control, as the player's: the game is its job.
    TmuxPane pane(80, 25,
                  std::string("bash -c 'set -m; env -u DISPLAY ") + KELVANO_BINARY +
                      " --terminal --mute; echo \"is stopped\"; read answer; fg'; sleep 60");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("C-z");
    ASSERT_TRUE(pane.waitForText("is stopped")) << describe(pane);
    EXPECT_EQ(pane.format("#{alternate_on} #{cursor_flag}"), "0 1\n");
    pane.send("Enter");
    // The prompt is looked for at its exact place, as the game has to draw its whole screen anew
    // after the shell has used the terminal.
    ASSERT_TRUE(pane.waitFor([](const ScreenReader& p) {
        return p.text(13, 20, 29) == "ENTER A NUMBER FROM 1 TO 10 :";
    })) << describe(pane);
    EXPECT_EQ(pane.format("#{alternate_on}"), "1\n");
    // Reaching the forecast shows that the keys go to the game again, not just that its picture is
    // back.
    pane.send("4 Enter");
    EXPECT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
}

TEST(TerminalPlay, WithoutDisplayOrTerminalTheProgramSaysSo) {
    struct Case {
        const char* options;
        const char* message;
    };
    const Case cases[] = {
        {"", "kelvano: no display and no terminal to play in\n"},
        {"--terminal",
         "kelvano: --terminal needs a terminal: standard input and output are none, and there is no controlling "
         "terminal\n"},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        // In a session of its own, with no controlling terminal either.
        const std::string command = std::string("setsid --wait env -u DISPLAY -u WAYLAND_DISPLAY ") + KELVANO_BINARY + " " +
                                    c.options + " </dev/null >" + quoted(folder / "out") + " 2>" +
                                    quoted(folder / "err");
        // `--wait` makes setsid wait for the program and hand on its exit status. The new session
        // has no controlling terminal, so the program cannot find one behind the redirected input
        // and output.
        const int status = std::system(command.c_str());
        // system() returns a wait status, and WEXITSTATUS has a meaning only if the process ended
        // normally.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << c.options;
        std::ifstream err(folder / "err");
        // The extra parentheses keep this from being read as the declaration of a function. The
        // whole of the error output is compared, so a further line would fail the test as well.
        const std::string said((std::istreambuf_iterator<char>(err)), std::istreambuf_iterator<char>());
        EXPECT_EQ(said, c.message);
        // Nothing may reach standard output, not even the control sequences that would set up a
        // screen.
        EXPECT_EQ(std::filesystem::file_size(folder / "out"), 0u);
    }
}

// Without a day named, the results stay until Escape or Q: Space changes
// nothing, Enter sails another day in the same terminal, and the lines
// after the game name both days.
TEST(TerminalPlay, OnTheResultsSpaceStaysEnterSailsAnotherDayAndQEnds) {
    ScratchFolder folder;
    TmuxPane pane(80, 25,
                  "trap : INT; env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color timeout --foreground 300 " +
                      std::string(KELVANO_BINARY) + " --terminal --mute --speed 1000 >" + quoted(folder / "out.txt") +
                      "; echo \"status $?\"; sleep 60");
    answerDifficulty(pane);
    for (int screen = 0; screen < 4; ++screen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        pane.send("Space");
    }
    ASSERT_NO_FATAL_FAILURE(typeStart(pane, 45));
    ASSERT_TRUE(pane.waitForText("Enter: another day \u00b7 Escape or Q: close", 240)) << describe(pane);
    pane.send("Space");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_NE(pane.text().find("RESULTS"), std::string::npos) << describe(pane);
    pane.send("Enter");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("Escape q");  // in an entry they are no answer
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pane.send("C-c");
    ASSERT_TRUE(pane.waitForText("status 130")) << describe(pane);
    const std::vector<std::string> said = linesOf(slurp(folder / "out.txt"));
    ASSERT_GE(said.size(), 3u) << slurp(folder / "out.txt");
    EXPECT_TRUE(said[0].starts_with("kelvano: that was day ")) << said[0];
    EXPECT_TRUE(said[1].starts_with("KELVANO day ")) << said[1];
    EXPECT_TRUE(said.back().starts_with("kelvano: that was day ")) << said.back();
}

}  // namespace

}  // namespace terminal
