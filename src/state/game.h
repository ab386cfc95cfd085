#pragma once

// The whole state of one game: plain records, one instance each, reached by
// every operation. Real quantities are float and whole numbers int16_t, as
// the game has always computed them.

#include <array>
#include <cstdint>

#include "pc/machine.h"
#include "state/constants.h"

class RaceObserver;

struct Boat {
    float x = 0, y = 0;            // chart pixels
    float prevX = 0, prevY = 0;    // position at the start of this step
    float prev2X = 0, prev2Y = 0;  // position at the start of the previous step
    float heading = 0;             // compass radians
    float pointingAngle = 0;       // radians off the wind when close-hauled
    int16_t tack = 0;              // +1 starboard, -1 port
    float lastTackTime = 0;        // race clock at the last tack
    int16_t sailPower = 0;         // 0 spinnaker, 1 full sails ... 7 fourth reef (computer yachts reach 8)
    int16_t difficulty = 0;
    int16_t airFactor = 0;         // AIR_CLEAR, AIR_AVOIDING, AIR_BAD or FINISHED
    int16_t leg = 0;               // LEG_WINDWARD, LEG_WING, LEG_FINISH
    float targetX = 0, targetY = 0;
    float headingOffset = 0;       // radians added to the bearing when laying the target
    float timeToMark = 0;          // hours
    float heel = 0;                // radians
    int16_t rankingSeconds = 0;
};

struct Course {
    // Mark k (1 to 4) is markX[k - 1], markY[k - 1].
    std::array<int16_t, 4> markX{}, markY{};
    float startBuoyX = 0, startBuoyY = 0;
    float windwardMarkX = 0, windwardMarkY = 0;
    float wingMarkX = 0, wingMarkY = 0;
    float committeeBoatX = 0, committeeBoatY = 0;
    // Working values of the layout, kept between its two halves.
    float upwindRefX = 0, upwindRefY = 0;
    std::array<float, 4> markDistanceSq{};
};

struct Shore {
    int16_t shoreSide = 0;  // SHORE_NORTH or SHORE_SOUTH: the edge the coast lies along
    float shoreAmplitude = 0;
    float shoreWavelength = 0;
    float shorePhase = 0;
};

struct RaceClock {
    float clockHours = 0;
    int16_t startHour = START_HOUR;
    float timeStep = 0;
    float stepCount = 0;
};

struct RaceOutcome {
    int16_t finisher = 0;
    int16_t boatsBeaten = 0;
    int16_t score = 0;
};

struct DisplayState {
    Graphics::Snapshot chartImage;  // the chart as last saved, shown again after a text screen
};

struct WeatherSituation {
    int16_t windOctant = 0;      // 1 N, 2 NE ... 8 NW
    int16_t pressureSystem = 0;  // 1 low, 2 high
    float baseWindSpeed = 0;     // knots
    int16_t airTemperature = 0;
    int16_t waterTemperature = 0;
    int16_t skyCover = 0;        // 1 sunshine, 2 partly cloudy, 3 cloudy, 4 rain
    int16_t humidityLevel = 0;   // 1 low, 2 moderate, 3 high
    // Shown on the forecast screen only.
    int16_t forecastWindLow = 0;
    int16_t forecastWindHigh = 0;
    int16_t pressureOctant = 0;
};

struct WindState {
    float trueWindDirection = 0;
    float trueWindSpeed = 0;
    float windNorthOut = 0, windEastOut = 0;
    float onshoreDirection = 0;
    float seaBreezeSpeed = 0;
    int16_t shiftCycles = 0;
    int16_t shiftDivisor = 0;
    int16_t veerRate = 0;
    int16_t speedTrend = 0;
    float gradientDirection = 0;
    float seaBreezeDirection = 0;
    float seaBreezeNorth = 0, seaBreezeEast = 0;
    float windNorth = 0, windEast = 0;
};

struct TideInfo {
    int16_t highTideHour = 0;
    int16_t lowTideHour = 0;
    float maxTidalCurrent = 0;
    float currentAxis = 0;
};

enum class HelmDialog { none, tack, reaching };

// Working values of one yacht's turn: produced and read inside the turn, kept
// in between.
struct TurnWork {
    float localWindSpeed = 0;
    float distanceToTarget = 0;
    bool reached = false;           // the target was reached at the start of this turn
    float bearing = 0;              // to the aim point, compass radians
    int16_t markBearingDegrees = 0; // the player's
    float angleOffWind = 0;
    bool laid = false;              // the yacht lays its aim point this turn
    HelmDialog dialog = HelmDialog::none;
    float currentEast = 0, currentNorth = 0;
    float tidalCurrent = 0;
    float boatSpeed = 0;
    // The player's instrument values from the last evaluation of yacht 1.
    int16_t playerTrueWindAngle = 0;
    int16_t apparentWindSpeedShown = 0;
    int16_t apparentWindAngleShown = 0;
    float playerSpeed = 0;
};

struct Game {
    std::array<Boat, YACHTS> boats{};
    Course course;
    Shore shore;
    RaceClock clock;
    RaceOutcome outcome;
    DisplayState display;
    WeatherSituation weather;
    WindState wind;
    TideInfo tide;
    TurnWork work;
    int16_t windProfile = 0;     // 0 or 1: how the wind changes with the distance from the shore
    float lastBearing = 0;       // compassBearing's result, returned again for a zero vector
    float insideDirection = 0;   // back into the sailing area from the edge band

    RaceObserver* observer = nullptr;  // sees the race where the trace records it; none: no one watches

    Machine pc;  // the emulated PC every screen, key, tone and pause goes through

    // Yachts are numbered 1 to 6, yacht 1 the player's.
    Boat& yacht(int i) { return boats[static_cast<size_t>(i - 1)]; }
    const Boat& yacht(int i) const { return boats[static_cast<size_t>(i - 1)]; }
};
