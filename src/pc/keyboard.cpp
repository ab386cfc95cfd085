/*
 * Translates between key codes and the names scripts use, and queues typed keys in order of time.
 * Keyboard::press raises a stamp to at least that of the key ahead, so the front of the queue is
 * the earliest due and take and nextStamp look no further.
 */
#include "pc/keyboard.h"

#include <algorithm>
#include <string>

namespace keys {

namespace {

// The keys a script names by a word, both ways.
constexpr std::pair<std::string_view, KeyCode> NAMED[] = {
    {"Space", Space}, {"Enter", Enter}, {"Backspace", Backspace}, {"Escape", Escape}, {"Tab", Tab},
    {"Up", Up},       {"Down", Down},   {"Left", Left},           {"Right", Right},   {"Home", Home},
    {"End", End},     {"PageUp", PageUp}, {"PageDown", PageDown}, {"Insert", Insert}, {"Delete", Delete},
};

}  // namespace

std::optional<KeyCode> fromName(std::string_view name) {
    // A lone "F" is caught here as a letter, before the function keys are tried.
    if (name.size() == 1 && isPrintable(static_cast<unsigned char>(name[0]))) return static_cast<unsigned char>(name[0]);
    for (const auto& [n, k] : NAMED)
        if (n == name) return k;
    if (name.size() >= 2 && name[0] == 'F') {
        const std::string digits(name.substr(1));
        // At most two digits, so std::stoi can't overflow; refusing a leading zero turns away "F0"
        // and "F05". "F10" passes and gives F1 + 9, while "F13" fails the range check.
        if (digits.find_first_not_of("0123456789") == std::string::npos && digits.size() <= 2 && digits[0] != '0') {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12) return F1 + n - 1;
        }
    }
    return std::nullopt;
}

std::string name(KeyCode key) {
    // The table is searched first, or Enter and Tab would come out as raw control characters.
    for (const auto& [n, k] : NAMED)
        if (k == key) return std::string(n);
    if (key >= F1 && key <= F12) return std::string("F").append(std::to_string(key - F1 + 1));
    return std::string(1, static_cast<char>(key));
}

}  // namespace keys

// With a key stamped 500 at the back, one pressed at 300 is stored, and reported to onPress, at
// 500.
void Keyboard::press(KeyCode key, Micros stamp) {
    if (locked_) return;
    // Stamps never go back: a key can't reach the buffer before the one ahead of it.
    if (!keys_.empty()) stamp = std::max(stamp, keys_.back().stamp);
    keys_.push_back(Stamped{key, stamp});
    if (onPress) onPress(key, stamp);
}

std::optional<KeyCode> Keyboard::take(Micros now) {
    if (keys_.empty() || keys_.front().stamp > now) return std::nullopt;
    const KeyCode k = keys_.front().key;
    keys_.pop_front();
    return k;
}

std::optional<Micros> Keyboard::nextStamp() const {
    if (keys_.empty()) return std::nullopt;
    return keys_.front().stamp;
}
