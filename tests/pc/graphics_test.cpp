#include <gtest/gtest.h>

#include "pc/graphics.h"
#include "pc/machine.h"

namespace {

int countColour(const Graphics& g, int colour) {
    int n = 0;
    for (const uint8_t p : g.pixels()) n += p == colour;
    return n;
}

struct ClipCase {
    const char* edge;
    int x0, y0, x1, y1;
    int expectedPixels;  // of the line's on-screen part
    int insideX, insideY;  // a point of the line on the screen
};

// Lines whose pixels are unambiguous (straight or at 45 degrees), each
// running off one edge of the screen: only the part on the screen is drawn,
// up to the last row or column.
const ClipCase clipCases[] = {
    {"west", -20, 50, 10, 50, 11, 0, 50},
    {"east", 300, 60, 400, 60, 20, 319, 60},
    {"north", 70, -5, 70, 5, 6, 70, 0},
    {"south", 80, 190, 80, 250, 10, 80, 199},
    {"north-west corner", -10, -10, 5, 5, 6, 0, 0},
    {"south-east corner", 310, 190, 330, 210, 10, 319, 199},
    {"across the screen", -100, 100, 500, 100, 320, 160, 100},
};

TEST(Graphics, LinesAreClippedAtEveryEdge) {
    for (const auto& c : clipCases) {
        Graphics g;
        g.line(c.x0, c.y0, c.x1, c.y1, 3);
        EXPECT_EQ(countColour(g, 3), c.expectedPixels) << c.edge;
        EXPECT_EQ(g.pixel(c.insideX, c.insideY), 3) << c.edge;
    }
}

TEST(Graphics, ALineWhollyOffTheScreenDrawsNothing) {
    Graphics g;
    g.line(-50, -50, -5, 300, 3);
    g.line(330, 0, 400, 199, 3);
    EXPECT_EQ(countColour(g, 3), 0);
}

TEST(Graphics, ALineIncludesBothEndPointsInEitherDirection) {
    Graphics g;
    g.line(10, 20, 17, 23, 2);
    EXPECT_EQ(g.pixel(10, 20), 2);
    EXPECT_EQ(g.pixel(17, 23), 2);
    EXPECT_EQ(countColour(g, 2), 8);  // one pixel a column along the longer axis
    Graphics back;
    back.line(17, 23, 10, 20, 2);
    EXPECT_EQ(back.pixel(10, 20), 2);
    EXPECT_EQ(back.pixel(17, 23), 2);
    EXPECT_EQ(countColour(back, 2), 8);
}

TEST(Graphics, ALineToAPointAloneContinuesFromTheLastPointDrawn) {
    Graphics g;
    g.line(10, 10, 20, 10, 3);
    g.lineTo(20, 15, 3);
    EXPECT_EQ(g.pixel(20, 12), 3);
    g.setPixel(100, 100, 1);
    g.lineTo(103, 100, 1);
    EXPECT_EQ(countColour(g, 1), 4);
    // The last point may lie off the screen: the continuation starts there.
    g.line(0, 0, -10, 5, 2);
    g.lineTo(-10, 150, 2);
    EXPECT_EQ(countColour(g, 2), 1);
}

void drawBox(Graphics& g, int x0, int y0, int x1, int y1, int colour) {
    g.line(x0, y0, x1, y0, colour);
    g.lineTo(x1, y1, colour);
    g.lineTo(x0, y1, colour);
    g.lineTo(x0, y0, colour);
}

TEST(Graphics, FillStopsAtAClosedBorder) {
    Graphics g;
    drawBox(g, 10, 10, 20, 20, 3);
    g.fill(15, 15, 1, 3);
    EXPECT_EQ(countColour(g, 1), 9 * 9);
    EXPECT_EQ(g.pixel(9, 15), 0);
    EXPECT_EQ(g.pixel(21, 15), 0);
}

TEST(Graphics, FillLeaksThroughAGapToTheWholeScreen) {
    Graphics g;
    drawBox(g, 10, 10, 20, 20, 3);
    g.setPixel(20, 15, 0);  // a gap in the east side
    g.fill(15, 15, 1, 3);
    EXPECT_EQ(countColour(g, 1), Graphics::WIDTH * Graphics::HEIGHT - 39);
}

TEST(Graphics, FillFromASeedOnTheBorderFillsNothing) {
    Graphics g;
    drawBox(g, 10, 10, 20, 20, 3);
    const Graphics::Image before = g.pixels();
    g.fill(10, 15, 1, 3);
    g.fill(-1, 15, 1, 3);  // a seed off the screen neither
    EXPECT_EQ(g.pixels(), before);
}

TEST(Graphics, FillPassesOverOtherColoursUpToTheBorderOnly) {
    Graphics g;
    drawBox(g, 0, 0, 319, 199, 3);
    g.line(50, 1, 50, 198, 2);  // not the border colour: filled over
    g.fill(5, 5, 1, 3);
    EXPECT_EQ(g.pixel(50, 100), 1);
    EXPECT_EQ(g.pixel(0, 100), 3);
    EXPECT_EQ(countColour(g, 1), 318 * 198);
}

TEST(Graphics, SnapshotAndRestore) {
    Graphics g;
    drawBox(g, 30, 30, 60, 50, 3);
    g.fill(40, 40, 1, 3);
    Graphics::Image snapshot;
    g.copyOut(snapshot);
    const Graphics::Image drawn = g.pixels();
    g.line(0, 0, 319, 199, 2);
    g.clear();
    EXPECT_EQ(countColour(g, 0), Graphics::WIDTH * Graphics::HEIGHT);
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), drawn);
}

// A snapshot taken again or given back moves only the rows the screen changed
// since it last matched it; whatever was drawn, filled or cleared in between,
// and whichever copy of the screen or the snapshot is used, the pixels come
// out as a whole copy would give them.
TEST(Graphics, SnapshotsTakenAndGivenBackAgainHoldTheWholeScreen) {
    Graphics g;
    drawBox(g, 30, 30, 60, 50, 3);
    Graphics::Snapshot snapshot;
    g.copyOut(snapshot);
    EXPECT_EQ(snapshot.pixels(), g.pixels());

    const Graphics::Image boxed = g.pixels();
    g.fill(40, 40, 1, 3);
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), boxed) << "filled";
    g.setPixel(100, 150, 2);
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), boxed) << "a pixel set";
    g.line(10, 100, 300, 120, 1);
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), boxed) << "a line drawn";

    g.line(0, 0, 319, 199, 2);
    g.copyOut(snapshot);
    const Graphics::Image crossed = g.pixels();
    g.clear();
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), crossed) << "cleared";

    Graphics other = g;  // a copy of the game carries its screen and snapshot along
    Graphics::Snapshot kept = snapshot;
    other.setPixel(3, 3, 3);
    other.copyIn(kept);
    EXPECT_EQ(other.pixels(), crossed) << "the copies";

    Graphics stranger;
    stranger.setPixel(7, 7, 3);
    stranger.copyIn(snapshot);
    EXPECT_EQ(stranger.pixels(), crossed) << "a screen the snapshot was never taken from";

    Graphics::Image picture{};
    g.copyIn(picture);
    g.copyIn(snapshot);
    EXPECT_EQ(g.pixels(), crossed) << "after a whole picture was copied in";
}

TEST(Graphics, SelectingTheChartFromTextClearsItButNotWhileShown) {
    Machine pc;
    pc.selectGraphics();
    pc.graphics.setPixel(5, 5, 3);
    pc.selectGraphics();
    EXPECT_EQ(pc.graphics.pixel(5, 5), 3);
    pc.selectText();
    pc.selectGraphics();
    EXPECT_EQ(pc.graphics.pixel(5, 5), 0);
}

TEST(Graphics, ChartColoursAreBlueThenPaletteOneBright) {
    Graphics g;
    const std::array<uint32_t, 4> chart = {0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
    EXPECT_EQ(g.shownColours(), chart);
}

TEST(Graphics, TheSixteenTextColours) {
    const uint32_t canonical[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(rgbiColour(c), canonical[c]) << "colour " << c;
}

}  // namespace
