#include "fleet/laying.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void layTarget(Game&, int, float) { }
