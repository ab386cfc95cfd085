#include "sailing/local_wind.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawWindProfile(Game&) { }
float localWindSpeedAt(Game&, int) { return 0; }
