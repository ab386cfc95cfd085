/*
 * Builds the sound, the terminal session and the frontend in that order, since the frontend is
 * given the other two; afterwards the methods only pass calls to the frontend.
 */
#include "frontends/terminal/terminal_play.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "frontends/audio/tone_output.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"

namespace terminal {

TerminalPlay::TerminalPlay(bool muted, double realSecondsPerVirtualSecond, bool anotherDay) {
    // Without a device the output says so on stderr, once, before the game.
    if (!muted) sound_ = std::make_unique<audio::ToneOutput>(false, realSecondsPerVirtualSecond);
    const ColourMode colours = colourModeFor(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
    // With standard output or input redirected, the game is played on the
    // controlling terminal, and standard output keeps only the lines after it.
    if (!TerminalSession::onStandardStreams()) {
        tty_ = TerminalSession::openControlling();
        // Thrown before there is a session, so the destructor, which needs one, does not run.
        if (tty_ < 0) throw std::runtime_error("no terminal to play in: " + std::string(std::strerror(errno)));
    }
    session_ = tty_ < 0 ? std::make_unique<TerminalSession>() : std::make_unique<TerminalSession>(tty_, tty_);
    std::string typeahead;
    // Keys typed while this waits for the terminal's answer land in typeahead, and the frontend
    // gets them below so that they are not lost.
    const ImageProtocol images =
        session_->drawsImages(typeahead, asksForKitty(std::getenv("TERM"), std::getenv("TMUX")));
    // An output that did not open is passed as null, like a muted game.
    frontend_ =
        std::make_unique<TerminalFrontend>(*session_, sound_ && sound_->isOpen() ? sound_.get() : nullptr, colours,
                                           images, realSecondsPerVirtualSecond, showsBraille(std::getenv("TERM")));
    frontend_->typeAhead(typeahead);
    frontend_->holdResults(anotherDay);
}

TerminalPlay::~TerminalPlay() {
    // Leaving the alternate screen comes first, or the final screen would vanish with it; the
    // descriptor closes last, after the session that uses it.
    session_->restore();
    session_->write(frontend_->finalScreen());
    frontend_.reset();
    session_.reset();
    if (tty_ >= 0) close(tty_);
}

Frontend& TerminalPlay::frontend() { return *frontend_; }

status::StatusLine& TerminalPlay::statusLine() { return frontend_->statusLine(); }

void TerminalPlay::watch(const Game* g) { frontend_->watch(g); }

bool TerminalPlay::anotherDayAsked() const { return frontend_->anotherDayAsked(); }

}  // namespace terminal
