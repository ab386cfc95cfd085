#pragma once

#include <cstdint>

// The game's own figures. Pi is the game's 3.14159, not the mathematical one,
// and its multiples are taken in single precision so every formula sees the
// same values as the original.
constexpr float PI = 3.14159f;
constexpr float TWO_PI = PI * 2.0f;            // 6.28318
constexpr float HALF_PI = PI * 0.5f;           // 1.570795
constexpr float THREE_HALVES_PI = PI * 1.5f;   // 4.712385
constexpr float DEG_PER_RAD = 57.295f;

constexpr int16_t PIXELS_PER_MILE = 20;
constexpr int16_t CHART_MAX_X = 319;
constexpr int16_t CHART_MAX_Y = 199;
constexpr float ROUNDING_RADIUS = 5;  // pixels

constexpr int16_t SHORT_PAUSE = 60;
constexpr int16_t LONG_PAUSE = 120;
constexpr int16_t START_HOUR = 10;

constexpr int YACHTS = 6;  // yacht 1 is the player's, 2 to 6 the computer's

// A yacht's air factor: how freely it gets the wind. It is also the divisor
// of its sail force, so it stays a plain number.
constexpr int16_t AIR_CLEAR = 1;
constexpr int16_t AIR_AVOIDING = 2;  // slowing to avoid a collision
constexpr int16_t AIR_BAD = 3;       // in the wind shadow of a yacht close by
constexpr int16_t FINISHED = 10;     // completed the course: a tenth of the sail force

// The legs of the course, each named after where it leads.
constexpr int16_t LEG_WINDWARD = 1;  // to the windward mark
constexpr int16_t LEG_WING = 2;      // to the wing mark
constexpr int16_t LEG_FINISH = 3;    // to the finish line

// The edge of the chart the coast lies along.
constexpr int16_t SHORE_NORTH = 1;
constexpr int16_t SHORE_SOUTH = 3;

// The chart's colours, as pixel values.
constexpr int CHART_WATER = 0;  // the background: drawing in it erases
constexpr int CHART_WHITE = 3;
