#pragma once

#include <cstdint>

#include "script/script.h"

class RaceObserver;
struct Game;

// A recording sailed again in-process as `kelvano --headless --play` sails
// it: every key in the buffer, no screen drawn, the race steps capped (0:
// no cap), the observer watching. Returns the run's exit status; the game is
// left as the run ended.
int sailUnseen(Game& g, const Script& recording, int32_t stepCap, RaceObserver& observer);
