#pragma once

#include <string>

#include "pc/frontend.h"

namespace headless {

// No screen, no sound, no real time: time jumps, and every key comes from the
// script already in the key buffer. When the program waits for input and
// the script has none left, the run ends with status 3.
class HeadlessFrontend : public Frontend {
public:
    // `ranOut` begins the line that says so: "the script race.txt ran out".
    explicit HeadlessFrontend(std::string ranOut = "the script ran out") : ranOut_(std::move(ranOut)) {}
    void show(Machine&, Wait) override {}
    void pass(Machine&, Micros) override {}
    void awaitKey(Machine& pc) override;
    void tone(const Tone&) override {}

private:
    std::string ranOut_;
};

}  // namespace headless
