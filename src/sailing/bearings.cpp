#include "sailing/bearings.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
float compassBearing(Game&, float, float) { return 0; }
float angleBetween(float, float) { return 0; }
