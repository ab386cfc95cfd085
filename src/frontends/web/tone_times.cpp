/*
 * Places each tone on the audio clock, remembering the last tone's end in both real and virtual
 * time.
 */
#include "frontends/web/tone_times.h"

namespace web {

Sounding ToneTimes::place(const Tone& tone, double audioNow) {
    const auto real = [this](Micros m) { return static_cast<double>(m) / MICROS_PER_SECOND * stretch_; };
    Sounding s{tone.hz, 0, 0, false};
    // A queue that ends within the lead counts as played out, and the tone starts afresh.
    if (queued_ && audioNow + LEAD_SECONDS < queuedUntil_) {
        const Micros gap = tone.start > queuedUntilVirtual_ ? tone.start - queuedUntilVirtual_ : 0;
        s.start = queuedUntil_ + real(gap);
        s.joined = gap == 0;
    } else {
        s.start = audioNow + LEAD_SECONDS;
    }
    s.end = s.start + real(tone.length);
    queued_ = true;
    queuedUntil_ = s.end;
    queuedUntilVirtual_ = tone.start + tone.length;
    return s;
}

}  // namespace web
