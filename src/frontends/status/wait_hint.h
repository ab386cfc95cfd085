#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pc/frontend.h"
#include "pc/keyboard.h"

class Machine;

namespace status {

// What the game waits for the player to do, in a few words for the status
// line; empty when it waits for nothing the player does (a pause, the end).
// `keyForTheHelm`: a key typed in the race waits for the player's next turn.
std::string_view waitHint(Wait wait, bool keyForTheHelm);

// A key typed in the race waits in the buffer for the player's next turn,
// where it opens the helm dialog. Never in a replay, whose keys are its own.
bool keyWaitsForTheHelm(const Machine& pc);

// The hint for the machine as it waits now. A replay's keys come by
// themselves: it says instead which day it replays.
std::string waitHint(const Machine& pc, Wait wait);

// What a replay says of itself on the status line: "replay of day N".
std::string replayLine(uint32_t daySeed);

// The title of a window or page: the day, "KELVANO - day N"; for a replay
// only "KELVANO", since its status line names the day it replays.
std::string dayTitle(uint32_t daySeed, bool replay);

// On the results, which stay until a key: whether Enter sails another day.
std::string_view resultsHint(bool anotherDay);
// There, whether the key closes them: Escape or Q.
bool closesTheResults(KeyCode k);

// The notice when the sound was turned off or on.
std::string_view soundNotice(bool muted);

}  // namespace status
