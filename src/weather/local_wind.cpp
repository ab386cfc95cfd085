#include "weather/local_wind.h"

#include <cmath>

#include "geometry/shore.h"
#include "geometry/bearings.h"
#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr float PROFILE_PERIOD = 800;       // pixels: the offshore wind's swing with the distance from the shore
constexpr float PROFILE_FULL_WIND = 250;    // pixels out at which the growing wind is the true wind
constexpr float PROFILE_EXPONENT = 0.14f;
constexpr float NEAREST_WIND_DISTANCE = 1;  // pixels: on the water edge or ashore the wind is the one just off it
constexpr float GUST = 0.26f;               // the gust cycle's swing, a fraction of the wind

}  // namespace

void chooseWindProfile(Game& g) { g.windProfile = floorToWhole(g.pc.random.draw() + 0.5f); }

LocalWindOfStep localWindOfStep(const Game& g) {
    const WindState& w = g.wind;
    LocalWindOfStep step;
    step.angle = angleBetween(w.onshoreDirection, w.trueWindDirection);
    if (g.windProfile != 0) step.angleCosine = portableCos(step.angle);
    const float gustPhase = static_cast<float>(w.shiftCycles) *
                            (g.clock.clockHours - static_cast<float>(g.clock.startHour)) * HALF_PI;
    float gustDivisor = 1;
    if (g.weather.skyCover > 2 || step.angle < HALF_PI) gustDivisor = 2;
    step.gust = portableSin(gustPhase) * GUST / gustDivisor + 1.0f;
    return step;
}

float localWindSpeedAt(Game& g, int i) {
    const Boat& b = g.yacht(i);
    return localWindSpeedAt(g, shoreDistanceAt(g.shore, b.x, b.y), localWindOfStep(g));
}

float localWindSpeedAt(Game& g, float shoreDistance, const LocalWindOfStep& step) {
    const WindState& w = g.wind;
    const float a = step.angle;
    float s = shoreDistance;
    float wind;
    if (g.windProfile == 0) {
        wind = (portableCos(TWO_PI * s / PROFILE_PERIOD) * a / TWO_PI + 1.0f) * w.trueWindSpeed;
    } else {
        // The growing wind dies away to nothing at the water edge; a yacht that
        // has been sailed onto the coast keeps the breeze of a pixel offshore.
        if (s <= 0) s = NEAREST_WIND_DISTANCE;
        const float c = step.angleCosine;
        const float exponent = c * c * PROFILE_EXPONENT;
        wind = std::pow(s / PROFILE_FULL_WIND, exponent) * w.trueWindSpeed;
    }
    g.work.localWindSpeed = step.gust * wind;
    return g.work.localWindSpeed;
}
