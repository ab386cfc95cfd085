#include "weather/wind.h"

#include <array>
#include <cmath>

#include "geometry/bearings.h"
#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr float LEAST_WIND = 4;          // knots: the true wind never drops below it
constexpr float VEER_PER_HOUR = 0.14f;   // radians per step of veerRate
constexpr float SEA_BREEZE_VEER = 0.1f;  // radians per hour
constexpr float SEA_BREEZE_FROM = 10;    // hours: the sea breeze blows from 10:00
constexpr float SEA_BREEZE_UNTIL = 18;   // to 18:00

struct DriftRates {
    int16_t veerRate;
    int16_t speedTrend;
};

// How the gradient wind turns and freshens through the day, by the octant it
// blows from at 10:00: low pressure first, high pressure second.
constexpr std::array<std::array<DriftRates, 2>, 8> DRIFT_RATES{{
    {{{0, 0}, {0, -1}}},   // N
    {{{-2, 0}, {1, -1}}},  // NE
    {{{-2, 0}, {1, 0}}},   // E
    {{{-2, 1}, {1, 0}}},   // SE
    {{{0, 1}, {0, 0}}},    // S
    {{{2, 1}, {-1, 0}}},   // SW
    {{{2, 0}, {-1, 0}}},   // W
    {{{2, 0}, {-1, -1}}},  // NW
}};

void setDriftRates(Game& g) {
    const int octant = g.weather.windOctant, system = g.weather.pressureSystem;
    if (octant < 1 || octant > 8 || system < 1 || system > 2) {
        g.wind.veerRate = 0;
        g.wind.speedTrend = 0;
        return;
    }
    const DriftRates& rates = DRIFT_RATES[static_cast<size_t>(octant - 1)][static_cast<size_t>(system - 1)];
    g.wind.veerRate = rates.veerRate;
    g.wind.speedTrend = rates.speedTrend;
}

}  // namespace

void chooseShiftParameters(Game& g) {
    g.wind.shiftCycles = floorToWhole((g.pc.random.draw() + 1.0f) * HALF_PI);
    g.wind.shiftDivisor = 2;
}

void updateSeaBreeze(Game& g, float t) {
    WindState& w = g.wind;
    const WeatherSituation& s = g.weather;
    // Outside its hours, or over water warmer than the air, there is no sea
    // breeze; its direction and components keep their last values.
    if (s.waterTemperature > s.airTemperature || t < SEA_BREEZE_FROM || t > SEA_BREEZE_UNTIL) {
        w.seaBreezeSpeed = 0;
        return;
    }
    const float elapsed = t - static_cast<float>(g.clock.startHour);
    w.seaBreezeSpeed = portableSin(elapsed * PI * 0.125f) * static_cast<float>(s.airTemperature - s.waterTemperature) /
                       static_cast<float>(s.skyCover * s.humidityLevel) * 1.1f;
    w.onshoreDirection = static_cast<float>(g.shore.shoreSide + 1) * PI * 0.5f;
    if (w.onshoreDirection > TWO_PI) w.onshoreDirection = PI * 0.5f;
    w.seaBreezeDirection = w.onshoreDirection + elapsed * SEA_BREEZE_VEER;
    const SinCos direction = portableSinCos(w.seaBreezeDirection);
    w.seaBreezeNorth = direction.cos * w.seaBreezeSpeed;
    w.seaBreezeEast = direction.sin * w.seaBreezeSpeed;
}

void updateWind(Game& g, float t) {
    WindState& w = g.wind;
    const float d = t - static_cast<float>(g.clock.startHour);
    setDriftRates(g);
    w.gradientDirection = static_cast<float>(g.weather.windOctant - 1) * PI * 0.25f +
                          static_cast<float>(w.veerRate) * d * VEER_PER_HOUR;
    updateSeaBreeze(g, t);
    const float gradientSpeed = static_cast<float>(w.speedTrend) * d + g.weather.baseWindSpeed;
    const SinCos gradient = portableSinCos(w.gradientDirection);
    w.windNorth = gradientSpeed * gradient.cos + w.seaBreezeNorth;
    w.windEast = gradientSpeed * gradient.sin + w.seaBreezeEast;
    w.trueWindDirection = compassBearing(g, w.windEast, w.windNorth);
    w.trueWindSpeed = std::sqrt(w.windNorth * w.windNorth + w.windEast * w.windEast);
    if (w.trueWindSpeed < LEAST_WIND) w.trueWindSpeed = LEAST_WIND;
    // Once the wind has come round within a right angle of the onshore
    // direction, its shifts stay small for the rest of the day.
    if (angleBetween(w.onshoreDirection, w.trueWindDirection) < HALF_PI) w.shiftDivisor = 5;
    applyWindShift(g, t);
    w.windNorthOut = w.windNorth;
    w.windEastOut = w.windEast;
}

void applyWindShift(Game& g, float t) {
    WindState& w = g.wind;
    const float d = t - static_cast<float>(g.clock.startHour);
    w.trueWindDirection = w.trueWindDirection +
                          portableSin(static_cast<float>(w.shiftCycles) * d * PI) / static_cast<float>(w.shiftDivisor);
    if (w.trueWindDirection < 0) w.trueWindDirection = w.trueWindDirection + TWO_PI;
    if (w.trueWindDirection > TWO_PI) w.trueWindDirection = w.trueWindDirection - TWO_PI;
    const SinCos direction = portableSinCos(w.trueWindDirection);
    w.windNorth = direction.cos * w.trueWindSpeed;
    w.windEast = direction.sin * w.trueWindSpeed;
}
