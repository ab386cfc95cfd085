#pragma once

#include <string_view>

#include "pc/frontend.h"

class Machine;

namespace status {

// What the game waits for the player to do, in a few words for the status
// line; empty when it waits for nothing the player does (a pause, the end).
// `keyForTheHelm`: a key typed in the race waits for the player's next turn.
std::string_view waitHint(Wait wait, bool keyForTheHelm);

// A key typed in the race waits in the buffer for the player's next turn,
// where it opens the helm dialog. Never in a replay, whose keys are its own.
bool keyWaitsForTheHelm(const Machine& pc);

// The hint for the machine as it waits now: nothing in a replay, whose keys
// come by themselves.
std::string_view waitHint(const Machine& pc, Wait wait);

// On the results, which stay until a key: whether Enter sails another day.
std::string_view resultsHint(bool anotherDay);

}  // namespace status
