#pragma once

#include "state/game.h"

// A race in the open: the coast along the north edge, straight, 5 pixels of
// land; the wind from the north; every yacht well inside the area.
inline Game openWater() {
    Game g;
    g.shore.shoreSide = 1;
    g.shore.shoreAmplitude = 0;
    g.shore.shoreWavelength = 400;
    g.wind.trueWindDirection = 0;
    g.wind.onshoreDirection = PI;
    g.clock.clockHours = 10.5f;
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        b.x = 50.0f * static_cast<float>(i);
        b.y = 100;
        b.tack = 1;
        b.pointingAngle = 45.0f / DEG_PER_RAD;
        b.lastTackTime = 10;
        b.airFactor = 1;
    }
    return g;
}
