#include "weather/tide.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void runTideInformation(Game&) { }
void tidalCurrentAt(Game&, float, float) { }
float referenceCurrent(Game&, float) { return 0; }
