#pragma once

#include <array>
#include <string>

namespace status {

// The one line a live frontend shows outside the emulated picture (the
// window's title bar, the terminal's line below the picture). Several things
// may want it at once; the most urgent one shows: a fault of the
// surroundings outranks the help, which outranks a hint of what the game
// waits for.
class StatusLine {
public:
    enum class Level { Hint, Help, Fault };

    void set(Level level, std::string text) { texts_[index(level)] = std::move(text); }
    void clear(Level level) { texts_[index(level)].clear(); }
    // The text to show now: the most urgent one set, or empty.
    const std::string& shown() const;

private:
    static size_t index(Level level) { return static_cast<size_t>(level); }
    std::array<std::string, 3> texts_;
};

}  // namespace status
