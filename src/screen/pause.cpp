#include "screen/pause.h"

#include <array>

#include "state/convert.h"
#include "state/game.h"

int16_t pauseCount(int16_t difficulty, int16_t pauseLength) {
    // The harder the game, the shorter the pause.
    const float factor = static_cast<float>(difficulty) * -0.28f + 3.78f;
    return truncateToWhole(static_cast<float>(pauseLength) * factor);
}

Passes pausePasses(int16_t difficulty, int16_t pauseLength) {
    // A counter climbs by 0.1 in single precision from 1 until its whole part
    // reaches the count; the rounding of 0.1 makes some counts need one pass
    // more than ten a unit. The loop always makes at least one pass.
    const int16_t count = pauseCount(difficulty, pauseLength);
    float counter = 1;
    Passes passes = 0;
    do {
        counter = counter + 0.1f;
        ++passes;
    } while (truncateToWhole(counter) < count);
    return passes;
}

void pause(Game& g, int16_t pauseLength) {
    // Counting the passes costs more than the rest of a race step, and they
    // depend only on the difficulty and the length: the game's are counted once.
    static const auto counted = [] {
        std::array<std::array<Passes, 2>, 11> passes{};
        for (int16_t d = 1; d <= 10; ++d) passes[d] = {pausePasses(d, SHORT_PAUSE), pausePasses(d, LONG_PAUSE)};
        return passes;
    }();
    const int16_t d = g.yacht(1).difficulty;
    const bool known = d >= 1 && d <= 10 && (pauseLength == SHORT_PAUSE || pauseLength == LONG_PAUSE);
    g.pc.pause(known ? counted[d][pauseLength == LONG_PAUSE ? 1 : 0] : pausePasses(d, pauseLength));
}

void fixedWait(Game& g) {
    constexpr Micros AFTER_INSTRUMENTS = 250'000;  // 500 empty passes, whatever the difficulty
    g.pc.wait(AFTER_INSTRUMENTS);
}
