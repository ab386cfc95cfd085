#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/clock.h"

// A key is its character (printable ASCII, or Enter, Backspace, Tab, Escape)
// or one of the special codes below.
using KeyCode = int;

namespace keys {
constexpr KeyCode Backspace = 8;
constexpr KeyCode Tab = 9;
constexpr KeyCode Enter = 13;
constexpr KeyCode Escape = 27;
constexpr KeyCode Space = ' ';
constexpr KeyCode Up = 0x100;
constexpr KeyCode Down = 0x101;
constexpr KeyCode Left = 0x102;
constexpr KeyCode Right = 0x103;
constexpr KeyCode Home = 0x104;
constexpr KeyCode End = 0x105;
constexpr KeyCode PageUp = 0x106;
constexpr KeyCode PageDown = 0x107;
constexpr KeyCode Insert = 0x108;
constexpr KeyCode Delete = 0x109;
constexpr KeyCode F1 = 0x110;  // F1 to F12 are F1 + 0 ... F1 + 11
constexpr KeyCode F12 = F1 + 11;

constexpr bool isPrintable(KeyCode k) { return k >= 32 && k <= 126; }
std::optional<KeyCode> fromName(std::string_view name);  // "Enter", "F5", "a"; nullopt when unknown
std::string name(KeyCode key);  // what fromName reads back as the key; a blank is "Space"
}  // namespace keys

// The key buffer. Every key carries the virtual time at which it reached the
// buffer; a read at time T sees only the keys stamped at or before T.
class Keyboard {
public:
    void press(KeyCode key, Micros stamp);
    std::optional<KeyCode> take(Micros now);  // the oldest key due at now, consumed
    std::optional<Micros> nextStamp() const;  // of the oldest key, due or not
    bool empty() const { return keys_.empty(); }
    void clear() { keys_.clear(); }

    // Sees every key as it enters the buffer, with the stamp the buffer
    // gives it: the recording of a game.
    std::function<void(KeyCode key, Micros stamp)> onPress;
    // From now on press refuses every key: a replay goes on whatever is typed.
    void lock() { locked_ = true; }
    bool locked() const { return locked_; }

private:
    struct Stamped {
        KeyCode key;
        Micros stamp;
    };
    std::deque<Stamped> keys_;
    bool locked_ = false;
};
