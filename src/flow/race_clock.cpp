#include "flow/race_clock.h"

#include "state/game.h"

void advanceRaceClock(Game& g) {
    g.clock.clockHours = g.clock.clockHours + g.clock.timeStep;
    g.clock.stepCount = g.clock.stepCount + 1;
}

void updateTimeStep(Game& g) {
    // The stronger the wind, the shorter the step: from 16 knots on it is 0.06 hour.
    g.clock.timeStep = 0.1f - g.wind.trueWindSpeed / 400.0f;
    if (g.clock.timeStep < 0.06f) g.clock.timeStep = 0.06f;
}
