#include "fleet/targets.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void reachTarget(Game&, int) { }
