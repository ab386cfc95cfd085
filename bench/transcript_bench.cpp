#include <benchmark/benchmark.h>

#include "set_up.h"
#include "pc/transcript.h"

namespace {

// The hash the transcript writes for every graphics screen, of the chart as
// the race starts.
void PictureHash(benchmark::State& state) {
    const auto g = gameAtTheStart(1234);
    for (auto _ : state) benchmark::DoNotOptimize(pictureHash(g->pc.graphics.pixels()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PictureHash)->Unit(benchmark::kMicrosecond);

}  // namespace
