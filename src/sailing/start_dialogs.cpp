#include "sailing/start_dialogs.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void selectPointingAngle(Game&) { }
void selectSailPower(Game&) { }
