#include "platform/transcript.h"

#include <ostream>

#include "platform/machine.h"

Transcript::Transcript(std::ostream& out, std::string framesDir) : out_(out), framesDir_(std::move(framesDir)) {}

// Not built yet: the headless frontend fills these in.
void Transcript::screen(const Machine&, Wait) {}
void Transcript::tone(Micros, const Tone&) {}
void Transcript::end(Micros, int) {}
