#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "script/script.h"

namespace board {

// Why a post is refused: the HTTP status and the reason, one line.
struct Refusal {
    int status;
    std::string reason;
};

// A recording as the board takes it: any program's format 2 or later, up
// to the latest this program reads, with a seed.
std::variant<Script, Refusal> readRecording(std::string_view bytes);

// What a recording sails, replayed here, with no screen, within `stepCap`
// race steps: the result is the replay's, whatever the poster says.
struct VerifiedRace {
    uint32_t day = 0;
    int format = 0;
    std::string recordedBy;  // the version the recording names, empty when none
    bool cut = false;         // format 3 on: it lacks its end line or some of its keys, yet finishes the race
    int difficulty = 0;
    int place = 0;            // 1 to 6
    int score = 0;
    double raceMinutes = 0;   // to the first finish
    std::string debrief;      // in words, as --debrief writes it
};
std::variant<VerifiedRace, Refusal> sailRecording(const Script& recording, int32_t stepCap);

}  // namespace board
