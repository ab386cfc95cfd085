/*
 * Plays a recording's keys through a game, lending it a headless frontend and an observer for that
 * run.
 */
#include "ghost/unseen_sail.h"

#include "flow/race.h"
#include "frontends/headless/headless_frontend.h"
#include "state/game.h"

int sailUnseen(Game& g, const Script& recording, int32_t stepCap, RaceObserver& observer) {
    g.pc.stepLimit = stepCap;
    pressScript(recording, g.pc.keyboard);
    headless::HeadlessFrontend headless(headless::Sight::unseen, "the recording ran out");
    g.pc.frontend = &headless;
    g.pc.daySeed = recording.seed.value_or(0);
    g.observer = &observer;
    const int status = runGame(g);
    // The frontend dies on return while the game lives on, so its pointer must go.
    g.pc.frontend = nullptr;
    g.observer = nullptr;
    return status;
}
