#pragma once

// A ghost: another race of the same day, sailed beforehand in-process and
// unseen, whose yacht is shown beside the player's at the same race time.
// It is kept apart from the race it is shown in, which it never touches.

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "debrief/debrief.h"
#include "script/script.h"

struct Game;

// Where the ghost's yacht stood: race minutes since the start, chart pixels.
struct GhostPoint {
    double minutes = 0;
    float x = 0, y = 0;
};

struct Ghost {
    uint32_t day = 0;
    // Where its yacht started, then where it stood after each of its turns.
    std::vector<GhostPoint> track;
    Debrief debrief;        // its legs: when it rounded each mark, its tacks
    bool finished = false;  // its race came to the results
    bool cut = false;       // its recording is cut: the ghost sails as far as it goes
};

// Race minutes since the start of this game's race.
double raceMinutes(const Game& g);

// Why a recording cannot be a ghost, or empty when it can: it must be a
// recording of format 2 or later that names its day. A later format than
// this program reads is refused by scriptOrigin before it gets here.
std::string ghostRefusal(const Script& recording);

// The recording sailed unseen, within `stepCap` race steps (0: no cap).
// A recording that ends before the race does, or is cut, gives the ghost as
// far as it sailed.
Ghost sailGhost(const Script& recording, int32_t stepCap);

// How many points of the ghost's track it has sailed at `minutes` of race
// time: none before the race, then every point up to that time; a ghost
// whose race is over stays where it ended.
size_t ghostPointsAt(const Ghost& ghost, double minutes);

// The race minutes at which a yacht rounded the leg's mark (leg 1 to LEGS),
// or a negative number while it has not.
double roundedAt(const Debrief& d, int leg);

// Its yacht's legs, for the splits of the debrief of a race beside it.
GhostLegs ghostLegs(const Ghost& ghost);

// The status line's words of the ghost: from the first mark on, the
// difference at the last mark both have rounded, in whole minutes ("2 min
// behind the ghost"); and, for a cut ghost, that it is cut. Empty otherwise.
std::string ghostWords(const Ghost& ghost, const Debrief& live);
