#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/options.h"
#include "ghost/ghost.h"

// The ghost a run sails beside (--ghost): a recording of the day, read and
// sailed unseen before the race.
struct GhostSource {
    std::string name;  // "the ghost race.txt"
    Ghost ghost;
};

// None without --ghost. The ghost's file is read, checked and sailed, and
// the day of the run chosen: the ghost's. A file that cannot be read is a
// Fault; one that is no recording or of a later format, or a day named by
// --seed, --today or `namedDay` (the script's or replay's) that is another
// one, a Mistake. Each is said before any file of the run is made.
std::optional<GhostSource> loadGhost(const Options& o, const std::optional<uint32_t>& namedDay);

// The day a run sails: the ghost's when there is one, else as daySeed chooses.
uint32_t dayOf(const std::optional<GhostSource>& ghost, const Options& o, const std::optional<uint32_t>& namedDay);
