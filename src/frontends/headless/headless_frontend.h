#pragma once

#include <string>
#include <utility>

#include "pc/frontend.h"

namespace headless {

// Whether the screens of a headless run are looked at afterwards (tests
// read them) or by nothing at all: an unseen run, with no transcript, frames
// or race chart, needs only the game's state, its trace and its debrief, and
// the machine leaves the drawing out.
enum class Sight { seen, unseen };

// No screen, no sound, no real time: time jumps, and every key comes from the
// script already in the key buffer. When the program waits for input and
// the script has none left, the run ends with status 3.
class HeadlessFrontend : public Frontend {
public:
    // `ranOut` begins the line that says so: "the script race.txt ran out".
    explicit HeadlessFrontend(Sight sight = Sight::seen, std::string ranOut = "the script ran out")
        : sight_(sight), ranOut_(std::move(ranOut)) {}
    void show(Machine&, Wait) override {}
    void pass(Machine&, Micros) override {}
    void awaitKey(Machine& pc) override;
    void tone(const Tone&) override {}
    bool showsScreens() const override { return sight_ == Sight::seen; }

private:
    Sight sight_;
    std::string ranOut_;
};

}  // namespace headless
