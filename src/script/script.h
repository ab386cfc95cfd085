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
//   version V    the program that recorded it, such as 0.1.0
//   format N     the format of its lines: 1 without this line
//   end N        format 3 on: the recording's last line, N the keys it pressed
// Blank lines and lines whose first non-blank character is '#' are skipped.
// A line ends with LF, CR or CR LF alike.
struct ScriptKey {
    KeyCode key;
    Micros stamp;  // when the key is pressed: the waits before it, added up
};

// The format recordings are written in, and the latest one read: format 1
// with the version and format lines (2), and the end line (3).
constexpr int SCRIPT_FORMAT = 3;

// Far beyond any game's recording (a race is some kilobytes), and far
// inside the memory of any machine: a longer file is refused unread.
constexpr size_t MAX_SCRIPT_BYTES = 16 << 20;

struct Script {
    std::optional<uint32_t> seed;
    std::optional<std::string> version;  // of the program that recorded it
    // Above SCRIPT_FORMAT, the lines after the format line are not read.
    int format = 1;
    std::vector<ScriptKey> keys;
    // From format 3 on a recording ends with its end line, which counts its
    // keys. One without it, or whose count is wrong, is cut: it plays as far
    // as it goes, this being its last line read whole. Empty when whole, and
    // always for formats 1 and 2, which have no end.
    std::optional<int> cutAfterLine;
};

struct ScriptError {
    int line;  // counted from 1
    std::string message;  // quotes the script's text only made printable
};

std::variant<Script, ScriptError> parseScript(std::string_view text);

// The text of a script or recording file, or why it cannot be read: the
// system's reason ("Is a directory"), or that it is longer than
// MAX_SCRIPT_BYTES.
struct ScriptText {
    std::string text;
    std::string fault;  // empty when read
};
ScriptText readScriptFile(const std::string& path);

// This program's version, as its recordings carry it.
std::string_view programVersion();

// Whether this program reads a script, by the version and format it names;
// `note` is the one line to say about one made by another version: why it
// is refused, or that it may sail differently. Empty for this version's and
// for a script that names none.
struct ScriptOrigin {
    bool readable = true;
    std::string note;
};
ScriptOrigin scriptOrigin(const Script& script);

// Every key of the script into the key buffer, with its stamp.
void pressScript(const Script& script, Keyboard& keyboard);
