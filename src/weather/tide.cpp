#include "weather/tide.h"

#include <cmath>

#include "pc/number_format.h"
#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr float NEAR_SHORE_BAND = 30;  // pixels: inside it the stream turns half an hour later
constexpr float OPEN_WATER = 300;      // pixels out at which the stream runs at full strength
constexpr float LAG = 3;               // hours from low water to the strongest flow
constexpr float NEAR_SHORE_LAG = 3.5f;
constexpr float DISTANCE_EXPONENT = 0.333f;

// The strength of the stream through the tidal cycle, 1 at its strongest.
float tidalPhaseFactor(const Game& g, float t, float lag) {
    return portableCos((t - static_cast<float>(g.tide.lowTideHour) - lag) / 6.0f * PI);
}

void printHourLine(Game& g, const char* label, int16_t hour) {
    g.pc.text.printLine(std::string(label) + runningNumber(hour) + ":00");
}

}  // namespace

void runTideInformation(Game& g) {
    TideInfo& tide = g.tide;
    tide.currentAxis = HALF_PI * static_cast<float>(g.shore.shoreSide);
    tide.maxTidalCurrent = static_cast<float>(floorToWhole(20.0f * g.pc.random.draw())) / 10.0f + 0.1f;
    tide.highTideHour = roundToWhole(g.pc.random.draw() * 12.0f + 7.0f);
    tide.lowTideHour = static_cast<int16_t>(tide.highTideHour - 6);
    if (tide.lowTideHour < 6) tide.lowTideHour = static_cast<int16_t>(tide.lowTideHour + 12);

    TextScreen& text = g.pc.text;
    text.newLine();
    text.printLine("*** TIDE INFORMATION ***");
    text.newLine();
    printHourLine(g, "HIGH TIDE AT ", tide.highTideHour);
    printHourLine(g, "LOW TIDE AT ", tide.lowTideHour);
    text.newLine();
    text.print("MAX TIDAL CURRENT IS        KNOTS");
    text.locate(7, 22);
    text.print(fieldNumber(tide.maxTidalCurrent));
    text.newLine();
    text.newLine();
    printHourLine(g, "RACE STARTS AT ", g.clock.startHour);
    g.pc.waitKey();
}

TideAt tideAt(const Game& g, float t) {
    const SinCos axis = portableSinCos(g.tide.currentAxis);
    return {tidalPhaseFactor(g, t, NEAR_SHORE_LAG), tidalPhaseFactor(g, t, LAG), axis.sin, axis.cos};
}

void tidalCurrentAt(Game& g, float s, float t) { tidalCurrentAt(g, s, tideAt(g, t)); }

void tidalCurrentAt(Game& g, float s, const TideAt& tide) {
    const float phaseFactor = s < NEAR_SHORE_BAND ? tide.nearShoreFactor : tide.openWaterFactor;
    // Ashore the stream is what it is on the water edge: nothing.
    const float distance = s > 0 ? s : 0.0f;
    const float c = phaseFactor * std::pow(distance / OPEN_WATER, DISTANCE_EXPONENT) * g.tide.maxTidalCurrent;
    g.work.tidalCurrent = c;
    g.work.currentEast = -c * tide.axisEast;
    g.work.currentNorth = -c * tide.axisNorth;
}

float referenceCurrent(Game& g, float t) {
    g.work.tidalCurrent = tidalPhaseFactor(g, t, LAG) * g.tide.maxTidalCurrent;
    return g.work.tidalCurrent;
}
