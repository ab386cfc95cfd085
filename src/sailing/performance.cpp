#include "sailing/performance.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void evaluatePerformance(Game&, int) { }
