#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "pc/clock.h"
#include "pc/frontend.h"
#include "pc/graphics.h"
#include "pc/speaker.h"

class Machine;

// The transcript of a run as JSON Lines: the screen at the start of every
// wait and at the end, every tone, and the end. With a frames folder, every
// graphics screen written is also saved there as a PNG.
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

// FNV-1a 64 over the pixel values, one byte each, row by row.
uint64_t pictureHash(const Graphics::Image& pixels);
// The screen as a 320 x 200 8-bit indexed PNG whose palette is the colours
// shown; throws std::runtime_error when the file cannot be written.
void writeFrame(const std::string& path, const Graphics& graphics);
