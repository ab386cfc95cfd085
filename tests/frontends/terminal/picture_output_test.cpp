/*
 * Checks the bytes that turn one picture on a terminal into another. Each test writes the result
 * of pictureChanges to a ScreenReader, which plays the terminal, and compares its cells with the
 * picture wanted. With no earlier picture everything is drawn; with one, the bytes are right only
 * on a screen that already shows it, so the writes to a reader must follow the order of the
 * pictures.
 */
#include "frontends/terminal/picture_output.h"

#include <gtest/gtest.h>

#include "chart_pictures.h"
#include "screen_reader.h"

namespace terminal {

namespace {

// The assertions end this function at the first wrong cell but not the test that called it.
void expectShows(const ScreenReader& screen, const Picture& p, const char* what) {
    for (int r = 0; r < p.rows; ++r)
        for (int c = 0; c < p.columns; ++c) {
            // A blank shows its background only.
            const TermCell& shown = screen.at(c, r);
            const TermCell& want = p.at(c, r);
            ASSERT_EQ(shown.glyph, want.glyph) << what << ": cell " << c << "," << r;
            ASSERT_EQ(shown.bg, want.bg) << what << ": cell " << c << "," << r;
            // The foreground of a blank cannot be seen, so the output is free to leave it as it
            // was.
            if (want.glyph != U' ') {
                ASSERT_EQ(shown.fg, want.fg) << what << ": cell " << c << "," << r;
            }
        }
    ASSERT_EQ(screen.cursorShown(), p.cursor.has_value()) << what;
    if (p.cursor) {
        EXPECT_EQ(screen.cursorColumn(), p.cursor->column) << what;
        EXPECT_EQ(screen.cursorRow(), p.cursor->row) << what;
    }
}

TextScreen dialogScreen() {
    TextScreen t;
    t.clear();
    t.locate(10, 1);
    t.printLine("SELECT DEGREE OF DIFFICULTY");
    t.newLine();
    t.printLine("1 IS EASY   10 IS HARD");
    t.newLine();
    t.print("ENTER A NUMBER FROM 1 TO 10 :");
    return t;
}

TEST(PictureChanges, AWholePictureDrawsEveryCellAndTheCursor) {
    for (const ColourMode mode : {ColourMode::trueColour, ColourMode::sixteen}) {
        // At 90 x 30 the 40 x 25 text screen has margins on all sides, so the border cells are
        // checked too.
        const Picture p = textPicture(dialogScreen(), 90, 30);
        ScreenReader screen(90, 30);
        screen.write(pictureChanges(nullptr, p, mode));
        expectShows(screen, p, "text");
    }
}

TEST(PictureChanges, ATypedDigitCostsAFewBytes) {
    TextScreen t = dialogScreen();
    const Picture before = textPicture(t, 80, 25);
    t.print("7");
    const Picture after = textPicture(t, 80, 25);
    ScreenReader screen(80, 25);
    screen.write(pictureChanges(nullptr, before, ColourMode::trueColour));
    const std::string change = pictureChanges(&before, after, ColourMode::trueColour);
    screen.write(change);
    expectShows(screen, after, "typed");
    EXPECT_LT(change.size(), 80u);
    // Equal pictures give no bytes at all, not even a cursor move.
    EXPECT_EQ(pictureChanges(&after, after, ColourMode::trueColour), "");
}

TEST(PictureChanges, TheChartDrawsItsChangesOnly) {
    Graphics g = testChart();
    const auto colours = g.shownColours();
    ScreenReader screen(160, 50);
    const Picture text = textPicture(dialogScreen(), 160, 50);
    screen.write(pictureChanges(nullptr, text, ColourMode::trueColour));

    const Picture chart = chartPicture(g.pixels(), colours, 160, 50, true);
    const std::string whole = pictureChanges(&text, chart, ColourMode::trueColour);
    screen.write(whole);
    expectShows(screen, chart, "text to chart");

    // A step: six short tracks.
    for (int i = 0; i < 6; ++i) g.line(40 + 30 * i, 60, 43 + 30 * i, 57, 3);
    const Picture stepped = chartPicture(g.pixels(), colours, 160, 50, true);
    // The difference is taken from the chart now on the reader, not from the text before it.
    const std::string step = pictureChanges(&chart, stepped, ColourMode::trueColour);
    screen.write(step);
    expectShows(screen, stepped, "a step");
    EXPECT_LT(step.size(), 1000u);
    // There are 160 x 50 = 8000 cells, so the limit is under one byte a cell, which writing each
    // cell out could not meet.
    EXPECT_LT(whole.size(), 8000u) << "runs of water are erased, not written";

    screen.write(pictureChanges(&stepped, text, ColourMode::trueColour));
    expectShows(screen, text, "back to text");
}

TEST(PictureChanges, WithoutColourNoColourIsSent) {
    const Graphics g = testChart();
    for (const Picture& p :
         {textPicture(dialogScreen(), 80, 25), chartPicture(g.pixels(), g.shownColours(), 80, 25, false)}) {
        const std::string out = pictureChanges(nullptr, p, ColourMode::none);
        // An m ends the sequence that sets colours. The text is in capitals and the bytes of the
        // chart's glyphs lie outside ASCII, so no other m can turn up.
        EXPECT_EQ(out.find('m'), std::string::npos);
        ScreenReader screen(80, 25);
        screen.write(out);
        // Without colours sent, only the glyphs can be compared.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c) ASSERT_EQ(screen.at(c, r).glyph, p.at(c, r).glyph) << c << "," << r;
    }
}

}  // namespace

}  // namespace terminal
