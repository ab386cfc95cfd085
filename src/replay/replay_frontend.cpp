/*
 * Throws RunEnded, instead of waiting, when the game needs a key.
 */
#include "replay/replay_frontend.h"

#include "pc/machine.h"

void ReplayFrontend::awaitKey(Machine& pc) {
    throw RunEnded{3, ranOut_ + " while the game waited for " + pc.awaitedInput()};
}
