/*
 * Declares the screen that tabulates the starting line's wind before ten.
 */
#pragma once

struct Game;

void runWindDataScreen(Game& g);
