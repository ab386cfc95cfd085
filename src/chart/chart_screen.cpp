#include "chart/chart_screen.h"

#include "chart/symbols.h"
#include "geometry/shore.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

constexpr int CHART_BACKGROUND = 1;  // blue
constexpr int CHART_PALETTE = 1;     // cyan, magenta, white
constexpr int WHITE = CHART_WHITE, CYAN = 1;
constexpr int COAST_SAMPLE_STEP = 6;  // pixels along x
constexpr float WATER_EDGE = 5;       // pixels beyond the bulge of the coast
constexpr float FILL_SEED_X = 100;
constexpr float FILL_SEED_DEPTH = 3;  // pixels beyond the bulge, inside the land

void setChartColours(Game& g) {
    g.pc.graphics.setBackground(CHART_BACKGROUND);
    g.pc.graphics.setPalette(CHART_PALETTE);
}

// The coast's y for a distance beyond the bulge, measured from the chart edge
// the coast lies on.
float coastY(const Shore& shore, float x, float depth) {
    const float y = shoreOffset(shore, x) + depth;
    return shore.shoreSide == SHORE_SOUTH ? CHART_MAX_Y - y : y;
}

// The water edge and the contour lines inside it, the land between the water
// edge and the chart edge filled cyan.
void drawCoast(Game& g) {
    Graphics& screen = g.pc.graphics;
    const Shore& shore = g.shore;
    // The wind profile that builds away from the shore shows its contours closer together.
    const int16_t spacing = g.windProfile == 1 ? 2 : 4;
    const int cornerY = shore.shoreSide == SHORE_SOUTH ? CHART_MAX_Y : 0;
    int16_t seedX = 0, seedY = 0;
    for (int16_t k = static_cast<int16_t>(WATER_EDGE); k >= 1; k = static_cast<int16_t>(k - spacing)) {
        screen.setPixel(0, cornerY, WHITE);
        for (int16_t x = 0; x < CHART_MAX_X; x = static_cast<int16_t>(x + COAST_SAMPLE_STEP))
            screen.lineTo(x, roundToWhole(coastY(shore, x, k)), WHITE);
        if (k == static_cast<int16_t>(WATER_EDGE)) {
            seedX = roundToWhole(FILL_SEED_X);
            seedY = roundToWhole(coastY(shore, FILL_SEED_X, FILL_SEED_DEPTH));
        }
        // Only the first fill paints: later seeds lie in cyan land or on a white line.
        screen.fill(seedX, seedY, CYAN, WHITE);
    }
}

}  // namespace

void drawChart(Game& g) {
    g.pc.selectGraphics();
    setChartColours(g);
    Graphics& screen = g.pc.graphics;
    screen.line(0, 0, CHART_MAX_X, 0, WHITE);
    screen.lineTo(CHART_MAX_X, CHART_MAX_Y, WHITE);
    screen.lineTo(0, CHART_MAX_Y, WHITE);
    screen.lineTo(0, 0, WHITE);
    drawCoast(g);
    setChartColours(g);
    drawStartLine(g);  // and places the committee boat
    drawMarks(g);
    drawCurrentArrow(g, WHITE);
    snapshotChart(g);
}

void snapshotChart(Game& g) { g.pc.graphics.copyOut(g.display.chartImage); }

void restoreChart(Game& g) {
    g.pc.selectGraphics(g.display.chartImage);
    setChartColours(g);
}
