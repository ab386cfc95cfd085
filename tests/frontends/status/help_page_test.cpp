#include "frontends/status/help_page.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "frontends/status/chart_key.h"

namespace {

using namespace status;

std::vector<std::string> texts(const std::vector<HelpLine>& page) {
    std::vector<std::string> out;
    for (const HelpLine& l : page) out.push_back(l.text);
    return out;
}

// Takes a row and column counted from 1, like the box itself. The far edges are exclusive: a box
// at column 1 with 3 columns covers 1, 2 and 3.
bool inAFigure(const HelpScreen& help, int row, int column) {
    return std::any_of(help.figures.begin(), help.figures.end(), [&](const HelpFigure& f) {
        return row >= f.row && row < f.row + f.rows && column >= f.column && column < f.column + f.columns;
    });
}

// Pixels are indices into the figure's colours, and index 3 is the white one.
int whiteCount(const HelpFigure& f) { return static_cast<int>(std::count(f.pixels.begin(), f.pixels.end(), 3)); }

// As many keys as the first page has room for. The tests pass either all of them or the first n,
// so a longer entry here can break the checks for words cut at the edge.
constexpr HelpKey FIVE_KEYS[] = {{"F11, Alt+Enter", "fullscreen or a window"}, {"Ctrl+M", "sound on or off"}, {"Ctrl+C", "end the game"},
                                 {"Ctrl+L", "draw the screen again"}, {"Ctrl+Z", "stop for a while"}};

TEST(HelpPage, TheFirstPageHoldsTheKeysWithUpToFiveKeysOfAFrontend) {
    for (size_t n = 0; n <= std::size(FIVE_KEYS); ++n) {
        const auto lines = texts(helpPage(0, std::span(FIVE_KEYS, n)));
        const auto keysAt = std::find(lines.begin(), lines.end(), "KEYS");
        ASSERT_NE(keysAt, lines.end()) << n;
        const size_t first = static_cast<size_t>(keysAt - lines.begin()) + 1;
        // The frontend's last key is read at index first + 1 + n, so this must stop the test
        // before a short page is read past its end.
        ASSERT_GE(lines.size(), first + 2 + n);
        EXPECT_EQ(lines[first].substr(0, 10), "F1, Escape");
        EXPECT_TRUE(lines[first].ends_with("  back to the game"));  // whole, not cut at the edge
        EXPECT_TRUE(lines[first + 1].starts_with("Space, PgDn/PgUp"));
        EXPECT_TRUE(lines[first + 1].ends_with("turn the help's pages"));
        // Every key of the frontend follows, its words in the same column as the others'.
        const size_t column = lines[first].find("back to the game");
        for (size_t k = 0; k < n; ++k) {
            const std::string& line = lines[first + 2 + k];
            EXPECT_EQ(line.substr(0, FIVE_KEYS[k].keys.size()), FIVE_KEYS[k].keys);
            // One shared column for the words keeps the keys readable as a table, whatever the
            // length of the key names.
            EXPECT_EQ(line.find(FIVE_KEYS[k].does), column) << line;
            EXPECT_TRUE(line.ends_with(FIVE_KEYS[k].does)) << "cut at the edge: " << line;
        }
    }
}

// Twenty is the height of the smallest terminal the help is drawn for. A page of 25 rows fits
// there only if at least five of them are empty and can be left out.
TEST(HelpPage, EveryPageFitsTheScreenWithAtMostTwentyRowsThatHoldAnything) {
    for (int page = 0; page < HELP_PAGES; ++page) {
        const HelpScreen help = helpScreen(page, FIVE_KEYS);
        const auto lines = helpPage(page, FIVE_KEYS);
        EXPECT_LE(lines.size(), static_cast<size_t>(TextScreen::ROWS));
        int held = 0;
        for (int row = 1; row <= TextScreen::ROWS; ++row) {
            // A page may have fewer lines than the screen has rows, and the rows after its last
            // line count as empty.
            const std::string line = row <= static_cast<int>(lines.size()) ? lines[static_cast<size_t>(row - 1)].text : "";
            EXPECT_LE(line.size(), static_cast<size_t>(TextScreen::COLUMNS)) << line;
            bool holds = false;
            for (int column = 1; column <= TextScreen::COLUMNS; ++column) {
                const bool figure = inAFigure(help, row, column);
                // A figure's box keeps the words clear.
                if (figure) {
                    EXPECT_EQ(help.text.cell(row, column).ch, ' ') << page << ": " << row << "," << column;
                }
                // A row beside a figure counts as held even where it has no words, because the
                // figure needs it.
                holds = holds || figure || help.text.cell(row, column).ch != ' ';
            }
            held += holds ? 1 : 0;
        }
        EXPECT_LE(held, 20) << "page " << page;
        // The last row says which page this is and how to turn it.
        const std::string footer = lines.back().text;
        EXPECT_EQ(lines.size(), static_cast<size_t>(TextScreen::ROWS));
        EXPECT_TRUE(footer.starts_with("page " + std::to_string(page + 1) + " of 3 - Space: the ")) << footer;
        EXPECT_TRUE(footer.ends_with(page == HELP_PAGES - 1 ? "first page" : "next page")) << footer;
    }
}

TEST(HelpPage, HowToPlayThenTheChartThenTheHelmAndTheHeelPicture) {
    std::vector<std::vector<std::string>> headings(HELP_PAGES);
    // The headings are compared without their leading blanks, so moving one across the page does
    // not matter, but adding, renaming or reordering one does.
    for (int page = 0; page < HELP_PAGES; ++page)
        for (const HelpLine& l : helpPage(page, FIVE_KEYS))
            if (l.heading) headings[static_cast<size_t>(page)].push_back(l.text.substr(l.text.find_first_not_of(' ')));
    EXPECT_EQ(headings, (std::vector<std::vector<std::string>>{
                            {"HOW TO PLAY", "KEYS"}, {"THE CHART"}, {"THE HELM", "THE HEEL PICTURE"}}));
    const auto play = texts(helpPage(0, {}));
    EXPECT_EQ(play[1], "You skipper one yacht against five:");
    EXPECT_EQ(play[11], "");  // ten lines, then an empty one before the keys
}

TEST(ChartKey, NamesEachFigureBesideItsBoxInTheOrderOfTheRace) {
    const HelpScreen chart = helpScreen(1, {});
    const auto lines = texts(helpPage(1, {}));
    struct Named {
        ChartFigure figure;
        std::string_view words;
    } named[] = {{ChartFigure::windwardMark, "the windward mark"}, {ChartFigure::wingMark, "the wing mark"},
                 {ChartFigure::startLine, "committee boat (C)"},   {ChartFigure::startLine, "buoy (B)"},
                 {ChartFigure::currentArrow, "tidal current"},      {ChartFigure::tracks, "your yacht"},
                 {ChartFigure::ghost, "a ghost"}};
    ASSERT_EQ(chart.figures.size(), 6u);
    for (const Named& n : named) {
        const HelpFigure& box = chart.figures[static_cast<size_t>(n.figure)];
        std::string beside;
        for (int row = box.row; row < box.row + box.rows; ++row) beside += lines[static_cast<size_t>(row - 1)] + " ";
        EXPECT_NE(beside.find(n.words), std::string::npos) << beside;
        // The boxes of the chart's figures stand one under another.
        EXPECT_EQ(box.column, 1);
    }
    const HelpScreen helm = helpScreen(2, {});
    ASSERT_EQ(helm.figures.size(), 1u);
    EXPECT_EQ(helm.text.rowText(helm.figures[0].row).find("THE HEEL PICTURE"), 12u);
}

TEST(ChartKey, TheFiguresAreTheChartsOwnAtFullSizeInTheirBoxes) {
    std::vector<HelpFigure> figures = helpScreen(1, {}).figures;
    figures.push_back(helpScreen(2, {}).figures[0]);
    for (const HelpFigure& f : figures) {
        // A pixel frontend shows every pixel: each fits its box of 8 x 8 pixel cells.
        EXPECT_GT(f.width, 0);
        EXPECT_LE(f.width, f.columns * 8);
        EXPECT_LE(f.height, f.rows * 8);
        EXPECT_EQ(f.pixels.size(), static_cast<size_t>(f.width * f.height));
        // The ghost in magenta, every other figure in white.
        if (&f == &figures[static_cast<size_t>(ChartFigure::ghost)]) {
            EXPECT_EQ(whiteCount(f), 0);
            EXPECT_GT(std::count(f.pixels.begin(), f.pixels.end(), 2), 12);
            EXPECT_EQ(f.colours[2], 0xFF55FFu);
        } else {
            EXPECT_GT(whiteCount(f), 0);
        }
        // In the chart's colours: the water blue, its lines bright white.
        EXPECT_EQ(f.colours[0], 0x0000AAu);
        EXPECT_EQ(f.colours[3], 0xFFFFFFu);
    }
    // The windward mark's cross has arms of three pixels, the wing mark's of two.
    const auto crossRow = [](const HelpFigure& f) {
        int best = 0;
        for (int y = 0; y < f.height; ++y) {
            int run = 0;
            for (int x = 0; x < f.width; ++x) {
                run = f.at(x, y) == 3 ? run + 1 : 0;
                best = std::max(best, run);
            }
        }
        return best;
    };
    EXPECT_EQ(crossRow(chartFigure(ChartFigure::windwardMark)), 7);
    EXPECT_EQ(crossRow(chartFigure(ChartFigure::wingMark)), 5);
    // The start line runs ten pixels from the buoy to the committee boat,
    // whose square stands a pixel either side of the line's end.
    const HelpFigure line = chartFigure(ChartFigure::startLine);
    EXPECT_EQ(line.width, 12);
    EXPECT_EQ(line.height, 3);
    EXPECT_EQ(line.at(0, 1), 3);   // the buoy's end, bare
    EXPECT_EQ(line.at(0, 0), 0);
    EXPECT_EQ(line.at(11, 0), 3);  // the square's corners
    EXPECT_EQ(line.at(11, 2), 3);
}

TEST(ChartKey, ThePlayersTrackIsTwoPixelsWideBesideAThinOne) {
    const HelpFigure f = chartFigure(ChartFigure::tracks);
    // Across each row below the cross: the player's track, two pixels, then the other yachts', one.
    int rowsSeen = 0;
    for (int y = f.height - 3; y < f.height; ++y) {
        std::vector<int> runs;
        int run = 0;
        // Goes one step past the right edge so that a run touching the edge is still closed and
        // counted. The test of x comes first in the condition, so no pixel outside the figure is
        // read.
        for (int x = 0; x <= f.width; ++x) {
            if (x < f.width && f.at(x, y) == 3) {
                ++run;
            } else if (run > 0) {
                runs.push_back(run);
                run = 0;
            }
        }
        EXPECT_EQ(runs, (std::vector<int>{2, 1})) << "row " << y;
        ++rowsSeen;
    }
    EXPECT_EQ(rowsSeen, 3);
}

// The figure has the two things a reduction loses most easily: a single pixel and a line one pixel
// thick. Simply skipping rows or columns could drop either.
TEST(ReducedFigure, KeepsEveryWhiteLineAndFitsTheBox) {
    HelpFigure f;
    f.width = 9;
    f.height = 4;
    f.pixels.assign(36, 0);
    f.pixels[4] = 3;             // one white pixel on the top row
    // Row 3 of a figure 9 pixels wide starts at index 3 * 9 = 27.
    for (int x = 0; x < 9; ++x) f.pixels[static_cast<size_t>(27 + x)] = 3;  // a line along the bottom row
    struct Case {
        int width, height, expectWidth, expectHeight;
    } cases[] = {{9, 4, 9, 4}, {20, 20, 9, 4}, {5, 4, 5, 2}, {3, 4, 3, 2}, {2, 1, 2, 1}};
    for (const Case& c : cases) {
        const HelpFigure r = reducedFigure(f, c.width, c.height);
        EXPECT_EQ(r.width, c.expectWidth) << c.width;
        EXPECT_EQ(r.height, c.expectHeight) << c.width;
        EXPECT_LE(r.width, c.width);
        EXPECT_LE(r.height, c.height);
        // The bottom row stays a whole white line, and the lone pixel shows on the top row.
        for (int x = 0; x < r.width; ++x) EXPECT_EQ(r.at(x, r.height - 1), 3) << c.width << " at " << x;
        int top = 0;
        for (int x = 0; x < r.width; ++x) top += r.at(x, 0) == 3 ? 1 : 0;
        // In the 2 x 1 case the top row is also the bottom row, so more than one white pixel is
        // allowed here.
        EXPECT_GE(top, 1) << c.width;
    }
}

TEST(TurnHelpPage, SpaceAndTheArrowsTurnThePagesRoundOtherKeysNot) {
    struct Case {
        int page;
        KeyCode key;
        // Empty when the key does not turn the page, which is different from a turn that ends on
        // some page.
        std::optional<int> to;
    } cases[] = {
        {0, keys::Space, 1},    {1, keys::PageDown, 2}, {2, keys::Space, 0},     {0, keys::Right, 1},
        {1, keys::Down, 2},     {0, keys::PageUp, 2},   {2, keys::Backspace, 1}, {1, keys::Left, 0},
        {1, keys::Up, 0},       {0, 'a', std::nullopt}, {1, keys::Enter, std::nullopt},
        {2, keys::F1 + 1, std::nullopt},
    };
    // The pages go round both ways: forward from 2 comes 0, and back from 0 comes 2.
    for (const Case& c : cases) EXPECT_EQ(turnHelpPage(c.page, c.key), c.to) << c.page << " " << c.key;
}

TEST(HelpPage, IsAScreenOfItsOwnInOtherColoursThanTheGames) {
    const HelpKey keys[] = {{"Ctrl+M", "sound on or off"}};
    for (int p = 0; p < HELP_PAGES; ++p) {
        const TextScreen screen = helpScreen(p, keys).text;
        const auto page = helpPage(p, keys);
        for (int row = 1; row <= TextScreen::ROWS; ++row) {
            std::string expected = row <= static_cast<int>(page.size()) ? page[static_cast<size_t>(row - 1)].text : "";
            // Pads the line to the screen's full width, so the comparison also shows that nothing
            // is left over to the right of the words.
            expected.resize(TextScreen::COLUMNS, ' ');
            EXPECT_EQ(screen.rowText(row), expected) << row;
        }
        EXPECT_EQ(screen.cell(1, 1).fg, 14);  // the heading in yellow
        EXPECT_EQ(screen.cell(25, 1).fg, 15);
        EXPECT_EQ(screen.cell(25, 40).bg, 1);
        EXPECT_EQ(screen.border(), 1);
        EXPECT_FALSE(screen.cursorShown());
    }
}

}  // namespace

namespace {

// On a touch screen every page names the keys of its key row, and no key of a keyboard.
TEST(HelpPage, OnATouchScreenThePagesNameTheTappedKeys) {
    constexpr HelpKey BUTTONS[] = {{"Fullscreen", "fullscreen or the page"}, {"Sound", "sound off or on"}};
    std::string all;
    for (int page = 0; page < HELP_PAGES; ++page) {
        const std::vector<HelpLine> lines = helpPage(page, BUTTONS, KeyNames::touch);
        for (const HelpLine& l : lines) all += l.text + "\n";
        // The same rows hold something as with the keyboard's names: a short terminal still shows it whole.
        EXPECT_EQ(lines.size(), helpPage(page, BUTTONS).size()) << page;
        EXPECT_NE(texts(lines).back().find("go on: the "), std::string::npos) << page;
    }
    for (const char* tapped : {"Help, Back", "go on", "tap a key", "Fullscreen", "Sound"})
        EXPECT_NE(all.find(tapped), std::string::npos) << tapped;
    for (const char* typed : {"F1", "Escape", "Space", "PgDn", "F11", "Ctrl", "press a key"})
        EXPECT_EQ(all.find(typed), std::string::npos) << typed << "\n" << all;
}

}  // namespace
