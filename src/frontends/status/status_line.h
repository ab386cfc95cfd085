#pragma once

#include <array>
#include <string>

namespace status {

// The one line a live frontend shows outside the emulated picture (the
// window's title bar, the terminal's line below the picture). Several things
// may want it at once; the most urgent one shows: a fault of the
// surroundings outranks a notice (the sound turned off or on), which outranks
// the help, which outranks a hint of what the game waits for.
class StatusLine {
public:
    enum class Level { Hint, Help, Notice, Fault };

    // A notice shows for this long, then gives way again.
    static constexpr double NOTICE_MS = 3000;

    void set(Level level, std::string text) { texts_[index(level)] = std::move(text); }
    void clear(Level level) { texts_[index(level)].clear(); }
    // A notice from `nowMs` on the frontend's own clock of milliseconds until NOTICE_MS later.
    void notify(std::string text, double nowMs);
    // Clears the notice once its time is up; true when that changed the text shown.
    bool expire(double nowMs);
    // The milliseconds, at least 1, until the notice goes; -1 when none shows.
    int untilExpiryMs(double nowMs) const;
    // The text to show now: the most urgent one set, or empty.
    const std::string& shown() const;

private:
    static size_t index(Level level) { return static_cast<size_t>(level); }
    std::array<std::string, 4> texts_;
    double noticeEnds_ = 0;
};

}  // namespace status
