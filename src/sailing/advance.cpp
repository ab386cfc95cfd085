/*
 * Moves one yacht by a time step from its speed, heading and the current.
 */
#include "sailing/advance.h"

#include "geometry/distance.h"
#include "state/game.h"
#include "state/portable_math.h"

void advanceBoat(Game& g, int i) {
    Boat& b = g.yacht(i);
    const TurnWork& w = g.work;
    measureDistanceToTarget(g, i);
    // evaluatePerformance must run first; its floor of 0.01 keeps boatSpeed from being zero here.
    b.timeToMark = w.distanceToTarget / (PIXELS_PER_MILE * w.boatSpeed);
    const float vx = PIXELS_PER_MILE * w.currentEast + PIXELS_PER_MILE * portableSin(b.heading) * w.boatSpeed;
    const float vy = PIXELS_PER_MILE * portableCos(b.heading) * w.boatSpeed + PIXELS_PER_MILE * w.currentNorth;
    b.x = b.x + vx * g.clock.timeStep;
    // Chart y grows southward, so northward speed is subtracted.
    b.y = b.y - vy * g.clock.timeStep;
}
