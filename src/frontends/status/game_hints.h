#pragma once

#include <string>
#include <string_view>

#include "frontends/status/status_line.h"
#include "pc/frontend.h"

class Machine;
struct Game;

namespace status {

// A helm dialog's help, in a few words: the value its question changes, what
// it takes and, once an answer was refused, what was wanted. `question` is
// the line the game asked it with, `prompt` the entry's prompt. Empty for a
// prompt that is none of the game's questions.
std::string dialogHelp(const Game& g, std::string_view prompt, std::string_view question, bool refused);

// The results in words: the player's place and the race's time, "6th of 6 · race 1 h 23 min".
std::string resultsWords(const Game& g);

// How the hint names the keys that go on.
struct HintKeys {
    bool tapped = false;         // a touch screen: its keys are tapped
    std::string_view atTheEnd;   // on the results, which stay until a key: what the keys do there
};

// The status line's hint as a live frontend gives it: what the game waits
// for and, when the program lends the frontend the game it shows, what the
// game itself says beyond its screen. While the race runs, how to take the
// helm; while a helm dialog asks, its help; on the results, the place and the
// race's time. The game is only read.
class GameHints {
public:
    // The game the frontend shows; none: only the wait is told.
    void watch(const Game* g);
    // A wait begins (the frontend's show): what the game says now.
    void begin(const Machine& pc, Wait wait);
    // The hint's parts for the wait begun, as the keyboard stands now: a key
    // typed in the race waits for the helm.
    void note(StatusLine& line, const Machine& pc, HintKeys keys) const;

private:
    const Game* game_ = nullptr;
    Wait wait_ = Wait::pause;
    std::string said_;  // the game's part
    // The line entry before, while entries follow one another: asked again
    // with the same prompt below the same question, its answer was refused.
    std::string prompt_, question_;
};

}  // namespace status
