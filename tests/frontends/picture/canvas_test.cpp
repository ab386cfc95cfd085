/*
 * Compares two ways of bringing a canvas up to date: a Canvas that remembers what it drew and
 * redraws only what changed, and drawnWhole, which composes and scales the machine's screen
 * afresh. After a partial update the pixels must equal the fresh ones. The rectangle update
 * returns tells how much was drawn, and its width is 0 when nothing was. The blink functions are
 * tested apart, on plain milliseconds.
 */
#include "frontends/picture/canvas.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

namespace {

using namespace picture;

// What a full redraw of the machine's screen puts on a w x h canvas.
std::vector<uint32_t> drawnWhole(const Machine& pc, bool cursorLit, int w, int h, CanvasFit fit) {
    Picture p;
    composePicture(pc, cursorLit, p);
    std::vector<uint32_t> canvas(static_cast<size_t>(w * h));
    scalePicture(p, fitPicture(w, h, fit.squarePixels, fit.integerOnly), canvas.data(), w, h, {0, 0, w, h});
    return canvas;
}

Machine textScreen() {
    Machine pc;
    pc.text.setColours(7, 5, 5);
    pc.text.clear();
    pc.text.locate(12, 20);
    pc.text.print("SPEED");
    return pc;
}

TEST(PictureCanvas, ATypedCharacterRedrawsOnlyItsCellAndLeavesTheCanvasAsAWholeRedraw) {
    for (const CanvasFit fit : {CanvasFit{false, false}, CanvasFit{true, true}}) {
        Machine pc = textScreen();
        Canvas canvas;
        EXPECT_EQ(canvas.update(pc, true, 1000, 700, fit), (Rect{0, 0, 1000, 700}));
        pc.text.print("6");
        const Rect region = canvas.update(pc, true, 1000, 700, fit);
        EXPECT_GT(region.w * region.h, 0);
        // At most a fiftieth of the canvas, 14000 of its 700000 pixels, so a redraw of a whole row
        // or more fails.
        EXPECT_LT(region.w * region.h, 1000 * 700 / 50);
        EXPECT_EQ(canvas.pixels(), drawnWhole(pc, true, 1000, 700, fit));
        EXPECT_EQ(canvas.width(), 1000);
        EXPECT_EQ(canvas.height(), 700);
    }
}

TEST(PictureCanvas, TheCursorBlinksInPlaceAndAStillScreenDrawsNothing) {
    Machine pc = textScreen();
    pc.text.showCursor(true);
    Canvas canvas;
    canvas.update(pc, true, 800, 600, {});
    EXPECT_EQ(canvas.update(pc, true, 800, 600, {}).w, 0);
    const Rect dark = canvas.update(pc, false, 800, 600, {});
    EXPECT_GT(dark.w, 0);
    EXPECT_LT(dark.w * dark.h, 800 * 600 / 100);
    EXPECT_EQ(canvas.pixels(), drawnWhole(pc, false, 800, 600, {}));
}

TEST(PictureCanvas, ANewSizeOrFitRedrawsEverything) {
    Machine pc = textScreen();
    Canvas canvas;
    canvas.update(pc, false, 800, 600, {});
    EXPECT_EQ(canvas.update(pc, false, 640, 480, {}), (Rect{0, 0, 640, 480}));
    // The size stays 640 x 480 here, so only the changed fit can cause the full redraw.
    EXPECT_EQ(canvas.update(pc, false, 640, 480, {true, false}), (Rect{0, 0, 640, 480}));
    EXPECT_EQ(canvas.pixels(), drawnWhole(pc, false, 640, 480, {true, false}));
}

TEST(PictureCanvas, TheCursorIsLitFirstThenDarkForAsLong) {
    EXPECT_TRUE(cursorLitAfter(0));
    EXPECT_TRUE(cursorLitAfter(CURSOR_BLINK_MS - 1));
    EXPECT_FALSE(cursorLitAfter(CURSOR_BLINK_MS));
    EXPECT_FALSE(cursorLitAfter(2 * CURSOR_BLINK_MS - 0.5));
    EXPECT_TRUE(cursorLitAfter(2 * CURSOR_BLINK_MS));
    EXPECT_EQ(untilCursorBlinksMs(0), CURSOR_BLINK_MS);
    EXPECT_EQ(untilCursorBlinksMs(100), CURSOR_BLINK_MS - 100);
    // The wait is rounded up to whole milliseconds: 10.5 ms into the dark half, CURSOR_BLINK_MS -
    // 10.5 are left, which gives CURSOR_BLINK_MS - 10. Rounded down, a caller would wake before
    // the blink.
    EXPECT_EQ(untilCursorBlinksMs(CURSOR_BLINK_MS + 10.5), CURSOR_BLINK_MS - 10);
    EXPECT_EQ(untilCursorBlinksMs(CURSOR_BLINK_MS - 0.25), 1);  // never a wait of nothing
}

}  // namespace
