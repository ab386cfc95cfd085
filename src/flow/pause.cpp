#include "flow/pause.h"

#include <unordered_map>

#include "state/convert.h"
#include "state/game.h"

namespace {

// The pause loop: a counter climbing by 0.1 in single precision from 1 until
// its whole part reaches the count. The rounding of 0.1 makes some counts
// need one pass more than ten a unit.
int32_t passesForCount(int16_t count) {
    float counter = 1;
    int32_t passes = 0;
    do {
        counter = counter + 0.1f;
        ++passes;
    } while (truncateToWhole(counter) < count);
    return passes;
}

}  // namespace

int32_t pausePasses(int16_t difficulty, int16_t pauseLength) {
    // The harder the game, the shorter the pause.
    const float factor = static_cast<float>(difficulty) * -0.28f + 3.78f;
    const int16_t count = truncateToWhole(static_cast<float>(pauseLength) * factor);
    static std::unordered_map<int16_t, int32_t> known;  // a game meets only a few counts
    const auto found = known.find(count);
    if (found != known.end()) return found->second;
    return known[count] = passesForCount(count);
}

void pause(Game& g, int16_t pauseLength) { g.pc.pause(pausePasses(g.yacht(1).difficulty, pauseLength)); }

void fixedWait(Game& g) {
    constexpr Micros AFTER_INSTRUMENTS = 250'000;  // 500 empty passes, whatever the difficulty
    g.pc.wait(AFTER_INSTRUMENTS);
}
