#include "flow/trace.h"

#include <ostream>

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void attachTrace(Game&, std::ostream*) { }
void traceSetup(const Game&) { }
void traceStep(const Game&) { }
void traceAir(const Game&) { }
void traceTurn(const Game&, int, const Boat&) { }
void traceResults(const Game&) { }
