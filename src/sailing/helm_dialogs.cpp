#include "sailing/helm_dialogs.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void offerTackDialog(Game&) { }
void offerReachingDialog(Game&) { }
