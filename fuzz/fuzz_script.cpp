// The headless script: whatever text it is given, an accepted script holds
// only keys the keyboard knows, stamped in order within the script's time,
// and reads back the same when written out again; one cut is cut after a line
// it has; a refused one names a line
// of the text, in a message that is printable ASCII whatever bytes the text holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/script.h"

namespace {

constexpr Micros LONGEST_SCRIPT = 1'000'000'000 * MICROS_PER_SECOND;

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}

void expect(bool held, const char* rule) {
    if (!held) broken(rule);
}

// The script written out again, one key a line, the waits between them.
std::string written(const Script& s) {
    std::string text;
    if (s.seed) text += "seed " + std::to_string(*s.seed) + "\n";
    Micros now = 0;
    for (const ScriptKey& k : s.keys) {
        if (k.stamp > now) {
            const Micros wait = k.stamp - now;
            char seconds[40];
            std::snprintf(seconds, sizeof seconds, "%lld.%06lld", static_cast<long long>(wait / MICROS_PER_SECOND),
                          static_cast<long long>(wait % MICROS_PER_SECOND));
            text += "wait " + std::string(seconds) + "\n";
            now = k.stamp;
        }
        expect(keys::isPrintable(k.key) || keys::fromName(keys::name(k.key)) == k.key,
               "a script holds a key the keyboard does not have");
        text += "key " + keys::name(k.key) + "\n";
    }
    return text;
}

bool printableOnly(std::string_view text) {
    for (const char c : text)
        if (c < 0x20 || c > 0x7e) return false;
    return true;
}

// Lines end with LF, CR or CR LF.
int lineCount(std::string_view text) {
    int lines = 0;
    for (size_t at = 0; at < text.size(); ++lines) {
        const size_t end = text.find_first_of("\r\n", at);
        at = end == std::string_view::npos ? text.size() : text.substr(end).starts_with("\r\n") ? end + 2 : end + 1;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = parseScript(text);
    if (const auto* error = std::get_if<ScriptError>(&parsed)) {
        expect(error->line >= 1 && error->line <= lineCount(text), "a refused script names a line it does not have");
        expect(!error->message.empty(), "a refused script says nothing");
        expect(printableOnly(error->message), "a refused script's message holds a byte a terminal could obey");
        return 0;
    }
    const Script& script = std::get<Script>(parsed);
    expect(printableOnly(scriptOrigin(script).note), "the note on a script's version holds a byte a terminal could obey");
    expect(!script.cutAfterLine || (script.format >= 3 && *script.cutAfterLine >= 0 && *script.cutAfterLine <= lineCount(text)),
           "a script is cut after a line it does not have, or cut with no end to lose");
    Micros last = 0;
    for (const ScriptKey& k : script.keys) {
        expect(k.stamp >= last, "a key is stamped before the key ahead of it");
        expect(k.stamp <= LONGEST_SCRIPT, "a key is stamped beyond the script's longest time");
        last = k.stamp;
    }

    const auto again = parseScript(written(script));
    const auto* reread = std::get_if<Script>(&again);
    expect(reread != nullptr, "a script written out again is refused");
    expect(reread->seed == script.seed, "a script written out again has another seed");
    expect(reread->keys.size() == script.keys.size(), "a script written out again has other keys");
    for (size_t k = 0; k < script.keys.size(); ++k)
        expect(reread->keys[k].key == script.keys[k].key && reread->keys[k].stamp == script.keys[k].stamp,
               "a script written out again has other keys");
    return 0;
}
