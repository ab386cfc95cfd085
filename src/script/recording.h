#pragma once

#include <cstdint>
#include <string>

#include "pc/keyboard.h"

class TextSink;

// A game written as a headless script as it is played: the program's version
// and the script's format, so that a later program knows what it reads; its
// seed, then every
// key with the virtual time that passed before it as a wait, to the
// microsecond; and when the game has ended, however it ended, the end line
// with the number of keys, by which a reader tells a whole recording from
// one cut short. Played back with the same seed, each key reaches the same
// read of the game. Every key is flushed at once, so a game ended by a
// signal leaves its keys.
class Recorder {
public:
    Recorder(TextSink& out, uint32_t seed);
    void key(KeyCode key, Micros stamp);
    // The end line for the keys so far, to be written last: by end(), or by
    // whoever finishes the file when the sink can no longer be used.
    std::string endLine() const;
    void end();

private:
    TextSink& out_;
    Micros now_ = 0;  // the stamp of the last key written
    size_t keys_ = 0;
};
