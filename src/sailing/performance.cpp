#include "sailing/performance.h"

#include <cmath>
#include <cstdint>

#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr float PRESSURE_COEFFICIENT = 0.0033f;
constexpr float HEEL_DIVISOR = 1800;
constexpr float BROACH_HEEL = 0.5f;  // radians: above this drag grows further, and a spinnaker broaches
constexpr float TRIM_LIMIT = 0.35f;

// The heel band the computer yachts trim for.
constexpr float BAND_LOW = 0.26f;
constexpr float TOO_LITTLE_HEEL = 0.27f;

// What the wind makes of one sail power: the force on the sails and the heel.
struct SailLoad {
    float force;
    float heel;
};

SailLoad loadOf(int16_t sailPower, float pressure, float trueWindAngle, int16_t airFactor) {
    float factor = 1000.0f - static_cast<float>(sailPower * 100) * 1.1f;
    if (sailPower == 0) factor = 1600;
    const float force = factor / static_cast<float>(airFactor) * pressure;
    return {force, portableCos(trueWindAngle / 2.0f) * force / HEEL_DIVISOR};
}

// Levels as bits of a set; none beyond the 32nd is ever reached.
uint32_t levelBit(int16_t level) { return level >= 0 && level < 32 ? 1u << level : 0u; }

// A computer yacht trims until its heel is in band, with the stops that keep
// it off the spinnaker with the wind forward of the beam. It never shakes out
// into a level it has just found heeling to 0.5 or more, so that in a gale it
// settles on the deeper reef instead of going back and forth between two.
void trimSails(Boat& b, SailLoad& load, float pressure, float trueWindAngle) {
    int16_t s = b.sailPower;
    int16_t sailed = s;  // the level the heel was worked out for
    uint32_t overPressed = 0;
    for (;;) {
        if (trueWindAngle < HALF_PI && s == 0) {
            s = 1;
            b.sailPower = s;
        }
        const float heel = load.heel;
        if (heel > BAND_LOW && heel < BROACH_HEEL) return;
        if (trueWindAngle <= HALF_PI && s == 1 && heel < TOO_LITTLE_HEEL) return;
        if (s == 0 && heel < TOO_LITTLE_HEEL) return;
        if (b.airFactor == AIR_BAD && heel < BAND_LOW) return;
        if (heel < TOO_LITTLE_HEEL) {
            if (overPressed & levelBit(static_cast<int16_t>(s - 1))) return;
            s = static_cast<int16_t>(s - 1);
        }
        if (heel >= BROACH_HEEL) {
            overPressed |= levelBit(sailed);
            s = static_cast<int16_t>(s + 1);
        }
        b.sailPower = s;
        load = loadOf(s, pressure, trueWindAngle, b.airFactor);
        b.heel = load.heel;
        sailed = s;
    }
}

}  // namespace

float estimatedSpeed(float w) {
    float e = 0.14f * w - 11.2f / w + 5.2f;
    if (w < 6) e = 0.5f * w;
    if (w < 4) e = 0.803f * w;
    return e;
}

void evaluatePerformance(Game& g, int i) {
    Boat& b = g.yacht(i);
    TurnWork& w = g.work;
    const float wind = w.localWindSpeed;

    float a = std::fabs(b.heading - g.wind.trueWindDirection);
    if (a > PI) a = TWO_PI - a;

    const float e = estimatedSpeed(wind);
    const SinCos angle = portableSinCos(a);
    const float along = wind * angle.cos + e;
    const float across = wind * angle.sin;
    const float pressure = PRESSURE_COEFFICIENT * (along * along + across * across);

    if (i == 1) {
        w.apparentWindSpeedShown = roundToWhole(std::sqrt(pressure / PRESSURE_COEFFICIENT) + 1.0f);
        w.playerTrueWindAngle = roundToWhole(a * DEG_PER_RAD);
        if (along == 0) {
            w.apparentWindAngleShown = 90;
        } else {
            w.apparentWindAngleShown = roundToWhole(DEG_PER_RAD * portableAtan(across / along));
            if (w.apparentWindAngleShown < 0) w.apparentWindAngleShown = static_cast<int16_t>(w.apparentWindAngleShown + 180);
        }
    }

    SailLoad load = loadOf(b.sailPower, pressure, a, b.airFactor);
    b.heel = load.heel;
    if (i >= 2) trimSails(b, load, pressure, a);
    const int16_t s = b.sailPower;

    float trim = 0;
    if (s == 1) trim = (wind > 5 ? 1.604f : 1.485f) * a - 0.35f * 3.0f;
    if (s == 2) trim = 1.784f * a - 0.35f * 3.0f;
    if (s > 2) trim = 2.004f * a - 0.35f * 3.0f;
    if (trim > TRIM_LIMIT) trim = TRIM_LIMIT;

    float drive = a / 2.0f + trim;
    if (drive < 0.001f) drive = 0.001f;

    float drag = (b.heel * b.heel * 3.65f + 1.0f) * 1.795f;
    if (b.heel > BROACH_HEEL) drag = (b.heel - BROACH_HEEL + 1.0f) * drag;

    const float skill = 1.1f - static_cast<float>(b.difficulty) / 100.0f;
    float speed = std::pow(portableSin(drive) * load.force / drag, 0.333f) * 1.1f * skill;

    if (b.lastTackTime == g.clock.clockHours) speed = speed / 1.1f;
    if (i == 1 && w.playerTrueWindAngle < 90 && s == 0) speed = speed / (PI / 2.0f);
    if (s == 0 && b.heel > BROACH_HEEL) speed = 1;

    if (i == 1) {
        w.playerSpeed = speed;
    } else if (s == 1) {
        b.pointingAngle = wind < 5 ? 0.803f : 0.768f;
    } else if (s == 2) {
        b.pointingAngle = 0.733f;
    } else if (s > 2) {
        b.pointingAngle = 0.698f;
    }

    if (speed < 0.01f) speed = 0.01f;
    w.boatSpeed = speed;
}
