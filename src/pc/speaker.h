#pragma once

#include <vector>

#include "pc/clock.h"

// A tone's pitch, and its length in the timer's ticks of 1/18.2 s.
using Hertz = float;
using Ticks = float;
constexpr Ticks TICKS_PER_SECOND = 18.2f;

struct Tone {
    Hertz hz;
    Ticks ticks;
    Micros start;   // virtual time the tone begins: it waits for the one before it
    Micros length;  // virtual microseconds
};

// The tone queue: a tone started while another sounds plays after it.
class Speaker {
public:
    const Tone& play(Hertz hz, Ticks ticks, Micros now);
    Micros busyUntil() const { return busyUntil_; }  // end of the last queued tone
    const std::vector<Tone>& tones() const { return tones_; }  // every tone started, in order

private:
    std::vector<Tone> tones_;
    Micros busyUntil_ = 0;
};
