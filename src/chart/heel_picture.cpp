#include "chart/heel_picture.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawHeelPicture(Game&) { }
