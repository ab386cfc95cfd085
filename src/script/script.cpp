/*
 * Turns the text of a headless script into timed key presses for the keyboard. readScriptFile
 * loads the text, parseScript reads it line by line into a Script or a ScriptError, and
 * pressScript hands over the keys. scriptOrigin tells from the format and version whether the
 * script can be played, and has to be asked separately: a format that is too new comes back from
 * parseScript as a Script that stops at its format line, not as an error.
 */
#include "script/script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "pc/printable.h"
#include "pc/random.h"

namespace {

// The longest the waits of one script may add up to: far beyond any race,
// and far inside the range of the clock.
constexpr Micros MAX_SCRIPT_TIME = 1'000'000'000 * MICROS_PER_SECOND;

// Seconds to the microsecond: digits, optionally a point and up to six more.
std::optional<Micros> parseSeconds(std::string_view s) {
    // For 2.5 the whole part is 2 and the fraction 5; without a point, substr takes the entire
    // text as the whole part.
    const size_t point = s.find('.');
    const std::string_view whole = s.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : s.substr(point + 1);
    // Either side of the point may be missing, so "2." and ".5" pass, but a lone point or an empty
    // argument does not.
    if (whole.empty() && fraction.empty()) return std::nullopt;
    if (whole.size() > 10 || fraction.size() > 6) return std::nullopt;
    Micros seconds = 0, micros = 0;
    for (const char c : whole) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    // The first fraction digit is worth 100000 microseconds and each further one a tenth of the
    // last: .25 gives 200000 + 50000.
    Micros scale = 100'000;
    for (const char c : fraction) {
        if (c < '0' || c > '9') return std::nullopt;
        micros += (c - '0') * scale;
        scale /= 10;
    }
    return seconds * MICROS_PER_SECOND + micros;
}

// Digits and single points between them, such as 0.2.0.
bool isVersion(std::string_view s) {
    if (s.empty() || s.size() > 32 || s.front() == '.' || s.back() == '.') return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // The front is known not to be a point, so i is at least 1 wherever s[i - 1] is read.
        if (s[i] == '.' ? s[i - 1] == '.' : s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

std::optional<int> parseFormat(std::string_view s) {
    // Refusing a leading 0 also refuses 0 itself, and four digits cap the result at 9999.
    if (s.empty() || s.size() > 4 || s.front() == '0') return std::nullopt;
    int n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return n;
}

// The end line's count of keys: digits, at most ten.
std::optional<size_t> parseCount(std::string_view s) {
    // A lone 0 is valid, for a recording without keys; 007 is not.
    if (s.empty() || s.size() > 10 || (s.size() > 1 && s.front() == '0')) return std::nullopt;
    size_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<size_t>(c - '0');
    }
    return n;
}

}  // namespace

std::variant<Script, ScriptError> parseScript(std::string_view text) {
    Script script;
    Micros now = 0;
    int number = 0;
    bool formatGiven = false;
    std::optional<size_t> endCount;  // the end line's count, once it came
    // Some editors begin UTF-8 text with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty()) {
        const size_t end = text.find_first_of("\r\n");
        // A recording is written in whole lines: a last one without its line
        // end was cut part-way, and its part may mean another wait or key.
        if (end == std::string_view::npos && script.format >= 3) break;
        // Blank and comment lines count too, so an error gives the line's place in the file. A cut
        // last line has left the loop before being counted.
        ++number;
        std::string_view line = text.substr(0, end);
        // CR LF is consumed as one end; taken as two it would add an empty line and put the later
        // line numbers out.
        const size_t next = end == std::string_view::npos ? text.size()
                            : text.substr(end).starts_with("\r\n") ? end + 2
                                                                    : end + 1;
        text.remove_prefix(next);

        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos || line[start] == '#') continue;
        line.remove_prefix(start);

        // Only the first space separates word from argument, so further spaces belong to the
        // argument and a "line" event types them, trailing ones included.
        const size_t blank = line.find(' ');
        const std::string_view word = line.substr(0, blank);
        const std::string_view argument = blank == std::string_view::npos ? std::string_view{} : line.substr(blank + 1);
        const auto fail = [&](std::string message) -> std::variant<Script, ScriptError> {
            return ScriptError{number, std::move(message)};
        };
        // Blank and comment lines were skipped above, so they may still follow the end line.
        if (endCount) return fail("nothing may follow the end line");

        if (word == "version") {
            if (script.version) return fail("a second version");
            if (!isVersion(argument)) return fail("the version is a program's, such as 0.1.0");
            script.version = std::string(argument);
        } else if (word == "format") {
            // The format is 1 by default, so its value cannot show whether a format line has come;
            // the flag can.
            if (formatGiven) return fail("a second format");
            const auto format = parseFormat(argument);
            if (!format) return fail("the format must be a whole number from 1 to 9999");
            formatGiven = true;
            script.format = *format;
            // A later format's lines may mean what this program cannot know.
            if (script.format > SCRIPT_FORMAT) return script;
        } else if (word == "seed") {
            if (script.seed) return fail("a second seed");
            script.seed = parseSeed(argument);
            if (!script.seed) return fail("the seed must be a whole number from 0 to 4294967295");
        } else if (word == "line") {
            for (const char c : argument) {
                if (!keys::isPrintable(static_cast<unsigned char>(c)))
                    return fail("a line can type only printable ASCII characters");
                script.keys.push_back({static_cast<unsigned char>(c), now});
            }
            script.keys.push_back({keys::Enter, now});
        } else if (word == "key") {
            const auto key = argument.empty() ? std::optional<KeyCode>(keys::Space) : keys::fromName(argument);
            if (!key)
                return fail("unknown key \"" + printable(argument) +
                            "\" (a printable character, Space, Enter, Backspace, Escape, Tab, Up, Down, Left, Right, "
                            "F1 to F12)");
            script.keys.push_back({*key, now});
        } else if (word == "wait") {
            const auto seconds = parseSeconds(argument);
            if (!seconds) return fail("a wait takes seconds, such as 2 or 0.25, to the microsecond");
            // Comparing with the time left, rather than adding first, keeps the sum within the
            // limit: now never exceeds MAX_SCRIPT_TIME.
            if (*seconds > MAX_SCRIPT_TIME - now) return fail("the waits add up to more than 1000000000 seconds");
            now += *seconds;
        } else if (word == "end" && script.format >= 3) {
            // The format line has to come before this one: until then the format is 1 and "end" is
            // an unknown event.
            const auto count = parseCount(argument);
            if (!count) return fail("the end line counts the keys, such as end 120");
            endCount = *count;
            if (*endCount != script.keys.size()) script.cutAfterLine = number - 1;
        } else {
            return fail("unknown event \"" + printable(word) + "\" (seed, line, key, wait, version" +
                        (script.format >= 3 ? ", format or end)" : " or format)"));
        }
    }
    // Without an end line, number still holds the last line read whole.
    if (script.format >= 3 && !endCount) script.cutAfterLine = number;
    return script;
}

ScriptText readScriptFile(const std::string& path) {
    ScriptText read;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {{}, std::strerror(errno)};
    // A read at a time, up to one byte past the limit: /dev/zero ends there too.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // A directory can be opened for reading and fails only here. Text read so far is dropped,
        // so a fault comes with empty text.
        if (n < 0) {
            read = {{}, std::strerror(errno)};
            break;
        }
        if (n == 0) break;
        read.text.append(buffer, static_cast<size_t>(n));
        // A file of exactly MAX_SCRIPT_BYTES is accepted; the shift by 20 turns the limit into 16
        // for the message.
        if (read.text.size() > MAX_SCRIPT_BYTES) {
            read = {{}, "longer than " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MiB, far more than any game"};
            break;
        }
    }
    ::close(fd);
    return read;
}

void pressScript(const Script& script, Keyboard& keyboard) {
    // parseScript only ever adds to its time, so its stamps never run backwards from key to key.
    for (const ScriptKey& k : script.keys) keyboard.press(k.key, k.stamp);
}

std::string_view programVersion() { return KELVANO_VERSION; }

ScriptOrigin scriptOrigin(const Script& script) {
    const std::string self = "this is " + std::string(programVersion());
    // The format is judged first, as it alone makes a script unreadable. Parsing stopped at the
    // format line, so the version is known only if it came before that.
    if (script.format > SCRIPT_FORMAT)
        return {false, "made by " + (script.version ? "kelvano " + *script.version : std::string("a later kelvano")) +
                           ", format " + std::to_string(script.format) + "; " + self + ", which reads formats up to " +
                           std::to_string(SCRIPT_FORMAT)};
    // Another version with a readable format still plays, with a note.
    if (script.version && *script.version != programVersion())
        return {true, "recorded with kelvano " + *script.version + "; " + self + ", and the day may sail differently"};
    return {};
}
