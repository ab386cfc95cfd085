#pragma once

#include "pc/clock.h"
#include "pc/speaker.h"

class Machine;

// What the program is doing when it shows a screen.
enum class Wait { pause, key, line, end };

// The one interface that differs between window, terminal and headless play.
// Only the machine talks to it.
class Frontend {
public:
    virtual ~Frontend() = default;
    // The program starts a wait: show the current screen.
    virtual void show(Machine& pc, Wait wait) = 0;
    // Virtual time passes from pc.clock.now() to `until`. A live frontend
    // sleeps meanwhile on its events and hands typed keys to pc.keyboard,
    // stamped inside the interval. The machine sets the clock afterwards.
    virtual void pass(Machine& pc, Micros until) = 0;
    // The program waits for a key and none is in the buffer: hand one to the
    // keyboard (stamped at or after now), or throw RunEnded.
    virtual void awaitKey(Machine& pc) = 0;
    // A tone was queued on the speaker.
    virtual void tone(const Tone& tone) = 0;
    // Whether anyone or anything sees the screens shown. When nothing does,
    // and no transcript keeps them either, the machine leaves out the drawing.
    virtual bool showsScreens() const { return true; }
};
