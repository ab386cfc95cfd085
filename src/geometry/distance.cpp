/*
 * Leaves the straight-line distance in g.work, where the next call overwrites it.
 */
#include "geometry/distance.h"

#include <cmath>

#include "state/game.h"

void measureDistanceToTarget(Game& g, int i) {
    const Boat& b = g.yacht(i);
    const float dx = b.targetX - b.x, dy = b.targetY - b.y;
    g.work.distanceToTarget = std::sqrt(dx * dx + dy * dy);
}
