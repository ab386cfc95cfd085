#pragma once

#include <cstdint>

// Virtual time, in whole microseconds since the program started. It moves
// only in pauses, fixed waits, waits for the speaker and waits for input.
using Micros = int64_t;

constexpr Micros MICROS_PER_SECOND = 1'000'000;

// The game's pauses are counted in passes of a busy loop, each one
// millisecond of virtual time.
using Passes = int32_t;
constexpr Micros MICROS_PER_PASS = 1000;

class Clock {
public:
    Micros now() const { return now_; }
    void advanceTo(Micros t) {
        if (t > now_) now_ = t;
    }

private:
    Micros now_ = 0;
};

// The seconds into the current hour of the local time of day (minutes x 60
// + seconds): the game's seed when none is chosen.
uint32_t secondsIntoHour();
