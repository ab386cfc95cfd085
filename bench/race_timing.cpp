// Whole races timed without Google Benchmark, so that the same source runs
// natively and as the browser's WebAssembly (under node), for the ratio of
// the two: every screen drawn, seeds 0, 1, 2 ... as WholeRace sails them.
// In the browser build its frontend may sleep, as the page's does, so that
// ASYNCIFY treats the game as it treats the page's.
//   kelvano_race_timing [SECONDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "flow/race.h"
#include "frontends/headless/headless_frontend.h"
#include "set_up.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace {

// The headless frontend, which in the browser build could hand the event
// loop a turn as the page's frontend does between its screens.
class Timed : public headless::HeadlessFrontend {
public:
    explicit Timed(bool yields) : yields_(yields) {}
    void pass(Machine&, Micros) override {
#ifdef __EMSCRIPTEN__
        if (yields_) emscripten_sleep(0);
#endif
    }

private:
    bool yields_;
};

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3;
    // A second argument has the races yield at every pass; the timing gives
    // none, but the sleep stays reachable for ASYNCIFY's analysis.
    Timed frontend(argc > 2);
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    long races = 0;
    double steps = 0;
    double elapsed = 0;
    for (uint32_t seed = 0; elapsed < seconds; seed = (seed + 1) % 3600) {
        auto g = std::make_unique<Game>();
        g->pc.frontend = &frontend;
        g->pc.daySeed = seed;
        g->pc.stepLimit = 20000;
        typeSetUp(*g);
        if (runGame(*g) != 0) {
            std::fprintf(stderr, "race_timing: the race of seed %u did not end with the results\n", seed);
            return 1;
        }
        ++races;
        steps += g->clock.stepCount;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::printf("%.1f us a race, %ld races, %.2f steps a race\n", elapsed * 1e6 / static_cast<double>(races), races,
                steps / static_cast<double>(races));
    return 0;
}
