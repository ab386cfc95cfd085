#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace status {

// The one line a live frontend shows outside the emulated picture (the
// window's title bar, the terminal's line below the picture). Several things
// may want it at once; the most urgent one shows: a fault of the
// surroundings outranks a notice (the sound turned off or on), which outranks
// the help, which outranks a hint of what the game waits for.
//
// The hint is made of parts, shown in this order and joined by " · ": what
// the game asks or shows in words (a helm dialog's help, the results' place),
// the ghost's line, and the keys that go on (how to take the helm). A part
// left empty takes no room.
class StatusLine {
public:
    enum class Level { Hint, Help, Notice, Fault };
    enum class Part { game, ghost, keys };

    static constexpr std::string_view SEPARATOR = " \xC2\xB7 ";

    // A notice shows for this long, then gives way again.
    static constexpr double NOTICE_MS = 3000;

    // The help, a notice or a fault; a hint set so is its keys' part.
    void set(Level level, std::string text) {
        if (level == Level::Hint) setHint(Part::keys, std::move(text));
        else texts_[index(level)] = std::move(text);
    }
    void clear(Level level) {
        if (level == Level::Hint) parts_ = {};
        texts_[index(level)].clear();
    }
    void setHint(Part part, std::string text);
    // A notice from `nowMs` on the frontend's own clock of milliseconds until NOTICE_MS later.
    void notify(std::string text, double nowMs);
    // Clears the notice once its time is up; true when that changed the text shown.
    bool expire(double nowMs);
    // The milliseconds, at least 1, until the notice goes; -1 when none shows.
    int untilExpiryMs(double nowMs) const;
    // The text to show now: the most urgent one set, or empty.
    const std::string& shown() const;
    // The same in at most `columns` characters: a hint too long for them
    // leaves out its last parts that do not fit, and what is still too long is cut.
    std::string shownWithin(size_t columns) const;

private:
    static size_t index(Level level) { return static_cast<size_t>(level); }
    std::array<std::string, 4> texts_;
    std::array<std::string, 3> parts_;
    double noticeEnds_ = 0;
};

// The parts that are not empty, in their order, joined by StatusLine::SEPARATOR.
std::string joinedParts(std::span<const std::string> parts);

}  // namespace status
