/*
 * Draws the day's weather at random and shows it as the forecast screen. runWeatherForecast fills
 * g.weather with the wind octant, pressure system and morning wind speed, from which the helpers
 * derive temperature, sky, humidity and the pressure centre's octant. Only then, with the water
 * temperature drawn too, can updateSeaBreeze work out the two o'clock breeze that afternoonRemark
 * weighs against the morning wind. The values stay in g.weather, where the wind code reads them.
 */
#include "weather/forecast.h"

#include <array>
#include <cmath>
#include <string>

#include "pc/number_format.h"
#include "state/convert.h"
#include "state/game.h"
#include "weather/wind.h"

namespace {

constexpr float AFTERNOON = 14.0f;        // hours: the sea breeze is strongest then
constexpr float ALONG_THE_SEA = 1.4f;     // radians off the onshore direction within which the wind blows off the sea
constexpr float NOTICEABLE_BREEZE = 5.0f; // knots

// The direction words of an octant, each with its trailing blank.
const std::array<const char*, 8> OCTANT_WORDS = {
    "NORTH ", "NORTH EAST ", "EAST ", "SOUTH EAST ", "SOUTH ", "SOUTH WEST ", "WEST ", "NORTH WEST ",
};
const std::array<const char*, 4> SKY_WORDS = {"SUNSHINE", "PARTLY CLOUDY", "CLOUDY", "RAIN"};
const std::array<const char*, 3> HUMIDITY_WORDS = {"LOW HUMIDITY", "MODERATE HUMIDITY", "HIGH HUMIDITY"};

std::string octantWords(int16_t octant) { return OCTANT_WORDS[static_cast<size_t>(octant - 1)]; }

// Octants run clockwise from 1, north. The northerly ones, 8, 1 and 2, are cool and dry, 3 and 7
// lie between, and 4 to 6 keep the warm, humid defaults.
void setTemperatureAndSky(WeatherSituation& w) {
    w.humidityLevel = 3;
    w.airTemperature = 85;
    w.skyCover = 1;
    if (w.windOctant > 7 || w.windOctant < 3) {
        w.humidityLevel = 1;
        w.airTemperature = 65;
    }
    if (w.windOctant == 3 || w.windOctant == 7) {
        w.humidityLevel = 2;
        w.airTemperature = 75;
    }
    if (w.windOctant == 2 || w.windOctant == 3) w.skyCover = 3;
    if (w.windOctant == 4 || w.windOctant == 5) w.skyCover = 2;
    // Must follow the octant rules: low pressure adds one step of cloud, so only octants 2 and 3
    // reach 4, rain, which then forces high humidity. Octant 2 goes from humidity 1 to 3.
    if (w.pressureSystem == 1) w.skyCover = static_cast<int16_t>(w.skyCover + 1);
    if (w.skyCover == 4) w.humidityLevel = 3;
}

// A low lies to the right of the wind's octant, a high to the left.
int16_t pressureCentre(const WeatherSituation& w) {
    int octant = w.windOctant;
    // Two octants make a right angle, and the count wraps: 7 gives 9, then 1.
    if (w.pressureSystem == 1) {
        octant += 2;
        if (octant > 8) octant -= 8;
    } else {
        octant -= 2;
        if (octant < 1) octant += 8;
    }
    return static_cast<int16_t>(octant);
}

}  // namespace

std::string afternoonRemark(float offOnshore, float seaBreeze, float baseWindSpeed) {
    if (offOnshore >= ALONG_THE_SEA) {
        // Blowing off the land, the morning wind gives way only to a sea breeze stronger than itself.
        if (seaBreeze >= NOTICEABLE_BREEZE && baseWindSpeed <= seaBreeze) return "BECOMING ONSHORE IN THE AFTERNOON";
        return {};
    }
    // A wind already off the sea is strengthened by the breeze, so the two speeds need no
    // comparing; exactly 5 knots gives no remark here.
    if (seaBreeze > NOTICEABLE_BREEZE) return "INCREASING IN THE AFTERNOON";
    return {};
}

void runWeatherForecast(Game& g) {
    WeatherSituation& w = g.weather;
    TextScreen& text = g.pc.text;
    w.windOctant = floorToWhole(g.pc.random.draw() * 360.0f / 45.0f + 1.0f);
    text.clear();
    w.pressureSystem = floorToWhole(g.pc.random.draw() * 2.0f + 1.0f);
    w.baseWindSpeed = g.pc.random.draw() * 13.0f + 9.0f;
    // Scaled before the range is taken, so both agree: 15.5 knots becomes 10.85, forecast as 7 to
    // 12.
    if (w.pressureSystem == 2) w.baseWindSpeed = w.baseWindSpeed * 0.7f;
    w.forecastWindLow = floorToWhole(w.baseWindSpeed - 3.0f);
    w.forecastWindHigh = floorToWhole(w.baseWindSpeed + 2.0f);
    setTemperatureAndSky(w);
    w.pressureOctant = pressureCentre(w);

    text.newLine();
    text.printLine("*** WEATHER FORECAST ***");
    text.newLine();
    text.newLine();
    text.newLine();
    text.printLine(SKY_WORDS[static_cast<size_t>(w.skyCover - 1)]);
    text.newLine();
    text.printLine("HIGH TEMPERATURE OF " + runningNumber(w.airTemperature));
    text.newLine();
    text.printLine(HUMIDITY_WORDS[static_cast<size_t>(w.humidityLevel - 1)]);
    text.newLine();
    text.printLine(std::string(w.pressureSystem == 1 ? "LOW " : "HIGH") + " PRESSURE TO THE " + octantWords(w.pressureOctant));
    text.newLine();
    text.printLine("WIND FROM THE " + octantWords(w.windOctant));
    text.printLine("AT " + runningNumber(w.forecastWindLow) + " TO " + runningNumber(w.forecastWindHigh) + " KNOTS");

    w.waterTemperature = roundToWhole(g.pc.random.draw() * 10.0f + 55.0f);
    // The remark looks ahead to the sea breeze at two o'clock.
    g.clock.clockHours = AFTERNOON;
    updateSeaBreeze(g, g.clock.clockHours);
    float offOnshore = std::fabs(static_cast<float>(w.windOctant - 1) * PI * 0.25f - g.wind.onshoreDirection);
    // Folds the difference to the shorter way round: octant 8 (5.50) against an onshore direction
    // of 1.57 differs by 3.93, which becomes 2.36.
    if (offOnshore > PI) offOnshore = TWO_PI - offOnshore;
    const std::string remark = afternoonRemark(offOnshore, g.wind.seaBreezeSpeed, w.baseWindSpeed);
    if (!remark.empty()) text.printLine(remark);
    text.newLine();
    text.printLine("WATER TEMPERATURE IS " + runningNumber(w.waterTemperature));
    g.pc.waitKey();
    text.clear();
}
