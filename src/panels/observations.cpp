#include "panels/observations.h"

#include <cmath>

#include "screen/pause.h"
#include "pc/number_format.h"
#include "state/convert.h"
#include "state/game.h"

void showObservations(Game& g) {
    const Boat& player = g.yacht(1);
    TextScreen& t = g.pc.text;
    t.clear();
    t.locate(2, 1);
    t.printLine("    *** OBSERVATIONS ***");
    t.newLine();

    if (player.sailPower > 0) {
        t.printLine("    SAIL POWER LEVEL :" + runningNumber(player.sailPower));
        t.newLine();
    }
    if (player.airFactor == AIR_BAD) {
        t.printLine("!!! IN BAD AIR !!!");
        t.newLine();
    }
    if (player.airFactor == AIR_AVOIDING) {
        t.printLine("!!! SLOWING TO AVOID COLLISION");
        t.newLine();
    }

    // Each competitor's level is looked at on its own: a computer yacht's
    // level reaches 8, and a product of five of them would not fit 16 bits.
    int spinnakers = 0;
    for (int i = 2; i <= YACHTS; ++i)
        if (g.yacht(i).sailPower == 0) ++spinnakers;
    if (spinnakers == YACHTS - 1)
        t.printLine("    ALL COMPETITORS HAVE SPINNAKERS UP");
    else if (spinnakers > 0)
        t.printLine("    SOME COMPETITORS HAVE SPINNAKERS UP");

    if (player.heel > 0.5f && player.sailPower == 0) {
        t.printLine("!!!! BROACH !!!!");
        playSiren(g);
    }

    pause(g, LONG_PAUSE);
}

void playSiren(Game& g) {
    constexpr float SWEEP_START = 650;
    constexpr Ticks TONE_TICKS = 0.3f;
    // The pitch rises while v falls towards 0 and falls again after it.
    for (float v = SWEEP_START; v >= -SWEEP_START;) {
        g.pc.playTone(static_cast<Hertz>(roundToWhole(780.0f - std::fabs(v))), TONE_TICKS);
        v = v - 0.003076923f;
        v = v - 4.0f;
    }
    g.pc.waitForSpeaker();
}
