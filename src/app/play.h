#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/ghost_source.h"
#include "app/inputs.h"
#include "app/outputs.h"
#include "pc/frontend.h"
#include "state/game.h"

// One game on a frontend, from the seed to the exit status, and the race
// chart when it is asked for and the race began; beside a ghost, when there
// is one, drawn over the chart and in the splits of the debrief.
int play(Game& g, Frontend& frontend, uint32_t seed, Outputs& outputs, const std::optional<GhostSource>& ghost);

// A live game, played or replayed: the replay's frontend around the one that shows it.
int playLive(const std::optional<Source>& replayed, Game& g, Frontend& live, uint32_t seed, Outputs& outputs,
             const std::optional<GhostSource>& ghost);

// After a live game, on the normal screen: the day and how to sail it again.
std::string dayLine(uint32_t seed);

// Why the game ended early, when it did, on stderr.
void reportEnd(const Game& g, int status);

// After a game that finished: the player's result, to share.
std::string resultLines(const Outputs& outputs);

// The end of a live game, on the normal screen: why it ended early, the
// files that failed, the day, the player's result to share, and the debrief.
int reportLiveEnd(const Game& g, int status, uint32_t seed, Outputs& outputs, const std::optional<Source>& replayed);
