/*
 * Sails complete races without a person at the keyboard, one for each seed, and checks that every
 * one ends normally with a finisher and finite numbers. Each race queues its keystrokes before the
 * game starts, then reduces the finished game to a small result record. Worker threads share out
 * the seeds, and the checks run on the main thread after all of them have joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "flow/race.h"
#include "flow/trace.h"
#include "state/game.h"
#include "support/fingerprint.h"

namespace {

void type(Game& g, const std::string& line) {
    for (char ch : line) g.pc.keyboard.press(ch, 0);
    g.pc.keyboard.press(keys::Enter, 0);
}

bool finite(const Boat& b) {
    for (float v : {b.x, b.y, b.prevX, b.prevY, b.prev2X, b.prev2Y, b.heading, b.pointingAngle, b.lastTackTime,
                    b.targetX, b.targetY, b.headingOffset, b.timeToMark, b.heel})
        if (!std::isfinite(v)) return false;
    return true;
}

struct Race {
    int status = -1;
    std::string message;
    int steps = 0;
    float hours = 0;
    int16_t finisher = 0;
    bool playerWon = false;
    bool nullInTrace = false;
    bool finiteAtTheEnd = false;
};

// A whole race from the title to the results, with only the set-up answered:
// the player starts at the buoy, points at 45 degrees on full sails and then
// leaves the helm alone.
Race sail(uint32_t seed, int difficulty) {
    Game g;
    g.pc.daySeed = seed;
    g.pc.stepLimit = 2000;
    Fingerprint spotter;
    attachTrace(g, &spotter);
    type(g, std::to_string(difficulty));
    // One key for each screen, queued in the order in which the game asks; a missing or extra key
    // would shift every later answer to the wrong prompt.
    for (int screen = 0; screen < 4; ++screen) g.pc.keyboard.press(' ', 0);  // forecast, tide, wind data, chart
    type(g, "b");
    type(g, "45");
    type(g, "1");

    Race r;
    r.status = runGame(g);
    r.message = g.pc.endMessage;
    r.steps = static_cast<int>(g.clock.stepCount);
    r.hours = g.clock.clockHours - static_cast<float>(g.clock.startHour);
    r.finisher = g.outcome.finisher;
    r.playerWon = g.yacht(1).airFactor == 10;
    // The trace writes a value that is not finite as null, so this covers the steps along the way,
    // while the check below sees only the final state.
    r.nullInTrace = spotter.nullSeen();
    r.finiteAtTheEnd = std::all_of(g.boats.begin(), g.boats.end(), finite);
    return r;
}

// Every seed's race, sailed on as many threads as the machine offers, at
// difficulties 1 to 10 in turn.
std::vector<Race> sailEverySeed(uint32_t seeds) {
    std::vector<Race> races(seeds);
    std::atomic<uint32_t> next{0};
    // hardware_concurrency may return 0 when the number is unknown; the clamp still gives one
    // thread.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> crew;
    for (unsigned t = 0; t < threads; ++t)
        crew.emplace_back([&] {
            // The atomic increment hands each seed to one thread, and the vector already has its
            // full size, so threads write separate elements without a lock. Seed 0 sails at
            // difficulty 1, seed 9 at 10 and seed 10 at 1 again.
            for (uint32_t s = next++; s < seeds; s = next++) races[s] = sail(s, static_cast<int>(s % 10 + 1));
        });
    for (auto& c : crew) c.join();
    return races;
}

// Sorts its own copy, so the caller's order stays. p runs from 0 to 1 and v must not be empty. The
// index is truncated: for 3600 values and p = 0.5, 1799.5 gives element 1799.
float percentile(std::vector<float> v, float p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<float>(v.size() - 1))];
}

constexpr uint32_t SEEDS = 3600;  // every second of the hour

TEST(WholeRaces, EverySeedEndsWithAFinisherInTimeWithEveryValueDefined) {
    const std::vector<Race> races = sailEverySeed(SEEDS);
    std::vector<float> steps, hours;
    int wins = 0;
    for (uint32_t s = 0; s < SEEDS; ++s) {
        const Race& r = races[s];
        ASSERT_EQ(r.status, 0) << "seed " << s << ": " << r.message;
        ASSERT_GE(r.finisher, 1) << "seed " << s;
        ASSERT_LE(r.finisher, YACHTS) << "seed " << s;
        ASSERT_FALSE(r.nullInTrace) << "seed " << s << ": a value that is not finite";
        ASSERT_TRUE(r.finiteAtTheEnd) << "seed " << s;
        steps.push_back(static_cast<float>(r.steps));
        hours.push_back(r.hours);
        if (r.playerWon) ++wins;
    }
    std::printf("race steps: min %.0f, median %.0f, max %.0f; race hours: min %.2f, median %.2f, max %.2f; "
                "the unattended player's yacht won %d of %u\n",
                percentile(steps, 0), percentile(steps, 0.5f), percentile(steps, 1), percentile(hours, 0),
                percentile(hours, 0.5f), percentile(hours, 1), wins, SEEDS);
}

}  // namespace
