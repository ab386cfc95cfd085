#include "weather/wind_data.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void runWindDataScreen(Game&) { }
