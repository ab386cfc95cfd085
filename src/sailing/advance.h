/*
 * Declares the step that moves one yacht across the chart.
 */
#pragma once

struct Game;

void advanceBoat(Game& g, int i);
