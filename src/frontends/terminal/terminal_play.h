#pragma once

#include <memory>

#include "pc/frontend.h"

struct Game;

namespace audio {
class ToneOutput;
}

namespace status {
class StatusLine;
}

namespace terminal {

class TerminalSession;
class TerminalFrontend;

// Everything a game in the terminal needs, for as long as it lives: the
// sound, the terminal in raw mode on the alternate screen (standard input and
// output, or the controlling terminal when either is redirected), the frontend.
// Messages about them go to stderr before the game starts. Muted, no
// audio device is opened.
class TerminalPlay {
public:
    // The results stay until Escape or Q; with `anotherDay` Enter sails another day.
    TerminalPlay(bool muted, double realSecondsPerVirtualSecond, bool anotherDay);
    // The terminal as it was, and the results screen, when the game reached
    // it, printed again on the normal screen.
    ~TerminalPlay();
    TerminalPlay(const TerminalPlay&) = delete;
    TerminalPlay& operator=(const TerminalPlay&) = delete;

    Frontend& frontend();
    status::StatusLine& statusLine();
    void watch(const Game* g);  // the game shown, for the status line
    bool anotherDayAsked() const;

private:
    int tty_ = -1;  // the controlling terminal, when the game is played on it
    std::unique_ptr<audio::ToneOutput> sound_;
    std::unique_ptr<TerminalSession> session_;
    std::unique_ptr<TerminalFrontend> frontend_;
};

}  // namespace terminal
