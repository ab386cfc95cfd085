#include "frontends/terminal/terminal_play.h"

#include <cstdlib>
#include <string>

#include "frontends/audio/tone_output.h"
#include "frontends/terminal/terminal_frontend.h"
#include "frontends/terminal/terminal_session.h"

namespace terminal {

TerminalPlay::TerminalPlay(bool muted, double realSecondsPerVirtualSecond) {
    // Without a device the output says so on stderr, once, before the game.
    if (!muted) sound_ = std::make_unique<audio::ToneOutput>(false, realSecondsPerVirtualSecond);
    const ColourMode colours = colourModeFor(std::getenv("TERM"), std::getenv("COLORTERM"), std::getenv("NO_COLOR"));
    session_ = std::make_unique<TerminalSession>();
    std::string typeahead;
    const bool sixels = session_->drawsSixels(typeahead);
    frontend_ =
        std::make_unique<TerminalFrontend>(*session_, sound_ && sound_->isOpen() ? sound_.get() : nullptr, colours,
                                           sixels, realSecondsPerVirtualSecond, showsBraille(std::getenv("TERM")));
    frontend_->typeAhead(typeahead);
}

TerminalPlay::~TerminalPlay() {
    session_->restore();
    session_->write(frontend_->finalScreen());
}

Frontend& TerminalPlay::frontend() { return *frontend_; }

}  // namespace terminal
