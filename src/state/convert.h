#pragma once

#include <cstdint>

// The three ways the game turns a real into a 16-bit whole number. Each
// saturates at the ends of the 16-bit range, so no value can wrap around.
int16_t roundToWhole(float v);     // to the nearest, halves away from zero
int16_t floorToWhole(float v);     // the largest whole number not above v
int16_t truncateToWhole(float v);  // the fraction dropped, towards zero
