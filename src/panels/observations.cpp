#include "panels/observations.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void showObservations(Game&) { }
void playSiren(Game&) { }
