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
    // What the replay consumed, which makes it this race and no other: the
    // lowercase hex SHA-256 of the day, whether the recording is cut, and
    // each key the game took with the read (a prompt's wait or a race
    // step's look) at which it took it. Not the bytes: comments, blank
    // lines, line ends, keys left unread and waits that move no key to
    // another read change nothing in it. Two recordings of one key are one
    // race: the game is a function of the day and of the key each read
    // returns, its clock only deciding which key is due at a look; so the
    // same keys at the same reads sail every step alike, and a race that
    // differs in anything took some key elsewhere or another key, and has
    // another key here.
    std::string key;
};
std::variant<VerifiedRace, Refusal> sailRecording(const Script& recording, int32_t stepCap);

}  // namespace board
