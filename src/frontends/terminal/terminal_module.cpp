// The entry of the terminal's module: the program loads it only to play in a
// terminal, so that a run without one needs none of libsixel and SDL.
#include "frontends/terminal/terminal_module.h"

#include "frontends/status/status_line.h"
#include "frontends/terminal/terminal_play.h"
#include "frontends/terminal/terminal_session.h"

namespace terminal {
namespace {

class PlayedGame : public TerminalGame {
public:
    PlayedGame(bool muted, double realSecondsPerVirtualSecond, bool anotherDay)
        : play_(muted, realSecondsPerVirtualSecond, anotherDay) {}
    Frontend& frontend() override { return play_.frontend(); }
    void tellFault(const std::string& text) override {
        play_.statusLine().set(status::StatusLine::Level::Fault, text);
    }
    void watch(const Game* g) override { play_.watch(g); }
    bool anotherDayAsked() const override { return play_.anotherDayAsked(); }

private:
    TerminalPlay play_;
};

std::unique_ptr<TerminalGame> play(bool muted, double realSecondsPerVirtualSecond, bool anotherDay) {
    return std::make_unique<PlayedGame>(muted, realSecondsPerVirtualSecond, anotherDay);
}

}  // namespace
}  // namespace terminal

extern "C" {
extern const terminal::TerminalModule kelvano_terminal_module;
const terminal::TerminalModule kelvano_terminal_module{
    .available = terminal::TerminalSession::available,
    .setFarewell = terminal::TerminalSession::setFarewell,
    .play = terminal::play,
};
}
