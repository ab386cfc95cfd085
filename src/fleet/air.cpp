#include "fleet/air.h"

#include "geometry/bearings.h"
#include "state/game.h"

namespace {

constexpr float INTERACTION_RADIUS_SQ = 100;  // squared pixels
constexpr float COLLISION_RADIUS_SQ = 3;      // squared pixels
constexpr float SHADOW_HALF_ANGLE = 0.5f;     // radians
constexpr float BEATING_LIMIT = 1;            // radians off the wind

}  // namespace

void checkAirAndCollisions(Game& g) {
    const float wind = g.wind.trueWindDirection;
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& sufferer = g.yacht(i);
        for (int j = 1; j <= YACHTS; ++j) {
            if (j == i) continue;
            const Boat& other = g.yacht(j);
            const float east = other.x - sufferer.x;
            const float north = sufferer.y - other.y;
            const float d2 = east * east + north * north;
            if (d2 > INTERACTION_RADIUS_SQ) continue;
            const float towardsOther = compassBearing(g, east, north);

            // The other yacht close and nearly dead to windward takes the wind.
            if (angleBetween(wind, towardsOther) < SHADOW_HALF_ANGLE) sufferer.airFactor = AIR_BAD;
            // Port gives way to starboard.
            if (d2 < COLLISION_RADIUS_SQ && sufferer.tack == -1 && other.tack == 1) {
                sufferer.airFactor = AIR_AVOIDING;
                continue;
            }
            // A beating yacht sails in the dirty air of a yacht close ahead.
            if (angleBetween(sufferer.heading, wind) > BEATING_LIMIT) continue;
            if (angleBetween(sufferer.heading, towardsOther) < SHADOW_HALF_ANGLE) sufferer.airFactor = AIR_BAD;
        }
    }
}
