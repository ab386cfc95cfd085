#include <benchmark/benchmark.h>

#include "set_up.h"
#include "flow/race.h"
#include "frontends/headless/headless_frontend.h"

std::unique_ptr<Game> gameAtTheStart(uint32_t seed) {
    auto g = std::make_unique<Game>();
    g->pc.daySeed = seed;
    g->pc.stepLimit = 1;  // the run ends after the first step, the race set out
    typeSetUp(*g);
    runGame(*g);
    return g;
}

namespace {

constexpr uint32_t SEEDS = 3600;

// One race step: the wind, six turns with their screens, the tracks. The
// race is started again from its first step whenever a yacht finishes.
void RaceStep(benchmark::State& state) {
    const auto start = gameAtTheStart(1234);
    if (start->clock.stepCount != 1) state.SkipWithError("the race did not start");
    auto g = std::make_unique<Game>(*start);
    for (auto _ : state) {
        if (raceStep(*g)) {
            state.PauseTiming();
            *g = *start;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RaceStep);

// A whole headless game from the title to the results, with no transcript and
// no trace, a different seed each time.
void wholeRaces(benchmark::State& state, headless::Sight sight) {
    headless::HeadlessFrontend headless(sight);
    uint32_t seed = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        auto g = std::make_unique<Game>();
        g->pc.frontend = &headless;
        g->pc.daySeed = seed;
        g->pc.stepLimit = 20000;
        typeSetUp(*g);
        if (runGame(*g) != 0) state.SkipWithError("a race did not end with the results");
        steps += static_cast<int64_t>(g->clock.stepCount);
        seed = (seed + 1) % SEEDS;
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / static_cast<double>(state.iterations()));
}

// Every screen drawn, as a frontend or a transcript would see it.
void WholeRace(benchmark::State& state) { wholeRaces(state, headless::Sight::seen); }
BENCHMARK(WholeRace)->Unit(benchmark::kMicrosecond);

// Nothing sees the screens, so they are left undrawn: the game's arithmetic alone.
void WholeRaceUnseen(benchmark::State& state) { wholeRaces(state, headless::Sight::unseen); }
BENCHMARK(WholeRaceUnseen)->Unit(benchmark::kMicrosecond);

}  // namespace
