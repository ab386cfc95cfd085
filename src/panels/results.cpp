#include "panels/results.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "screen/pause.h"
#include "screen/text_mode.h"
#include "panels/observations.h"
#include "pc/number_format.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

constexpr int16_t EARLIER_LEG_SECONDS = 2;  // a yacht short of its last leg ranks behind an equal time

// Seconds to the target, 0 for a finisher. A value past the 16-bit range is
// held at the largest one, which keeps the order of the others.
int16_t rankingOf(const Boat& b) {
    int32_t seconds = roundToWhole(b.timeToMark * 3600.0f);
    if (b.airFactor == FINISHED) seconds = 0;
    if (b.leg < LEG_FINISH) seconds += EARLIER_LEG_SECONDS;
    return static_cast<int16_t>(std::min<int32_t>(seconds, std::numeric_limits<int16_t>::max()));
}

}  // namespace

void showResults(Game& g) {
    TextScreen& t = g.pc.text;
    RaceOutcome& out = g.outcome;
    showTextScreen(g);
    t.clear();
    t.locate(2, 1);
    t.printLine("    RESULTS");
    t.newLine();

    if (g.yacht(1).airFactor == FINISHED) {
        t.printLine("CONGRATULATIONS  YOU WON");
        t.newLine();
        playSiren(g);
    }

    for (int i = 1; i <= YACHTS; ++i) g.yacht(i).rankingSeconds = rankingOf(g.yacht(i));
    // A competitor level with the player counts as beaten.
    for (int i = 2; i <= YACHTS; ++i)
        if (g.yacht(i).rankingSeconds >= g.yacht(1).rankingSeconds) out.boatsBeaten = static_cast<int16_t>(out.boatsBeaten + 1);
    out.score = static_cast<int16_t>((g.yacht(1).difficulty + 10) * out.boatsBeaten);

    t.printLine("YOU FINISHED AHEAD OF " + runningNumber(out.boatsBeaten) + " BOATS");
    t.newLine();
    t.printLine("YOUR SCORE IS: " + runningNumber(out.score));

    for (int n = 0; n < 4; ++n) pause(g, LONG_PAUSE);
}
