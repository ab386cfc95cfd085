/*
 * Moves a yacht by one time step under its own speed and the current, after reckoning its time to
 * the mark from where it stood.
 */
#include "sailing/advance.h"

#include "geometry/distance.h"
#include "state/game.h"
#include "state/portable_math.h"

void advanceBoat(Game& g, int i) {
    Boat& b = g.yacht(i);
    const TurnWork& w = g.work;
    measureDistanceToTarget(g, i);
    b.timeToMark = w.distanceToTarget / (PIXELS_PER_MILE * w.boatSpeed);
    const SinCos heading = portableSinCos(b.heading);
    const float vx = PIXELS_PER_MILE * w.currentEast + PIXELS_PER_MILE * heading.sin * w.boatSpeed;
    const float vy = PIXELS_PER_MILE * heading.cos * w.boatSpeed + PIXELS_PER_MILE * w.currentNorth;
    b.x = b.x + vx * g.clock.timeStep;
    // Subtracted because vy is positive to the north, while chart y grows downwards.
    b.y = b.y - vy * g.clock.timeStep;
}
