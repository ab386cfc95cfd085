#pragma once

#include <string>

#include "pc/frontend.h"

// A recorded game on a live frontend: the frontend shows it and sets its pace,
// the keys come from the recording alone (the keyboard is locked against the
// frontend's). When they run out while the game waits for one, the replay
// ends as a headless run does.
class ReplayFrontend : public Frontend {
public:
    // `ranOut` begins the line that says the keys ran out: "the recording race.txt ran out".
    explicit ReplayFrontend(Frontend& shown, std::string ranOut = "the replay ran out")
        : shown_(shown), ranOut_(std::move(ranOut)) {}

    void show(Machine& pc, Wait wait) override { shown_.show(pc, wait); }
    void pass(Machine& pc, Micros until) override { shown_.pass(pc, until); }
    void awaitKey(Machine& pc) override;
    void tone(const Tone& tone) override { shown_.tone(tone); }

private:
    Frontend& shown_;
    std::string ranOut_;
};
