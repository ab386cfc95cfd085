#include "weather/wind.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawShiftParameters(Game&) { }
void updateSeaBreeze(Game&, float) { }
void updateWind(Game&, float) { }
void applyWindShift(Game&, float) { }
