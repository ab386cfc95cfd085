/*
 * Checks a TextScreen of 25 rows by 40 columns, both counted from 1, through its cursor, its row
 * text and the colours of single cells.
 */
#include <gtest/gtest.h>

#include "pc/text_screen.h"

namespace {

TEST(TextScreen, ClearBlanksInTheCurrentColoursAndHomesTheCursor) {
    TextScreen t;
    t.locate(5, 7);
    t.print("X");
    t.setColours(7, 5, 5);
    t.clear();
    EXPECT_EQ(t.rowText(5), std::string(40, ' '));
    EXPECT_EQ(t.row(), 1);
    EXPECT_EQ(t.column(), 1);
    // The bottom right cell shows that clearing reaches the far end of the screen with the new
    // background.
    EXPECT_EQ(t.cell(25, 40).bg, 5);
}

TEST(TextScreen, LocatingShowsTheCursor) {
    TextScreen t;
    EXPECT_FALSE(t.cursorShown());
    t.locate(10, 5);
    EXPECT_TRUE(t.cursorShown());
    EXPECT_EQ(t.row(), 10);
    EXPECT_EQ(t.column(), 5);
}

TEST(TextScreen, AFullLineBreaksOnceAndLongTextWraps) {
    TextScreen t;
    t.clear();
    // The 40 characters already fill row 1. If the wrap and the line's own break both counted, b
    // would land on row 3.
    t.printLine(std::string(40, 'a'));
    t.print("b");
    EXPECT_EQ(t.rowText(2).substr(0, 1), "b");
    t.clear();
    t.print(std::string(45, 'c'));
    EXPECT_EQ(t.rowText(1), std::string(40, 'c'));
    EXPECT_EQ(t.rowText(2).substr(0, 6), "ccccc ");
    EXPECT_EQ(t.column(), 6);
}

TEST(TextScreen, ALineBreakInTheTextStartsTheNextRow) {
    TextScreen t;
    t.clear();
    t.print("ONE\nTWO");
    EXPECT_EQ(t.rowText(1).substr(0, 4), "ONE ");
    EXPECT_EQ(t.rowText(2).substr(0, 4), "TWO ");
}

TEST(TextScreen, PrintingBelowTheLastRowScrollsUp) {
    TextScreen t;
    t.clear();
    for (int r = 1; r <= 26; ++r) t.printLine("ROW " + std::to_string(r));
    EXPECT_EQ(t.rowText(1).substr(0, 6), "ROW 3 ");
    EXPECT_EQ(t.rowText(24).substr(0, 7), "ROW 26 ");
    EXPECT_EQ(t.rowText(25), std::string(40, ' '));
    EXPECT_EQ(t.row(), 25);
}

TEST(TextScreen, CharactersTakeTheColoursInForce) {
    TextScreen t;
    t.clear();
    t.setColours(14, 1, 5);
    t.print("Y");
    EXPECT_EQ(t.cell(1, 1).fg, 14);
    EXPECT_EQ(t.cell(1, 1).bg, 1);
    // The cell beside the Y was not printed on, so it keeps the foreground it had from the clear.
    EXPECT_EQ(t.cell(1, 2).fg, 7);
}

}  // namespace
