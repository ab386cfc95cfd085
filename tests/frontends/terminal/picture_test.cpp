#include "frontends/terminal/picture.h"

#include <gtest/gtest.h>

#include "chart_pictures.h"

namespace terminal {

namespace {

// The first two are the screen colours 5 and 7 of titleLikeScreen, the last is what the chart's
// colour 3 shows as.
constexpr uint32_t MAGENTA = 0xAA00AA, GREY = 0xAAAAAA, WHITE = 0xFFFFFF;

// The colours are foreground, background and border, set before the clear so that the blank cells
// take them. The title on row 10 counts as a row to see in the tests built on this screen.
TextScreen titleLikeScreen() {
    TextScreen t;
    t.setColours(7, 5, 5);
    t.clear();
    t.locate(10, 5);
    t.print("*** KELVANO ***");
    t.showCursor(false);
    return t;
}

TEST(TextPicture, IsCentredWithTheBorderColourAround) {
    const TextScreen t = titleLikeScreen();
    const Picture p = textPicture(t, 100, 31);
    // 30 columns and 3 rows of margin before the screen.
    EXPECT_EQ(p.at(0, 0), (TermCell{U' ', MAGENTA, MAGENTA}));
    EXPECT_EQ(p.at(99, 30), (TermCell{U' ', MAGENTA, MAGENTA}));
    // Row 10, column 5 counts from 1, so it is cell (4, 9) of the screen; with the margin it lands
    // on (34, 12).
    EXPECT_EQ(p.at(34, 12), (TermCell{U'*', GREY, MAGENTA}));
    EXPECT_EQ(p.at(34 + 4, 12), (TermCell{U'K', GREY, MAGENTA}));
    EXPECT_FALSE(p.cursor);
}

TEST(TextPicture, TheBorderAndCellColoursAreTheScreens) {
    TextScreen t;
    t.setColours(14, 1, 4);
    t.clear();
    t.print("A");
    const Picture p = textPicture(t, 40, 25);
    EXPECT_EQ(p.at(0, 0), (TermCell{U'A', 0xFFFF55, 0x0000AA}));
    // Two columns more than the screen's 40 leave one on each side, so the corner is now border,
    // in colour 4.
    const Picture wide = textPicture(t, 42, 25);
    EXPECT_EQ(wide.at(0, 0).bg, 0xAA0000u);
}

TEST(TextPicture, TheCursorIsWhereTheScreenShowsIt) {
    TextScreen t = titleLikeScreen();
    t.locate(14, 1);
    t.print("ENTER A NUMBER FROM 1 TO 10 :");
    const Picture p = textPicture(t, 80, 25);
    ASSERT_TRUE(p.cursor);
    // The 29 characters of the prompt leave the cursor at offset 29, after a margin of 20 columns;
    // at 25 rows there is no margin above.
    EXPECT_EQ(*p.cursor, (CellPosition{20 + 29, 13}));
}

// Rows from..to, for the cases below.
std::vector<int> span(int from, int to) {
    // Both ends are included: span(4, 6) is 4, 5, 6, and a `to` below `from` gives no rows.
    std::vector<int> rows;
    for (int r = from; r <= to; ++r) rows.push_back(r);
    return rows;
}

// Appends without sorting, so the parts must be given in ascending order to match the rows a
// picture shows.
std::vector<int> joined(std::vector<int> a, const std::vector<int>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A screen of the title's colours with a word on each of `written` and the
// cursor, where one is given, on `cursor`.
TextScreen screenWith(const std::vector<int>& written, int cursor) {
    TextScreen t = titleLikeScreen();
    for (const int r : written) {
        t.locate(r, 3);
        t.print("ROW " + std::to_string(r));
    }
    // Writing the rows brings back the cursor that titleLikeScreen hid, so a case without one has
    // to hide it again.
    if (cursor > 0)
        t.locate(cursor, 7);
    else
        t.showCursor(false);
    return t;
}

TEST(TextPicture, AShorterTerminalLeavesOutBlankRowsFromTheBottomElseShowsTheCursorsRows) {
    struct Case {
        const char* name;
        std::vector<int> written;
        int cursor;  // 0: none shown
        int rows;
        std::vector<int> shown;
    };
    // Blank rows go from the bottom up: with text on 1, 24 and 25 and 20 rows to fill, 23 down to
    // 19 go. If the rows to see alone are too many, the nearest to the cursor stay: in the last
    // case 25 and 24 go, then 23, which is as far from 12 as row 1, because the upper of two wins.
    const Case cases[] = {
        {"25 rows show all", {25}, 0, 25, span(1, 25)},
        {"31 rows show all", {1, 25}, 25, 31, span(1, 25)},
        {"24 rows, nothing on row 25", {1, 10}, 0, 24, span(1, 24)},
        {"24 rows, text on row 25", {1, 10, 25}, 0, 24, joined(span(1, 23), {25})},
        {"24 rows, the cursor on row 25", {1, 10}, 25, 24, joined(span(1, 23), {25})},
        {"20 rows, the lowest blank rows go", {2, 10}, 14, 20, span(1, 20)},
        {"20 rows, text at the bottom", {1, 24, 25}, 0, 20, joined(span(1, 18), {24, 25})},
        {"20 rows, text all over", {1, 5, 9, 13, 17, 21, 25}, 19, 20,
         joined(span(1, 17), {19, 21, 25})},
        {"20 rows to see in 20", span(6, 25), 0, 20, span(6, 25)},
        {"too many: the cursor's row and those above", span(1, 22), 23, 20, span(4, 23)},
        {"too many: around the cursor, the upper of two first", span(1, 25), 13, 20, span(3, 22)},
        {"too many, no cursor: the first", span(1, 25), 0, 20, span(1, 20)},
        {"too many, blank rows between: those nearest the cursor",
         joined(span(1, 10), span(14, 25)), 12, 20, joined(span(1, 10), joined({12}, span(14, 22)))},
    };
    for (const Case& c : cases) {
        const TextScreen t = screenWith(c.written, c.cursor);
        ASSERT_EQ(shownRows(t, c.rows), c.shown) << c.name;
        // The picture holds those rows, in order, from the top of the screen's place.
        const Picture p = textPicture(t, 80, c.rows);
        // Only a terminal of more than 25 rows leaves a margin here: 31 rows give (31 - 25) / 2 =
        // 3.
        const int top = (c.rows - static_cast<int>(c.shown.size())) / 2;
        for (size_t k = 0; k < c.shown.size(); ++k) {
            const int y = top + static_cast<int>(k);
            const bool written = std::find(c.written.begin(), c.written.end(), c.shown[k]) != c.written.end();
            const std::string rowName = std::to_string(c.shown[k]);
            std::string shownText;
            // The words start in column 3 of the screen, so at 20 + 2 = 22 in the picture. Just as
            // many cells are read as the row's name needs.
            for (int x = 22; x < 22 + 4 + static_cast<int>(rowName.size()); ++x)
                shownText += static_cast<char>(p.at(x, y).glyph);
            // Tested both ways: a written row must show its word, and a row not written must not
            // show one.
            EXPECT_EQ(shownText == "ROW " + rowName, written) << c.name << ": row " << c.shown[k] << " at " << y;
        }
        if (c.cursor > 0) {
            const auto at = std::find(c.shown.begin(), c.shown.end(), c.cursor);
            // Must hold before the cursor's place is worked out from `at`, which would otherwise
            // point past the rows shown.
            ASSERT_NE(at, c.shown.end()) << c.name << ": the cursor's row shows";
            ASSERT_TRUE(p.cursor) << c.name;
            // The picture's row is the place of the cursor's row among the rows shown, not its
            // number on the screen: with row 25 shown last of 24, the cursor is on picture row 23.
            EXPECT_EQ(*p.cursor, (CellPosition{20 + 6, top + static_cast<int>(at - c.shown.begin())})) << c.name;
        } else {
            EXPECT_FALSE(p.cursor) << c.name;
        }
    }
}

// Rows to see that the screen's text does not show (a picture over it) are kept as well.
TEST(TextPicture, FittedRowsKeepTheRowsGivenToSee) {
    struct Case {
        std::vector<int> toSee;
        int cursorRow, rows;
        std::vector<int> shown;
    };
    // Here fittedRows gets the rows directly, with no screen. For 3, 12 and 25 in 20 rows, the
    // blank rows 24 to 20 go and 25 stays; with nothing to see, the first 20 rows are left.
    const Case cases[] = {
        {{3, 12, 25}, 0, 20, joined(span(1, 19), {25})},
        {{3, 12, 25}, 25, 20, joined(span(1, 19), {25})},
        {span(1, 22), 0, 20, span(1, 20)},
        {span(1, 22), 2, 20, span(1, 20)},
        {span(4, 25), 25, 20, span(6, 25)},
        {{}, 0, 20, span(1, 20)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fittedRows(c.toSee, c.cursorRow, c.rows), c.shown)
            << c.toSee.size() << " rows to see in " << c.rows << ", the cursor on " << c.cursorRow;
}

// A row that shows nothing but its colour is seen like a row of text.
TEST(TextPicture, ARowOfAnotherBackgroundIsNotBlank) {
    TextScreen t = titleLikeScreen();
    // Background 1 differs from the screen's 5, so the three spaces printed below are visible as a
    // patch of colour.
    t.setColours(7, 1, 5);
    t.locate(25, 1);
    t.print("   ");
    // A cursor left on row 25 would keep that row by itself, and the test would not show that the
    // colour does.
    t.showCursor(false);
    EXPECT_EQ(rowsToSee(t), (std::vector<int>{10, 25}));
    EXPECT_EQ(shownRows(t, 24).back(), 25);
}

TEST(TextPicture, TheStatusLineTakesARowWhereABlankRowCanGiveWay) {
    struct Case {
        int seen, rows;  // rows to see, from the top; the terminal's rows
        bool statusRow;
    };
    // The line gets its row when fewer rows are to be seen than the terminal has: 24 in 25 leave a
    // blank one to give up, 25 in 25 do not. No cursor is shown, so none adds a row to the count.
    const Case cases[] = {
        {25, 26, true}, {1, 26, true},  {24, 25, true}, {25, 25, false}, {22, 23, true},
        {23, 23, false}, {19, 20, true}, {20, 20, false}, {22, 20, false}, {2, 20, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusRowBelowText(screenWith(span(1, c.seen), 0), c.rows), c.statusRow)
            << c.seen << " rows to see in " << c.rows;
}

TEST(ChartLayout, BrailleWholeWhereItFitsElseReducedToFit) {
    struct Case {
        int columns, rows;
        bool braille;
        int width, height;
    };
    // A braille cell holds 2 x 4 dots, a half-block cell 1 x 2, and the chart keeps its 320 x 200
    // proportions, rounded down. In 80 x 24 braille cells the 96 dots of height allow 153.6 of
    // width, so 153; in 159 x 50 the 318 dots of width allow 198 of height. Larger terminals do
    // not enlarge it beyond 320 x 200.
    const Case cases[] = {
        {160, 50, true, 320, 200},  {200, 60, true, 320, 200},  {80, 24, true, 153, 96},
        {80, 25, true, 160, 100},   {100, 30, true, 192, 120},  {159, 50, true, 318, 198},
        {400, 40, true, 256, 160},  {40, 24, true, 80, 50},     {80, 25, false, 80, 50},
        {80, 24, false, 76, 48},    {159, 50, false, 159, 99},  {400, 40, false, 128, 80},
        {40, 20, true, 80, 50},     {40, 20, false, 40, 25},    {80, 20, true, 128, 80},
        {80, 19, true, 121, 76},    {80, 20, false, 64, 40},    {80, 23, true, 147, 92},
    };
    for (const Case& c : cases) {
        const ChartLayout l = chartLayoutFor(c.columns, c.rows, c.braille);
        EXPECT_EQ(l.cells, c.braille ? ChartCells::braille : ChartCells::halfBlocks) << c.columns << "x" << c.rows;
        EXPECT_EQ(l.width, c.width) << c.columns << "x" << c.rows << (c.braille ? " braille" : " half-blocks");
        EXPECT_EQ(l.height, c.height) << c.columns << "x" << c.rows << (c.braille ? " braille" : " half-blocks");
        // Rounded up, since a partly filled cell still takes a whole one: 198 dots need 50 braille
        // rows.
        EXPECT_LE(c.braille ? (l.height + 3) / 4 : (l.height + 1) / 2, c.rows);
        EXPECT_LE(c.braille ? (l.width + 1) / 2 : l.width, c.columns);
    }
}

// The chart gives its last row to the status line, drawn a row shorter in
// its own proportions, unless only that row lets braille show it whole.
TEST(ChartLayout, TheStatusLineTakesTheLastRowUnlessOnlyThatRowShowsTheChartWhole) {
    struct Case {
        int columns, rows;
        bool braille, statusRow;
    };
    const Case cases[] = {
        {80, 24, true, true},  {80, 24, false, true}, {80, 23, true, true},   {80, 20, true, true},
        {80, 20, false, true}, {40, 20, true, true},  {40, 20, false, true},  {40, 24, true, true},
        {80, 25, true, true},  {80, 26, true, true},  {100, 30, true, true},  {160, 50, true, false},
        {160, 51, true, true}, {200, 60, true, true}, {120, 20, false, true}, {320, 100, false, false},
        {40, 14, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statusRowBelowChart(c.columns, c.rows, c.braille), c.statusRow)
            << c.columns << "x" << c.rows << (c.braille ? " braille" : " half-blocks");
        // Where it takes the row, the chart above it keeps its shape within a
        // pixel of the 320 x 200 screen's, and fits the rows left.
        const ChartLayout fewer = chartLayoutFor(c.columns, c.rows - 1, c.braille);
        if (c.statusRow) {
            EXPECT_NEAR(fewer.width * Graphics::HEIGHT, fewer.height * Graphics::WIDTH, Graphics::WIDTH)
                << c.columns << "x" << c.rows;
            EXPECT_LE(c.braille ? (fewer.height + 3) / 4 : (fewer.height + 1) / 2, c.rows - 1);
        }
    }
}

// From the smallest terminal up, the chart's cells fit the rows left to it,
// and it is never drawn smaller than in the smallest terminal.
TEST(ChartLayout, FitsEveryTerminalFromFortyByTwentyUp) {
    for (const bool braille : {true, false}) {
        // One row less than the minimum, because at the smallest size the status line takes the
        // last row.
        const ChartLayout smallest = chartLayoutFor(MIN_COLUMNS, MIN_ROWS - 1, braille);
        for (int columns = MIN_COLUMNS; columns <= 240; ++columns)
            for (int rows = MIN_ROWS; rows <= 80; ++rows) {
                // The chart has to fit what the status line leaves, so the layout is asked for
                // with that number and not with the terminal's rows.
                const int left = statusRowBelowChart(columns, rows, braille) ? rows - 1 : rows;
                const ChartLayout l = chartLayoutFor(columns, left, braille);
                // Dots in one cell, across and down; the sums below round up to whole cells.
                const int across = braille ? 2 : 1, down = braille ? 4 : 2;
                ASSERT_LE((l.width + across - 1) / across, columns) << columns << "x" << rows;
                ASSERT_LE((l.height + down - 1) / down, left) << columns << "x" << rows;
                ASSERT_GE(l.width, smallest.width) << columns << "x" << rows;
            }
    }
}

TEST(ChartLayout, TheLinuxConsoleGetsHalfBlocks) {
    EXPECT_FALSE(showsBraille("linux"));
    EXPECT_TRUE(showsBraille("xterm-256color"));
    // With no terminal name given, braille is assumed.
    EXPECT_TRUE(showsBraille(nullptr));
    // Half-blocks give 160 x 128 dots here, so the width sets the size: 160 dots across allow 100
    // down.
    const ChartLayout l = chartLayoutFor(160, 64, false);
    EXPECT_EQ(l.cells, ChartCells::halfBlocks);
    EXPECT_EQ(l.width, 160);
    EXPECT_EQ(l.height, 100);
}

TEST(ChartPicture, BrailleShowsEveryPixelOfTheChart) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    const Picture p = chartPicture(g.pixels(), colours, 170, 52, true);
    // The whole chart takes 160 x 50 cells, so in 170 x 52 it starts 5 columns and 1 row in; the
    // decoder is given that corner.
    const DecodedChart d = decodeBraille(p, 5, 1);
    int whites = 0;
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x) {
            const int v = g.pixel(x, y);
            // A cell holds two colours: white lines, or else the water and one other.
            if (v == 3) {
                ++whites;
                EXPECT_EQ(d.at(x, y), WHITE) << x << "," << y;
            } else {
                // Only white is checked at each pixel: with two colours to a cell, a pixel of
                // another colour may have to take its neighbour's.
                EXPECT_NE(d.at(x, y), WHITE) << x << "," << y;
            }
        }
    // Makes sure that the loop met enough white lines for its checks to mean something.
    EXPECT_GT(whites, 400);
    // Deep in the land and out on the water the colours are the chart's own.
    EXPECT_EQ(d.at(150, 195), colours[2]);
    EXPECT_EQ(d.at(250, 20), colours[0]);
    EXPECT_EQ(d.at(40, 77), colours[1]);
    // The margin around the chart is blank in the colour of the water.
    EXPECT_EQ(p.at(0, 0), (TermCell{U' ', colours[0], colours[0]}));
}

TEST(ChartPicture, ReducedHalfBlocksKeepEveryOnePixelLine) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    // The two flags ask for colour and for half-blocks. In 80 x 25 cells the chart is 80 x 50
    // dots, each standing for 4 x 4 pixels, hence the divisions by 4 below.
    const Picture p = chartPicture(g.pixels(), colours, 80, 25, true, false);
    const DecodedChart d = decodeHalfBlocks(p, 0, 0, 80, 50);
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            if (g.pixel(x, y) == 3) {
                EXPECT_EQ(d.at(x / 4, y / 4), WHITE) << x << "," << y;
            }
    EXPECT_EQ(d.at(40, 48), colours[2]);  // the land
    EXPECT_EQ(d.at(60, 10), colours[0]);  // the water
    EXPECT_EQ(d.at(60, 12), colours[0]);
}

TEST(ChartPicture, ReductionTakesWhiteFirstThenMagentaThenTheMostFrequent) {
    Graphics::Image image{};
    image[0] = 3;                // one white pixel in the first 4 x 4 block
    for (int x = 4; x < 8; ++x)  // the second block: 12 of 16 magenta
        for (int y = 0; y < 3; ++y) image[static_cast<size_t>(y * Graphics::WIDTH + x)] = 2;
    image[static_cast<size_t>(2 * Graphics::WIDTH + 13)] = 2;  // one magenta pixel, a ghost's track, in the fourth
    image[static_cast<size_t>(Graphics::WIDTH + 12)] = 1;       // beside one of the land's
    const auto reduced = reduceChart(image, 80, 50);
    EXPECT_EQ(reduced[0], 3);
    EXPECT_EQ(reduced[1], 2);
    EXPECT_EQ(reduced[2], 0);
    EXPECT_EQ(reduced[3], 2);
}

TEST(ChartPicture, ReducedBrailleKeepsEveryOnePixelLine) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    const Picture p = chartPicture(g.pixels(), colours, 80, 25, true);  // 160 x 100 dots
    const DecodedChart d = decodeBraille(p, 0, 0, 160, 100);
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            if (g.pixel(x, y) == 3) {
                // Each dot stands for 2 x 2 pixels, and one white pixel among them is enough to
                // make it white.
                EXPECT_EQ(d.at(x / 2, y / 2), WHITE) << x << "," << y;
            }
    EXPECT_EQ(d.at(80, 97), colours[2]);  // the land
    EXPECT_EQ(d.at(120, 20), colours[0]);  // the water
}

// The player's marker: its cell shows the white in yellow in the reductions,
// while the whole chart shows the emulated screen as it is.
TEST(ChartPicture, TheMarkersCellIsYellowOnlyWhenReduced) {
    // The lines drawn next form a white cross around the marker's pixel, so that its cell has
    // white to turn yellow.
    Graphics g = testChart();
    g.line(198, 51, 203, 51, 3);
    g.line(200, 49, 200, 53, 3);
    g.line(201, 49, 201, 53, 3);
    const auto colours = g.shownColours();
    const Machine::Pixel marker{200, 51};
    constexpr uint32_t YELLOW = 0xFFFF00;
    struct Case {
        int columns, rows;
        bool braille;
        CellPosition cell;  // of the marker
    };
    // The pixel (200, 51) is halved to dot (100, 25) at 80 x 25 in braille, which lies in cell
    // (50, 6). At 100 x 30 the chart is 192 x 120 dots, so the pixel is dot (120, 30), cell (60,
    // 7), and the margin of 2 columns makes it (62, 7).
    for (const Case c : {Case{80, 25, true, {50, 6}}, Case{80, 25, false, {50, 6}}, Case{100, 30, true, {62, 7}},
                         Case{80, 24, true, {49, 6}}}) {
        const Picture p = chartPicture(g.pixels(), colours, c.columns, c.rows, true, c.braille, marker);
        // The same picture without the marker, to show that the marker alters one cell and nothing
        // else.
        const Picture plain = chartPicture(g.pixels(), colours, c.columns, c.rows, true, c.braille);
        int yellow = 0;
        for (int r = 0; r < p.rows; ++r)
            for (int col = 0; col < p.columns; ++col) {
                const TermCell& cell = p.at(col, r);
                if (cell.fg != YELLOW && cell.bg != YELLOW) {
                    EXPECT_EQ(cell, plain.at(col, r));
                    continue;
                }
                ++yellow;
                EXPECT_EQ(CellPosition(col, r), c.cell) << c.columns << "x" << c.rows;
                // Only the colour changes; the dots in the cell stay as the reduction made them.
                EXPECT_EQ(cell.glyph, plain.at(col, r).glyph);
            }
        EXPECT_EQ(yellow, 1) << c.columns << "x" << c.rows;
    }
    // At 160 x 50 nothing is reduced, so giving a marker must leave the cells as they are.
    const Picture whole = chartPicture(g.pixels(), colours, 160, 50, true, true, marker);
    EXPECT_TRUE(whole.cells == chartPicture(g.pixels(), colours, 160, 50, true, true).cells);
    // Without colour there is no yellow to show, so here too the marker changes nothing.
    const Picture without = chartPicture(g.pixels(), colours, 80, 25, false, true, marker);
    EXPECT_TRUE(without.cells == chartPicture(g.pixels(), colours, 80, 25, false, true).cells);
}

// A ghost's mark: its cell alone is a mark of its own, at every size, in
// braille and half-blocks, with colour (magenta) and without, even where a
// white line crosses it.
TEST(ChartPicture, TheGhostsCellIsAMarkOfItsOwn) {
    // The test chart in the game's own colours, its magenta land cyan: on the
    // game's chart only a ghost is magenta.
    Graphics g = testChart();
    Graphics::Image cyanLand = g.pixels();
    for (uint8_t& v : cyanLand)
        if (v == 2) v = 1;
    g.copyIn(cyanLand);
    g.line(190, 60, 210, 60, 3);  // a white line through the ghost's cell
    const auto colours = g.shownColours();
    const Machine::Pixel ghost{200, 60};
    struct Case {
        int columns, rows;
        bool braille, colour;
        CellPosition cell;  // of the ghost
        char32_t glyph;
    };
    for (const Case c : {Case{160, 50, true, true, {100, 15}, GHOST_BRAILLE}, Case{160, 50, true, false, {100, 15}, GHOST_BRAILLE},
                         Case{80, 25, true, true, {50, 7}, GHOST_BRAILLE}, Case{40, 20, true, false, {25, 6}, GHOST_BRAILLE},
                         Case{80, 24, false, true, {49, 7}, GHOST_DIAMOND}, Case{40, 20, false, false, {25, 6}, GHOST_DIAMOND}}) {
        const std::string what = std::to_string(c.columns) + "x" + std::to_string(c.rows) + (c.braille ? " braille" : " half-blocks") +
                                 (c.colour ? "" : " without colour");
        const Picture p = chartPicture(g.pixels(), colours, c.columns, c.rows, c.colour, c.braille, std::nullopt, ghost);
        const Picture plain = chartPicture(g.pixels(), colours, c.columns, c.rows, c.colour, c.braille);
        int marks = 0;
        for (int r = 0; r < p.rows; ++r)
            for (int col = 0; col < p.columns; ++col) {
                const TermCell& cell = p.at(col, r);
                if (cell == plain.at(col, r)) continue;
                ++marks;
                EXPECT_EQ(CellPosition(col, r), c.cell) << what;
                EXPECT_EQ(cell.glyph, c.glyph) << what;
                if (c.colour) {
                    EXPECT_EQ(cell.fg, colours[2]) << what;
                }
            }
        EXPECT_EQ(marks, 1) << what;
        // No other cell of the plain chart looks like it.
        for (const TermCell& cell : plain.cells) EXPECT_FALSE(cell.glyph == c.glyph && (!c.colour || cell.fg == colours[2])) << what;
    }
}

// A ghost's track is a line as the white ones are: its pixels are dots over
// the water however many of the cell's they are, never the cell's ground.
TEST(ChartPicture, AGhostsTrackIsDotsOverTheWater) {
    Graphics g;
    g.setBackground(1);
    g.setPalette(1);
    for (int y = 8; y < 12; ++y) g.line(20, y, 21, y, 2);  // the cell at column 10, row 2: all 8 magenta
    g.setPixel(23, 9, 0);
    g.line(22, 8, 22, 11, 2);                                // the next: 4 of 8
    g.line(23, 8, 23, 10, 2);                                // and 3 more: 7 of 8
    const auto colours = g.shownColours();
    const Picture p = chartPicture(g.pixels(), colours, 160, 50, true);
    for (const int column : {10, 11}) {
        const TermCell& cell = p.at(column, 2);
        EXPECT_EQ(cell.fg, colours[2]) << column;
        EXPECT_EQ(cell.bg, colours[0]) << column;
    }
    EXPECT_EQ(p.at(10, 2).glyph, U'\u28FF');
    EXPECT_EQ(p.at(11, 2).glyph, U'\u2800' + (0x01 | 0x02 | 0x04 | 0x40 | 0x08 | 0x10 | 0x20));
}

TEST(ChartPicture, WithoutColourTheLinesAreSolidAndTheLandShaded) {
    const Graphics g = testChart();
    // The chart fills the 160 x 50 cells with no margin, so a pixel's cell is its x / 2 and y / 4:
    // (7, 13) is in cell (3, 3).
    const Picture braille = chartPicture(g.pixels(), g.shownColours(), 160, 50, false);
    EXPECT_EQ(braille.at(3, 3).glyph, U'\u2800' + 0x10);  // the one pixel at (7, 13): right column, second dot row
    EXPECT_NE(braille.at(75, 48).glyph, U' ');            // land
    EXPECT_EQ(braille.at(120, 5).glyph, U' ');            // water
    const Picture halves = chartPicture(g.pixels(), g.shownColours(), 80, 25, false, false);
    // Half-blocks mark land with the light shade character, as there is no colour to tell it from
    // water.
    EXPECT_EQ(halves.at(40, 24).glyph, U'\u2591');
    EXPECT_EQ(halves.at(60, 5).glyph, U' ');
}

}  // namespace

}  // namespace terminal
