#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pc/clock.h"
#include "pc/keyboard.h"

// A headless run's input: one event a line.
//   seed N       the random seed
//   line TEXT    the characters of TEXT, then Enter ("line" alone: Enter)
//   key C        one key: a printable character or a key name ("key" alone: Space)
//   wait S       S seconds of virtual time before the events after it
// Blank lines and lines whose first non-blank character is '#' are skipped.
struct ScriptKey {
    KeyCode key;
    Micros stamp;  // when the key is pressed: the waits before it, added up
};

struct Script {
    std::optional<uint32_t> seed;
    std::vector<ScriptKey> keys;
};

struct ScriptError {
    int line;  // counted from 1
    std::string message;
};

std::variant<Script, ScriptError> parseScript(std::string_view text);

// Every key of the script into the key buffer, with its stamp.
void pressScript(const Script& script, Keyboard& keyboard);
