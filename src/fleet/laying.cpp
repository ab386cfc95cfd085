#include "fleet/laying.h"

#include <cmath>

#include "geometry/bearings.h"
#include "state/game.h"

void layTarget(Game& g, int i, float bearing) {
    Boat& b = g.yacht(i);
    const float wind = g.wind.trueWindDirection;
    g.work.angleOffWind = angleBetween(wind, bearing);
    if (!(b.pointingAngle < g.work.angleOffWind)) return;

    float h = b.headingOffset + bearing;
    if (h < 0) h = h + TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    if (h > TWO_PI) h = h - TWO_PI;
    // Only a player's offset of more than a full turn is still out of range here.
    if (h < 0 || h > TWO_PI) {
        h = std::fmod(h, TWO_PI);
        if (h < 0) h = h + TWO_PI;
        if (h >= TWO_PI) h = h - TWO_PI;
    }
    b.heading = h;

    // The tack follows from the side the wind comes over: port when the
    // heading lies clockwise of the wind.
    const float delta = b.heading - wind;
    b.tack = ((delta > 0 && delta < PI) || delta < -PI) ? -1 : 1;
}
