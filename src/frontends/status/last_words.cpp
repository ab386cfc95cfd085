/*
 * Keeps a text of up to 4096 bytes and one function pointer in static storage, so that code which
 * ends the program can write the one and call the other without allocating.
 */
#include "frontends/status/last_words.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace status {

namespace {

char words[4096];
volatile sig_atomic_t wordsSize = 0;
void (*volatile lastAct)() = nullptr;

}  // namespace

void setLastWords(std::string_view text) {
    wordsSize = 0;
    const size_t size = std::min(text.size(), sizeof words);
    std::copy_n(text.data(), size, words);
    wordsSize = static_cast<sig_atomic_t>(size);
}

void setLastAct(void (*act)()) { lastAct = act; }

void doLastAct() {
    // Cleared before the call, so an `act` that gets back here finds null and is not run twice.
    void (*act)() = lastAct;
    lastAct = nullptr;
    if (act) act();
}

void sayLastWords() { writeAll(STDERR_FILENO, {words, static_cast<size_t>(wordsSize)}); }

void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR) continue;
        // An error other than an interrupted call drops the rest.
        if (n <= 0) return;
        text.remove_prefix(static_cast<size_t>(n));
    }
}

}  // namespace status
