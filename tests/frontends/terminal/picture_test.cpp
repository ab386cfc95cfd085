#include "frontends/terminal/picture.h"

#include <gtest/gtest.h>

#include "chart_pictures.h"

namespace terminal {

namespace {

constexpr uint32_t MAGENTA = 0xAA00AA, GREY = 0xAAAAAA, WHITE = 0xFFFFFF;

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
    const Picture wide = textPicture(t, 42, 25);
    EXPECT_EQ(wide.at(0, 0).bg, 0xAA0000u);
}

TEST(TextPicture, TheCursorIsWhereTheScreenShowsIt) {
    TextScreen t = titleLikeScreen();
    t.locate(14, 1);
    t.print("ENTER A NUMBER FROM 1 TO 10 :");
    const Picture p = textPicture(t, 80, 25);
    ASSERT_TRUE(p.cursor);
    EXPECT_EQ(*p.cursor, (CellPosition{20 + 29, 13}));
}

TEST(TextPicture, TwentyFourRowsShowTheRowsThatMatter) {
    struct Case {
        const char* name;
        bool textOnRow25, cursorOnRow25;
        int first;
    };
    const Case cases[] = {
        {"nothing on row 25", false, false, 1},
        {"text on row 25", true, false, 2},
        {"the cursor on row 25", false, true, 2},
    };
    for (const Case& c : cases) {
        TextScreen t = titleLikeScreen();
        t.locate(1, 1);
        t.print("TOP");
        if (c.textOnRow25) {
            t.locate(25, 3);
            t.print("BOTTOM");
        }
        if (c.cursorOnRow25)
            t.locate(25, 1);
        else
            t.showCursor(false);
        EXPECT_EQ(firstShownRow(t, 24), c.first) << c.name;
        EXPECT_EQ(firstShownRow(t, 25), 1) << c.name;
        const Picture p = textPicture(t, 80, 24);
        const int topRowShown = p.at(20, 0).glyph == U'T' ? 1 : 2;
        EXPECT_EQ(topRowShown, c.first) << c.name;
        if (c.textOnRow25) {
            EXPECT_EQ(p.at(22, 23).glyph, U'B') << c.name;
        }
        if (c.cursorOnRow25) {
            EXPECT_EQ(*p.cursor, (CellPosition{20, 23})) << c.name;
        }
    }
}

TEST(ChartLayout, BrailleWholeWhereItFitsElseReducedToFit) {
    struct Case {
        int columns, rows;
        bool braille;
        int width, height;
    };
    const Case cases[] = {
        {160, 50, true, 320, 200},  {200, 60, true, 320, 200},  {80, 24, true, 153, 96},
        {80, 25, true, 160, 100},   {100, 30, true, 192, 120},  {159, 50, true, 318, 198},
        {400, 40, true, 256, 160},  {40, 24, true, 80, 50},     {80, 25, false, 80, 50},
        {80, 24, false, 76, 48},    {159, 50, false, 159, 99},  {400, 40, false, 128, 80},
    };
    for (const Case& c : cases) {
        const ChartLayout l = chartLayoutFor(c.columns, c.rows, c.braille);
        EXPECT_EQ(l.cells, c.braille ? ChartCells::braille : ChartCells::halfBlocks) << c.columns << "x" << c.rows;
        EXPECT_EQ(l.width, c.width) << c.columns << "x" << c.rows << (c.braille ? " braille" : " half-blocks");
        EXPECT_EQ(l.height, c.height) << c.columns << "x" << c.rows << (c.braille ? " braille" : " half-blocks");
        EXPECT_LE(c.braille ? (l.height + 3) / 4 : (l.height + 1) / 2, c.rows);
        EXPECT_LE(c.braille ? (l.width + 1) / 2 : l.width, c.columns);
    }
}

TEST(ChartLayout, TheLinuxConsoleGetsHalfBlocks) {
    EXPECT_FALSE(showsBraille("linux"));
    EXPECT_TRUE(showsBraille("xterm-256color"));
    EXPECT_TRUE(showsBraille(nullptr));
    const ChartLayout l = chartLayoutFor(160, 64, false);
    EXPECT_EQ(l.cells, ChartCells::halfBlocks);
    EXPECT_EQ(l.width, 160);
    EXPECT_EQ(l.height, 100);
}

TEST(ChartPicture, BrailleShowsEveryPixelOfTheChart) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    const Picture p = chartPicture(g.pixels(), colours, 170, 52, true);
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
                EXPECT_NE(d.at(x, y), WHITE) << x << "," << y;
            }
        }
    EXPECT_GT(whites, 400);
    // Deep in the land and out on the water the colours are the chart's own.
    EXPECT_EQ(d.at(150, 195), colours[2]);
    EXPECT_EQ(d.at(250, 20), colours[0]);
    EXPECT_EQ(d.at(40, 77), colours[1]);
    EXPECT_EQ(p.at(0, 0), (TermCell{U' ', colours[0], colours[0]}));
}

TEST(ChartPicture, ReducedHalfBlocksKeepEveryOnePixelLine) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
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

TEST(ChartPicture, ReductionTakesWhiteFirstThenTheMostFrequent) {
    Graphics::Image image{};
    image[0] = 3;                // one white pixel in the first 4 x 4 block
    for (int x = 4; x < 8; ++x)  // the second block: 12 of 16 magenta
        for (int y = 0; y < 3; ++y) image[static_cast<size_t>(y * Graphics::WIDTH + x)] = 2;
    const auto reduced = reduceChart(image, 80, 50);
    EXPECT_EQ(reduced[0], 3);
    EXPECT_EQ(reduced[1], 2);
    EXPECT_EQ(reduced[2], 0);
}

TEST(ChartPicture, ReducedBrailleKeepsEveryOnePixelLine) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    const Picture p = chartPicture(g.pixels(), colours, 80, 25, true);  // 160 x 100 dots
    const DecodedChart d = decodeBraille(p, 0, 0, 160, 100);
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            if (g.pixel(x, y) == 3) {
                EXPECT_EQ(d.at(x / 2, y / 2), WHITE) << x << "," << y;
            }
    EXPECT_EQ(d.at(80, 97), colours[2]);  // the land
    EXPECT_EQ(d.at(120, 20), colours[0]);  // the water
}

// The player's marker: its cell shows the white in yellow in the reductions,
// while the whole chart shows the emulated screen as it is.
TEST(ChartPicture, TheMarkersCellIsYellowOnlyWhenReduced) {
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
    for (const Case c : {Case{80, 25, true, {50, 6}}, Case{80, 25, false, {50, 6}}, Case{100, 30, true, {62, 7}},
                         Case{80, 24, true, {49, 6}}}) {
        const Picture p = chartPicture(g.pixels(), colours, c.columns, c.rows, true, c.braille, marker);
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
                EXPECT_EQ(cell.glyph, plain.at(col, r).glyph);
            }
        EXPECT_EQ(yellow, 1) << c.columns << "x" << c.rows;
    }
    const Picture whole = chartPicture(g.pixels(), colours, 160, 50, true, true, marker);
    EXPECT_TRUE(whole.cells == chartPicture(g.pixels(), colours, 160, 50, true, true).cells);
    const Picture without = chartPicture(g.pixels(), colours, 80, 25, false, true, marker);
    EXPECT_TRUE(without.cells == chartPicture(g.pixels(), colours, 80, 25, false, true).cells);
}

TEST(ChartPicture, WithoutColourTheLinesAreSolidAndTheLandShaded) {
    const Graphics g = testChart();
    const Picture braille = chartPicture(g.pixels(), g.shownColours(), 160, 50, false);
    EXPECT_EQ(braille.at(3, 3).glyph, U'\u2800' + 0x10);  // the one pixel at (7, 13): right column, second dot row
    EXPECT_NE(braille.at(75, 48).glyph, U' ');            // land
    EXPECT_EQ(braille.at(120, 5).glyph, U' ');            // water
    const Picture halves = chartPicture(g.pixels(), g.shownColours(), 80, 25, false, false);
    EXPECT_EQ(halves.at(40, 24).glyph, U'\u2591');
    EXPECT_EQ(halves.at(60, 5).glyph, U' ');
}

}  // namespace

}  // namespace terminal
