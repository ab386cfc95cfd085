#include "fleet/shore.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawShore(Game&) { }
float shoreOffset(const Shore&, float) { return 0; }
float shoreDistanceAt(const Shore&, float, float) { return 0; }
