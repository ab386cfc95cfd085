#include "fleet/targets.h"

#include "state/game.h"

namespace {

constexpr Hertz COMPUTER_ROUNDING_TONE = 330;
constexpr Hertz PLAYER_ROUNDING_TONE = 988;
constexpr Ticks ROUNDING_TONE_TICKS = 10;

}  // namespace

void reachTarget(Game& g, int i) {
    Boat& b = g.yacht(i);
    const Course& c = g.course;
    switch (b.leg) {
    case LEG_WINDWARD:
        b.targetX = c.wingMarkX;
        b.targetY = c.wingMarkY;
        b.leg = LEG_WING;
        break;
    case LEG_WING:
        b.targetX = (c.startBuoyX + c.committeeBoatX) * 0.5f;
        b.targetY = (c.startBuoyY + c.committeeBoatY) * 0.5f;
        b.leg = LEG_FINISH;
        break;
    default:
        // Finished: the yacht sails on for the committee boat with a tenth of its sail force.
        g.outcome.finisher = static_cast<int16_t>(i);
        b.airFactor = FINISHED;
        b.targetX = c.committeeBoatX;
        b.targetY = c.committeeBoatY;
        break;
    }

    if (i == 1) {
        g.pc.playTone(PLAYER_ROUNDING_TONE, ROUNDING_TONE_TICKS);
    } else {
        // A fresh steering bias for the new leg, within 0.1 radian either side.
        g.pc.playTone(COMPUTER_ROUNDING_TONE, ROUNDING_TONE_TICKS);
        b.headingOffset = g.pc.random.draw() / 5.0f - 0.1f;
    }
}
