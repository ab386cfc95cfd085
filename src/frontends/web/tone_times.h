#pragma once

#include "pc/speaker.h"

namespace web {

// When a tone sounds on the page's audio clock, in seconds.
struct Sounding {
    float hz;
    double start, end;
    bool joined;  // it follows the tone before without a gap: the wave goes on
};

// The speaker's queue laid on the audio clock as the window plays it: tones
// follow one another, a silence between two queued tones is kept, and a
// tone handed over after everything has sounded starts at once. Every
// length is stretched as the frontend stretches the pauses.
class ToneTimes {
public:
    explicit ToneTimes(double realSecondsPerVirtualSecond) : stretch_(realSecondsPerVirtualSecond) {}
    // `audioNow`: the audio clock as the tone is handed over.
    Sounding place(const Tone& tone, double audioNow);
    // Lengths stretched so from the next tone on.
    void setStretch(double realSecondsPerVirtualSecond) { stretch_ = realSecondsPerVirtualSecond; }

    // Scheduling a sound this far ahead of the audio clock keeps its start whole.
    static constexpr double LEAD_SECONDS = 0.02;

private:
    double stretch_;
    bool queued_ = false;
    double queuedUntil_ = 0;        // audio clock at the end of the last tone
    Micros queuedUntilVirtual_ = 0;  // virtual time at its end
};

}  // namespace web
