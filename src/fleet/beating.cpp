#include "fleet/beating.h"

#include "geometry/shore.h"
#include "geometry/bearings.h"
#include "state/game.h"

namespace {

constexpr float SHORE_MARGIN = 10;  // pixels
constexpr float AREA_MIN_X = 10, AREA_MAX_X = 310;
constexpr float AREA_MIN_Y = 10, AREA_MAX_Y = 189;
constexpr float FREE_TACK_DISTANCE = 12;  // pixels from the target
constexpr float MIN_TACK_INTERVAL = 0.2f;  // hours
constexpr float RANDOM_TACK_LEVEL = 0.92f;
constexpr float OFF_COURSE_BASE = 1.3f;

void tackYacht(Game& g, Boat& b) {
    b.tack = static_cast<int16_t>(-b.tack);
    b.lastTackTime = g.clock.clockHours;
}

// A yacht in an edge band heading out of the sailing area.
bool leavingTheArea(Game& g, const Boat& b) {
    if (b.y < AREA_MIN_Y) g.insideDirection = PI;
    if (b.y > AREA_MAX_Y) g.insideDirection = 0;
    if (b.x < AREA_MIN_X) g.insideDirection = HALF_PI;
    if (b.x > AREA_MAX_X) g.insideDirection = THREE_HALVES_PI;
    const bool outward = angleBetween(g.insideDirection, b.heading) > HALF_PI;
    return outward && (b.x < AREA_MIN_X || b.x > AREA_MAX_X || b.y < AREA_MIN_Y || b.y > AREA_MAX_Y);
}

}  // namespace

bool goesAboutAtTheEdge(Game& g, int i) {
    const Boat& b = g.yacht(i);
    return goesAboutAtTheEdge(g, i, shoreDistanceAt(g.shore, b.x, b.y));
}

bool goesAboutAtTheEdge(Game& g, int i, float shoreDistance) {
    Boat& b = g.yacht(i);
    // A beating yacht that is heading for the coast inside the margin goes about.
    if (shoreDistance < SHORE_MARGIN &&
        angleBetween(g.wind.onshoreDirection, b.heading) > HALF_PI) {
        tackYacht(g, b);
        return true;
    }
    if (leavingTheArea(g, b)) {
        tackYacht(g, b);
        return true;
    }
    return false;
}

void beatingTactics(Game& g, int i, float bearing) {
    Boat& b = g.yacht(i);
    const float distance = g.work.distanceToTarget;
    if (g.clock.clockHours - b.lastTackTime < MIN_TACK_INTERVAL && distance > FREE_TACK_DISTANCE) return;
    if (g.pc.random.draw() > RANDOM_TACK_LEVEL && distance > FREE_TACK_DISTANCE) {
        tackYacht(g, b);
        return;
    }
    // The off-course limit is judged on the player's pointing angle, a fresh draw each turn.
    const float offCourse = angleBetween(b.heading, bearing);
    if ((g.pc.random.draw() + OFF_COURSE_BASE) * g.yacht(1).pointingAngle >= offCourse) return;
    tackYacht(g, b);
}

void closeHauled(Game& g, Boat& b) {
    b.heading = b.pointingAngle + g.wind.trueWindDirection;
    if (b.heading > TWO_PI) b.heading = b.heading - TWO_PI;
    if (b.tack > 0) b.heading = g.wind.trueWindDirection - b.pointingAngle;
    if (b.heading < 0) b.heading = b.heading + TWO_PI;
}
