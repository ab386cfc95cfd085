#pragma once

// The games the tests start from, each set up field by field: the open water,
// a race under way, a game with the wind from an octant, a day of a given
// weather. A test changes what its case needs on top.

#include <cmath>
#include <cstdint>

#include "state/game.h"

// A race in the open: the coast along the north edge, straight, 5 pixels of
// land; the wind from the north; every yacht well inside the area.
inline Game openWater() {
    Game g;
    g.shore.shoreSide = 1;
    g.shore.shoreAmplitude = 0;
    g.shore.shoreWavelength = 400;
    g.wind.trueWindDirection = 0;
    g.wind.onshoreDirection = PI;
    g.clock.clockHours = 10.5f;
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        b.x = 50.0f * static_cast<float>(i);
        b.y = 100;
        b.tack = 1;
        b.pointingAngle = 45.0f / DEG_PER_RAD;
        b.lastTackTime = 10;
        b.airFactor = 1;
    }
    return g;
}

// The course laid for a wind from the north: the start line at the foot of
// the chart, the windward mark above the buoy, the wing mark to the west.
inline void layNorthWindCourse(Game& g) {
    Course& c = g.course;
    c.startBuoyX = 154;
    c.startBuoyY = 174;
    c.committeeBoatX = 164;
    c.committeeBoatY = 174;
    c.windwardMarkX = 154;
    c.windwardMarkY = 25;
    c.wingMarkX = 25;
    c.wingMarkY = 94;
}

// Mid-race on open water: the wind from the north at 12 knots, the coast
// straight along the north edge, every yacht on its way to the windward mark.
inline Game midRace() {
    Game g = openWater();
    g.wind.trueWindSpeed = 12;
    g.wind.shiftCycles = 1;
    g.weather.skyCover = 1;
    g.clock.timeStep = 0.07f;
    g.clock.stepCount = 7;
    layNorthWindCourse(g);
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        b.x = 40.0f * static_cast<float>(i);
        b.y = 120;
        b.leg = 1;
        b.targetX = g.course.windwardMarkX;
        b.targetY = g.course.windwardMarkY;
        b.sailPower = 1;
        b.difficulty = 5;
    }
    g.pc.random.seed(11);
    return g;
}

// The wind at 10:00 blows straight from its octant: the set-up leaves the
// gradient wind in the published components.
inline Game gameWithWindFrom(int16_t octant, int16_t shoreSide) {
    Game g;
    g.weather.windOctant = octant;
    g.weather.baseWindSpeed = 12;
    g.weather.pressureSystem = 1;
    g.weather.airTemperature = 75;
    g.weather.waterTemperature = 60;
    g.weather.skyCover = 1;
    g.weather.humidityLevel = 1;
    g.wind.shiftCycles = 1;
    g.wind.shiftDivisor = 2;
    g.shore.shoreSide = shoreSide;
    const float direction = static_cast<float>(octant - 1) * PI * 0.25f;
    g.wind.windEastOut = std::sin(direction) * g.weather.baseWindSpeed;
    g.wind.windNorthOut = std::cos(direction) * g.weather.baseWindSpeed;
    return g;
}

// A day with the coast to the north, the air and the water alike (no sea
// breeze), and shifts of two cycles in two hours.
inline Game dayWith(int16_t octant, int16_t pressure, float baseSpeed) {
    Game g;
    g.shore.shoreSide = 1;
    g.weather.windOctant = octant;
    g.weather.pressureSystem = pressure;
    g.weather.baseWindSpeed = baseSpeed;
    g.weather.airTemperature = 75;
    g.weather.waterTemperature = 75;
    g.weather.skyCover = 1;
    g.weather.humidityLevel = 2;
    g.wind.shiftCycles = 2;
    g.wind.shiftDivisor = 2;
    return g;
}
