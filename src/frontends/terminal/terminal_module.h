#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "pc/frontend.h"

struct Game;

namespace terminal {

// A game in the terminal while this lives (TerminalPlay), as the program sees
// it: all it asks of the terminal beyond the frontend.
class TerminalGame {
public:
    virtual ~TerminalGame() = default;
    virtual Frontend& frontend() = 0;
    // A file that failed, on the status line at once.
    virtual void tellFault(const std::string& text) = 0;
    // The game the terminal shows, read only, for what its status line says of it.
    virtual void watch(const Game* g) = 0;
    // The results ended with Enter, and another day may be sailed.
    virtual bool anotherDayAsked() const = 0;
};

// What the terminal's module (kelvano-terminal.so) gives the program, under
// the name TERMINAL_MODULE_ENTRY.
struct TerminalModule {
    bool (*available)();  // TerminalSession::available
    void (*setFarewell)(std::string_view line);  // TerminalSession::setFarewell
    // The results stay until Escape or Q; with `anotherDay` Enter sails another day.
    std::unique_ptr<TerminalGame> (*play)(bool muted, double realSecondsPerVirtualSecond, bool anotherDay);
};

inline constexpr const char* TERMINAL_MODULE_ENTRY = "kelvano_terminal_module";

}  // namespace terminal
