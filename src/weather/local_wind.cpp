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

float localWindSpeedAt(Game& g, int i) {
    const WindState& w = g.wind;
    const Boat& b = g.yacht(i);
    const float a = angleBetween(w.onshoreDirection, w.trueWindDirection);
    float s = shoreDistanceAt(g.shore, b.x, b.y);
    float wind;
    if (g.windProfile == 0) {
        wind = (portableCos(TWO_PI * s / PROFILE_PERIOD) * a / TWO_PI + 1.0f) * w.trueWindSpeed;
    } else {
        // The growing wind dies away to nothing at the water edge; a yacht that
        // has been sailed onto the coast keeps the breeze of a pixel offshore.
        if (s <= 0) s = NEAREST_WIND_DISTANCE;
        const float c = portableCos(a);
        const float exponent = c * c * PROFILE_EXPONENT;
        wind = std::pow(s / PROFILE_FULL_WIND, exponent) * w.trueWindSpeed;
    }
    const float gustPhase = static_cast<float>(w.shiftCycles) *
                            (g.clock.clockHours - static_cast<float>(g.clock.startHour)) * HALF_PI;
    float gustDivisor = 1;
    if (g.weather.skyCover > 2 || a < HALF_PI) gustDivisor = 2;
    g.work.localWindSpeed = (portableSin(gustPhase) * GUST / gustDivisor + 1.0f) * wind;
    return g.work.localWindSpeed;
}
