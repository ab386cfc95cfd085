/*
 * Declares the wind model; chooseShiftParameters sets the divisor updateWind needs.
 */
#pragma once

struct Game;

void chooseShiftParameters(Game& g);
void updateSeaBreeze(Game& g, float t);
void updateWind(Game& g, float t);
void applyWindShift(Game& g, float t);
