#include "sailing/advance.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void advanceBoat(Game&, int) { }
