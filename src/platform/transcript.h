#pragma once

#include <iosfwd>
#include <string>

#include "platform/clock.h"
#include "platform/frontend.h"
#include "platform/speaker.h"

class Machine;

// The transcript of a run as JSON Lines: every screen shown at a wait, every
// tone, and the end. With a frames folder, every graphics screen written is
// also saved as a PNG there.
class Transcript {
public:
    explicit Transcript(std::ostream& out, std::string framesDir = {});
    void screen(const Machine& pc, Wait wait);
    void tone(Micros now, const Tone& tone);
    void end(Micros now, int status);

private:
    std::ostream& out_;
    std::string framesDir_;
    int frames_ = 0;
};
