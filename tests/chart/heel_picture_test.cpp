/*
 * Checks drawHeelPicture by reading back the pixels it leaves in g.pc.graphics. Upright yachts are
 * compared over the whole screen with a picture that pictureFrom builds from fifteen listed
 * points. Heeled ones are checked only by their topmost white pixel, and the last test looks at
 * what the drawing leaves alone and what it sets. Each test puts the yacht's state in place
 * through setPlayer before drawing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "chart/heel_picture.h"
#include "picture.h"
#include "state/game.h"

namespace {

struct Point {
    int x, y;
};

// P1 to P15 of the picture.
using Points = std::array<Point, 15>;

// The picture as it is composed from its points: the waterline, the hull, the
// spinnaker's outline (white only with the spinnaker set), the mast and mainsail.
Graphics pictureFrom(const Points& p, bool spinnaker, int background) {
    Graphics screen;
    // Floods the screen from the corner up to white pixels, so it has to come before any line is
    // drawn.
    screen.fill(0, 0, background, 3);
    // Points are numbered from 1 and the array from 0: at(7) reads p[6], the masthead.
    auto at = [&](int n) { return p[static_cast<size_t>(n - 1)]; };
    // lineTo takes only an end point, so the pixel set at the first corner gives the run its
    // start. The loop's first line then goes to that same corner and adds nothing.
    auto polyline = [&](std::initializer_list<int> corners, int colour) {
        const Point first = at(*corners.begin());
        screen.setPixel(first.x, first.y, colour);
        for (int n : corners) screen.lineTo(at(n).x, at(n).y, colour);
    };
    screen.line(120, 115, 200, 115, 3);
    polyline({2, 3, 4, 5, 6, 2}, 3);
    // In colour 0 the outline still overwrites what lies under it. It touches the mast at P11 and
    // P8, (160, 47) and (160, 103) when upright, so the mast has to be drawn afterwards to stay
    // white there.
    polyline({11, 13, 15, 12, 8}, spinnaker ? 3 : 0);
    polyline({1, 7, 10, 9, 8}, 3);
    return screen;
}

// The inputs of one upright yacht and the screen points they must lead to, with y growing
// downwards. Sail power 0 stands for the spinnaker being set.
struct HeelCase {
    const char* name;
    int16_t tack;
    int16_t trueWindAngle;
    int16_t sailPower;
    Points points;
};

// On tack 1 the boom's end P9 is at x 142 and the spinnaker's P12 at 178, each 18 from the mast at
// 160; tack -1 swaps them. The mainsail's head P10 lies at row 33 for sail power 1, 32 for 0 and
// 66 for 7. The first case is also used by its index in a later test.
const HeelCase cases[] = {
    {"upright on starboard, full sails, wind abeam", 1, 90, 1,
     {{{160, 107}, {176, 107}, {173, 115}, {160, 121}, {147, 115}, {144, 107}, {160, 32}, {160, 103},
       {142, 103}, {160, 33}, {160, 47}, {178, 103}, {178, 62}, {160, 81}, {183, 81}}}},
    // The boom swings the other way; the spinnaker's belly at 137.5 rounds away from zero.
    {"upright on port", -1, 90, 1,
     {{{160, 107}, {176, 107}, {173, 115}, {160, 121}, {147, 115}, {144, 107}, {160, 32}, {160, 103},
       {178, 103}, {160, 33}, {160, 47}, {142, 103}, {142, 62}, {160, 81}, {138, 81}}}},
    // The mainsail's head at the masthead.
    {"upright on starboard with the spinnaker", 1, 90, 0,
     {{{160, 107}, {176, 107}, {173, 115}, {160, 121}, {147, 115}, {144, 107}, {160, 32}, {160, 103},
       {142, 103}, {160, 32}, {160, 47}, {178, 103}, {178, 62}, {160, 81}, {183, 81}}}},
    // Head to wind the boom lies on the centre line: the mainsail collapses onto the mast.
    {"head to wind with the fourth reef", 1, 0, 7,
     {{{160, 107}, {176, 107}, {173, 115}, {160, 121}, {147, 115}, {144, 107}, {160, 32}, {160, 103},
       {160, 103}, {160, 66}, {160, 47}, {160, 103}, {160, 62}, {160, 81}, {160, 81}}}},
};

class HeelPicture : public testing::Test {
protected:
    Game g;

    // Tack, heel and sails belong to yacht 1, but the wind angle is read from g.work, so both have
    // to be set before drawing.
    void setPlayer(int16_t tack, float heel, int16_t trueWindAngle, int16_t sailPower) {
        Boat& b = g.yacht(1);
        b.tack = tack;
        b.heel = heel;
        b.sailPower = sailPower;
        g.work.playerTrueWindAngle = trueWindAngle;
        g.pc.selectGraphics();
    }
};

TEST_F(HeelPicture, UprightYachtIsDrawnThroughItsPoints) {
    for (const auto& c : cases) {
        // All cases share one screen, so the previous yacht has to go first.
        g.pc.graphics.clear();
        setPlayer(c.tack, 0, c.trueWindAngle, c.sailPower);
        // Over cyan, so the spinnaker's outline shows even where it is drawn in colour 0.
        g.pc.graphics.fill(0, 0, 1, 3);
        drawHeelPicture(g);
        // The background of 1 must match the colour filled in above, or every pixel around the
        // yacht would differ.
        const Graphics expected = pictureFrom(c.points, c.sailPower == 0, 1);
        EXPECT_TRUE(sameScreen(expected.pixels(), g.pc.graphics.pixels())) << c.name;
    }
}

TEST_F(HeelPicture, WithoutTheSpinnakerNothingButTheYachtIsWhite) {
    setPlayer(1, 0, 90, 1);
    drawHeelPicture(g);
    // On a background of 0 the spinnaker's outline disappears into the screen. The inputs are
    // those of the first case, so its points apply.
    const Graphics expected = pictureFrom(cases[0].points, false, 0);
    EXPECT_TRUE(sameScreen(expected.pixels(), g.pc.graphics.pixels()));
}

TEST_F(HeelPicture, HeelingOnPortLeansTheMastToTheRight) {
    setPlayer(-1, 0.3f, 90, 1);
    drawHeelPicture(g);
    const Pixels white = pixelsOf(g.pc.graphics, 3);
    // The smallest y is the highest pixel. The masthead stands 83 pixels above (160, 115) when
    // upright; turned by 0.3 radians it lies about 24.5 columns aside and 79.3 rows up, which fits
    // (184, 35).
    const Pixel top = *std::min_element(white.begin(), white.end(),
                                        [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    EXPECT_EQ(top, Pixel(184, 35));
}

TEST_F(HeelPicture, HeelingOnStarboardLeansTheMastToTheLeft) {
    setPlayer(1, 0.3f, 90, 1);
    drawHeelPicture(g);
    const Pixels white = pixelsOf(g.pc.graphics, 3);
    const Pixel top = *std::min_element(white.begin(), white.end(),
                                        [](const Pixel& a, const Pixel& b) { return a.second < b.second; });
    // The mirror image of the port case: 24 columns to the left of 160 instead of to the right, on
    // the same row.
    EXPECT_EQ(top, Pixel(136, 35));
}

TEST_F(HeelPicture, IsDrawnOverTheChartWithoutClearingIt) {
    g.pc.selectGraphics();
    // This pixel lies far from the yacht, so it survives only if nothing clears the screen.
    // setPlayer selects graphics again after it is set, and that call must keep it too.
    g.pc.graphics.setPixel(10, 10, 3);
    // Background and palette are given other values first, so finding 1 for both afterwards shows
    // that drawing the picture sets them.
    g.pc.graphics.setBackground(4);
    g.pc.graphics.setPalette(0);
    setPlayer(1, 0.1f, 45, 3);
    drawHeelPicture(g);
    EXPECT_EQ(g.pc.graphics.pixel(10, 10), 3);
    EXPECT_EQ(g.pc.graphics.background(), 1);
    EXPECT_EQ(g.pc.graphics.palette(), 1);
}

}  // namespace
