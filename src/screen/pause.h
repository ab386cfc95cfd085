#pragma once

#include <cstdint>

#include "pc/clock.h"

struct Game;

// The count of the pause loop: the pause length times the difficulty factor, truncated.
int16_t pauseCount(int16_t difficulty, int16_t pauseLength);
// The number of passes of the pause loop for a pause length at a difficulty.
Passes pausePasses(int16_t difficulty, int16_t pauseLength);
// Holds the screen for a pause of SHORT_PAUSE or LONG_PAUSE at the player's difficulty.
void pause(Game& g, int16_t pauseLength);
// The short fixed wait after the instruments panel.
void fixedWait(Game& g);
