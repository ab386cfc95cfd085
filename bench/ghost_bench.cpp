// A drawn race beside a ghost against the same race alone: the ghost's
// pre-sail (one unseen race) and its overlay drawn at every screen shown.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "flow/race.h"
#include "frontends/headless/headless_frontend.h"
#include "ghost/ghost.h"
#include "ghost/ghost_overlay.h"
#include "script/script.h"
#include "set_up.h"

namespace {

constexpr uint32_t SEEDS = 3600;

// The set-up typeSetUp types, as a recording of the day.
Script setUpRecording(uint32_t seed) {
    auto parsed = parseScript("format 2\nseed " + std::to_string(seed) +
                              "\nline 5\nkey\nkey\nkey\nkey\nline b\nline 45\nline 1\n");
    return std::get<Script>(parsed);
}

// Looks at every graphics screen shown, as a live frontend takes it to draw.
class Looking : public headless::HeadlessFrontend {
public:
    void show(Machine& pc, Wait) override {
        if (pc.graphicsShown()) seen_ += pc.shownGraphics()[static_cast<size_t>(seen_ % Graphics::WIDTH)];
    }
    uint64_t seen() const { return seen_; }

private:
    uint64_t seen_ = 0;
};

void racesShown(benchmark::State& state, bool besideAGhost) {
    Looking looking;
    uint32_t seed = 0;
    for (auto _ : state) {
        std::unique_ptr<Ghost> ghost;
        if (besideAGhost) ghost = std::make_unique<Ghost>(sailGhost(setUpRecording(seed), 20000));
        auto g = std::make_unique<Game>();
        g->pc.frontend = &looking;
        g->pc.daySeed = seed;
        g->pc.stepLimit = 20000;
        DebriefObserver observer(seed);
        g->observer = &observer;
        std::unique_ptr<GhostOverlay> overlay;
        if (ghost) {
            overlay = std::make_unique<GhostOverlay>(*ghost, *g, observer.debrief());
            g->pc.overlay = overlay.get();
        }
        typeSetUp(*g);
        if (runGame(*g) != 0) state.SkipWithError("a race did not end with the results");
        seed = (seed + 1) % SEEDS;
    }
    benchmark::DoNotOptimize(looking.seen());
    state.SetItemsProcessed(state.iterations());
}

// Every screen drawn and taken as a frontend takes it.
void WholeRaceShown(benchmark::State& state) { racesShown(state, false); }
BENCHMARK(WholeRaceShown)->Unit(benchmark::kMicrosecond);

// The same beside a ghost of the day: its pre-sail, and its track and mark
// drawn over every graphics screen taken.
void WholeRaceShownBesideAGhost(benchmark::State& state) { racesShown(state, true); }
BENCHMARK(WholeRaceShownBesideAGhost)->Unit(benchmark::kMicrosecond);

// The pre-sail alone: one unseen race of the recording.
void GhostPreSail(benchmark::State& state) {
    uint32_t seed = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sailGhost(setUpRecording(seed), 20000).track.size());
        seed = (seed + 1) % SEEDS;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(GhostPreSail)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The overlay over one screen, the ghost halfway round its course.
void GhostOverlayOver(benchmark::State& state) {
    const Ghost ghost = sailGhost(setUpRecording(1234), 20000);
    Game live;
    DebriefObserver observer(1234);
    const GhostOverlay overlay(ghost, live, observer.debrief());
    live.clock.stepCount = 1;
    live.clock.clockHours = static_cast<float>(live.clock.startHour) +
                            static_cast<float>(ghost.track[ghost.track.size() / 2].minutes / 60.0);
    const Graphics::Image screen{};
    for (auto _ : state) benchmark::DoNotOptimize(overlay.over(screen)[0]);
    state.counters["points"] = static_cast<double>(ghost.track.size() / 2);
}
BENCHMARK(GhostOverlayOver)->Unit(benchmark::kMicrosecond);

}  // namespace
