#include <gtest/gtest.h>

#include <vector>

#include "chart/chart_screen.h"
#include "chart/heel_picture.h"
#include "chart/symbols.h"
#include "geometry/shore.h"
#include "picture.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

constexpr int WHITE = 3, CYAN = 1, BLUE = 0;

class ChartScreen : public testing::Test {
protected:
    Game g;

    void SetUp() override {
        g.shore.shoreAmplitude = 9;
        g.shore.shoreWavelength = 400;
        g.shore.shorePhase = 1;
        g.wind.trueWindSpeed = 10;
        g.wind.windNorthOut = 10;
    }

    // A course laid out off the chart, with slack water: only the border and
    // the coast are drawn.
    void courseOffTheChart() {
        g.weather.windOctant = 1;
        g.course.startBuoyX = g.course.windwardMarkX = g.course.wingMarkX = -50;
        g.course.startBuoyY = g.course.windwardMarkY = g.course.wingMarkY = -50;
    }

    // The course with the wind from the north and a current of half a knot.
    void raceCourse() {
        g.weather.windOctant = 1;
        g.course.startBuoyX = 154;
        g.course.startBuoyY = 174;
        g.course.windwardMarkX = 154;
        g.course.windwardMarkY = 90;
        g.course.wingMarkX = 25;
        g.course.wingMarkY = 94;
        g.tide.lowTideHour = 7;
        g.tide.maxTidalCurrent = 0.5f;
        g.tide.currentAxis = HALF_PI;
        g.clock.clockHours = 10;
    }

    // Rows 1 to 198 of a column counted from the coast's chart edge: 0 is
    // the row next to the border.
    int pixelFromCoast(int x, int depth) const {
        return g.pc.graphics.pixel(x, g.shore.shoreSide == 3 ? CHART_MAX_Y - 1 - depth : 1 + depth);
    }
};

TEST_F(ChartScreen, CoastShowsItsWaterEdgeAndContourLinesOverCyanLand) {
    struct {
        int16_t windProfile;
        std::vector<int> depths;  // of the white lines beyond the coast's bulge
    } profiles[] = {{0, {5, 1}}, {1, {5, 3, 1}}};
    for (int16_t side : {1, 3}) {
        for (const auto& p : profiles) {
            SCOPED_TRACE(testing::Message() << "shore side " << side << ", wind profile " << p.windProfile);
            g = Game{};
            SetUp();
            courseOffTheChart();
            g.shore.shoreSide = side;
            g.windProfile = p.windProfile;
            drawChart(g);
            bool cyanAtTheBorder = false;
            for (int x = 1; x < CHART_MAX_X; ++x) {
                // Where the coast is sampled its lines lie exactly the given depths beyond the bulge.
                if (x % 6 == 0) {
                    for (int depth : p.depths) {
                        const float y = shoreOffset(g.shore, static_cast<float>(x)) + static_cast<float>(depth);
                        const int row = roundToWhole(side == 3 ? CHART_MAX_Y - y : y);
                        EXPECT_EQ(g.pc.graphics.pixel(x, row), WHITE) << "x " << x << ", depth " << depth;
                    }
                }
                // From the border to the water edge every pixel is land, cyan or
                // a white line; beyond it the water is blue.
                std::vector<int> lines;
                for (int d = 0; d < CHART_MAX_Y - 1; ++d)
                    if (pixelFromCoast(x, d) == WHITE) lines.push_back(d);
                ASSERT_EQ(lines.size(), p.depths.size()) << "x " << x;
                const int waterEdge = lines.back();
                for (int d = 0; d < waterEdge; ++d)
                    EXPECT_NE(pixelFromCoast(x, d), BLUE) << "x " << x << ", " << d << " from the border";
                for (int d = waterEdge + 1; d < CHART_MAX_Y - 1; ++d)
                    ASSERT_EQ(pixelFromCoast(x, d), BLUE) << "x " << x << ", " << d << " from the border";
                if (pixelFromCoast(x, 0) == CYAN) cyanAtTheBorder = true;
            }
            EXPECT_TRUE(cyanAtTheBorder);
        }
    }
}

TEST_F(ChartScreen, BorderFramesTheWholeScreen) {
    courseOffTheChart();
    g.shore.shoreSide = 3;
    drawChart(g);
    for (int x = 0; x <= CHART_MAX_X; ++x) {
        EXPECT_EQ(g.pc.graphics.pixel(x, 0), WHITE) << "x " << x;
        EXPECT_EQ(g.pc.graphics.pixel(x, CHART_MAX_Y), WHITE) << "x " << x;
    }
    for (int y = 0; y <= CHART_MAX_Y; ++y) {
        EXPECT_EQ(g.pc.graphics.pixel(0, y), WHITE) << "y " << y;
        EXPECT_EQ(g.pc.graphics.pixel(CHART_MAX_X, y), WHITE) << "y " << y;
    }
    EXPECT_EQ(g.pc.graphics.background(), 1);
    EXPECT_EQ(g.pc.graphics.palette(), 1);
}

TEST_F(ChartScreen, SnapshotHoldsTheChartWithItsSymbols) {
    g.shore.shoreSide = 1;
    raceCourse();
    drawChart(g);
    EXPECT_TRUE(sameScreen(g.pc.graphics.pixels(), g.display.chartImage.pixels()));
    EXPECT_EQ(g.display.chartImage[174 * 320 + 165], WHITE) << "the committee boat";
    EXPECT_EQ(g.display.chartImage[90 * 320 + 157], WHITE) << "the windward mark";
    EXPECT_EQ(g.display.chartImage[101 * 320 + 25], WHITE) << "the wing mark's streamer";
    EXPECT_EQ(g.display.chartImage[99 * 320 + 172], WHITE) << "the current arrow";
}

TEST_F(ChartScreen, ComingFromTheTextScreenStartsOnAClearScreen) {
    g.shore.shoreSide = 1;
    raceCourse();
    g.pc.selectGraphics();
    g.pc.graphics.line(200, 120, 240, 140, WHITE);
    g.pc.selectText();
    drawChart(g);
    EXPECT_EQ(g.pc.graphics.pixel(220, 130), BLUE);
    EXPECT_TRUE(g.pc.graphicsShown());
}

TEST_F(ChartScreen, RestoreGivesBackExactlyTheSnapshot) {
    g.shore.shoreSide = 3;
    raceCourse();
    drawChart(g);
    g.pc.graphics.line(20, 20, 300, 180, WHITE);
    g.pc.graphics.fill(200, 60, CYAN, WHITE);
    snapshotChart(g);
    const Graphics::Image snapshot = g.pc.graphics.pixels();

    // What is drawn after the snapshot, on the chart or behind a text screen, goes.
    drawCurrentArrow(g, 0);
    g.yacht(1).tack = -1;
    g.yacht(1).heel = 0.2f;
    drawHeelPicture(g);
    g.pc.graphics.line(0, 100, 319, 100, 2);
    g.pc.selectText();
    g.pc.graphics.setBackground(5);
    restoreChart(g);

    EXPECT_TRUE(sameScreen(snapshot, g.pc.graphics.pixels()));
    EXPECT_TRUE(g.pc.graphicsShown());
    EXPECT_EQ(g.pc.graphics.background(), 1);
    EXPECT_EQ(g.pc.graphics.palette(), 1);
}

}  // namespace
