#pragma once

#include <vector>

#include "pc/clock.h"

constexpr float TICKS_PER_SECOND = 18.2f;

struct Tone {
    float hz;
    float ticks;    // timer ticks of 1/18.2 s
    Micros start;   // virtual time the tone begins: it waits for the one before it
    Micros length;  // virtual microseconds
};

// The tone queue: a tone started while another sounds plays after it.
class Speaker {
public:
    const Tone& play(float hz, float ticks, Micros now);
    Micros busyUntil() const { return busyUntil_; }  // end of the last queued tone
    const std::vector<Tone>& tones() const { return tones_; }  // every tone started, in order

private:
    std::vector<Tone> tones_;
    Micros busyUntil_ = 0;
};
