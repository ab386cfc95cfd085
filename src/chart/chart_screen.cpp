#include "chart/chart_screen.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void drawChart(Game&) { }
void snapshotChart(Game&) { }
void restoreChart(Game&) { }
