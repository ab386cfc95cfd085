#include <benchmark/benchmark.h>

#include "set_up.h"
#include "chart/chart_screen.h"
#include "chart/heel_picture.h"
#include "geometry/shore.h"
#include "state/convert.h"

namespace {

constexpr int LAND = 1, COAST = 3;  // cyan land inside the white water edge

// The chart copied into memory in the player's turn and back in the sixth
// yacht's, with the heel picture drawn over it in between, as in every step:
// the copies move the rows drawn on since the screen last matched the copy.
void ChartSnapshotAndRestore(benchmark::State& state) {
    const auto g = gameAtTheStart(1234);
    for (auto _ : state) {
        snapshotChart(*g);
        drawHeelPicture(*g);
        restoreChart(*g);
        benchmark::DoNotOptimize(g->pc.graphics.pixels().data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ChartSnapshotAndRestore);

// The land filled cyan up to the water edge, as the chart is first drawn:
// the chart's frame and the water edge 5 pixels beyond the bulge of the
// coast, the fill seeded 3 pixels beyond the bulge at x = 100.
void CoastFloodFill(benchmark::State& state) {
    const auto g = gameAtTheStart(1234);
    const Shore& shore = g->shore;
    const auto coastY = [&](float x, float depth) {
        const float y = shoreOffset(shore, x) + depth;
        return roundToWhole(shore.shoreSide == 3 ? CHART_MAX_Y - y : y);
    };
    Graphics& screen = g->pc.graphics;
    screen.clear();
    screen.line(0, 0, CHART_MAX_X, 0, COAST);
    screen.lineTo(CHART_MAX_X, CHART_MAX_Y, COAST);
    screen.lineTo(0, CHART_MAX_Y, COAST);
    screen.lineTo(0, 0, COAST);
    screen.setPixel(0, shore.shoreSide == 3 ? CHART_MAX_Y : 0, COAST);
    for (int x = 0; x < CHART_MAX_X; x += 6) screen.lineTo(x, coastY(static_cast<float>(x), 5), COAST);
    Graphics::Image outline;
    screen.copyOut(outline);
    const int seedX = 100, seedY = coastY(100, 3);

    for (auto _ : state) {
        screen.copyIn(outline);
        screen.fill(seedX, seedY, LAND, COAST);
        benchmark::DoNotOptimize(screen.pixels().data());
    }
    // The land of the race's own chart lies inside what was filled.
    for (size_t p = 0; p < outline.size(); ++p)
        if (g->display.chartImage[p] == LAND && screen.pixels()[p] != LAND) {
            state.SkipWithError("the fill is not the chart's land");
            break;
        }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CoastFloodFill);

}  // namespace
