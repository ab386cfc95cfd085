#pragma once

#include <cstdint>
#include <iosfwd>

#include "pc/keyboard.h"

// A game written as a headless script as it is played: the program's version
// and the script's format, so that a later program knows what it reads; its
// seed, then every
// key with the virtual time that passed before it as a wait, to the
// microsecond. Played back with the same seed, each key reaches the same read
// of the game. Every key is flushed at once, so a game ended by a signal
// leaves its whole recording.
class Recorder {
public:
    Recorder(std::ostream& out, uint32_t seed);
    void key(KeyCode key, Micros stamp);

private:
    std::ostream& out_;
    Micros now_ = 0;  // the stamp of the last key written
};
