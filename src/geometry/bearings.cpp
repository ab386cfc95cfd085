#include "geometry/bearings.h"

#include <cmath>

#include "state/game.h"
#include "state/portable_math.h"

float compassBearing(Game& g, float east, float north) {
    // The quadrants are tried in turn; a zero vector matches none of them and
    // leaves the bearing of the previous call, whoever made it.
    if (east >= 0 && north > 0) {
        g.lastBearing = portableAtan(east / north);
    } else if (north == 0 && east > 0) {
        g.lastBearing = HALF_PI;
    } else if (north < 0 && east >= 0) {
        g.lastBearing = PI - portableAtan(std::fabs(east / north));
    } else if (north <= 0 && east < 0) {
        g.lastBearing = THREE_HALVES_PI - portableAtan(std::fabs(north / east));
    } else if (north > 0 && east < 0) {
        g.lastBearing = TWO_PI - portableAtan(std::fabs(east / north));
    }
    return g.lastBearing;
}

float angleBetween(float a, float b) {
    float angle = std::fabs(a - b);
    if (angle > PI) angle = TWO_PI - angle;
    return angle;
}
