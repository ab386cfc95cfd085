/*
 * Words for the status line and the window's title, chosen from what the machine waits for,
 * whether it replays and which day it runs. Only the two functions that take the machine read its
 * state.
 */
#include "frontends/status/wait_hint.h"

#include "pc/machine.h"

namespace status {

std::string_view waitHint(Wait wait, bool keyForTheHelm) {
    switch (wait) {
    case Wait::key: return "any key goes on";
    case Wait::line: return "type your answer, then Enter";
    case Wait::pause: return keyForTheHelm ? "the helm is yours at your next turn" : "";
    case Wait::end: break;
    }
    return "";
}

// A locked keyboard marks a replay. The machine must also be polling for keys, otherwise a key in
// the buffer is not counted as meant for the helm.
bool keyWaitsForTheHelm(const Machine& pc) {
    return pc.pollsKeys() && !pc.keyboard.locked() && !pc.keyboard.empty();
}

std::string waitHint(const Machine& pc, Wait wait) {
    // Tested before the wait, so a replay names its day during every kind of wait.
    if (pc.keyboard.locked()) return replayLine(pc.daySeed);
    return std::string(waitHint(wait, keyWaitsForTheHelm(pc)));
}

std::string replayLine(uint32_t daySeed) { return "replay of day " + std::to_string(daySeed); }

std::string dayTitle(uint32_t daySeed, bool replay) {
    return replay ? "KELVANO" : "KELVANO - day " + std::to_string(daySeed);
}

std::string_view resultsHint(bool anotherDay) {
    return anotherDay ? "Enter: another day \xC2\xB7 Escape or Q: close" : "Escape or Q: close";
}

bool closesTheResults(KeyCode k) { return k == keys::Escape || k == 'q' || k == 'Q'; }

std::string_view soundNotice(bool muted) { return muted ? "sound off" : "sound on"; }

}  // namespace status
