/*
 * Queues tones end to end in virtual time: each starts now or when the last one ends, whichever is
 * later.
 */
#include "pc/speaker.h"

#include <algorithm>
#include <cmath>

const Tone& Speaker::play(Hertz hz, Ticks ticks, Micros now) {
    const Micros length = std::llround(static_cast<double>(ticks) / TICKS_PER_SECOND * MICROS_PER_SECOND);
    const Micros start = std::max(now, busyUntil_);
    busyUntil_ = start + length;
    tones_.push_back(Tone{hz, ticks, start, length});
    return tones_.back();
}
