#include "fleet/beating.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void beatingTactics(Game&, int, float) { }
