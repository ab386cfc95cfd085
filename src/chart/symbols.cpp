#include "chart/symbols.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawStartLine(Game&) { }
void drawMarks(Game&) { }
void eraseStreamers(Game&) { }
void drawCurrentArrow(Game&) { }
void drawPlayerMarker(Game&) { }
