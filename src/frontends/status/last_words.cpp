#include "frontends/status/last_words.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

namespace status {

namespace {

char words[4096];
volatile sig_atomic_t wordsSize = 0;

}  // namespace

void setLastWords(std::string_view text) {
    wordsSize = 0;
    const size_t size = std::min(text.size(), sizeof words);
    std::copy_n(text.data(), size, words);
    wordsSize = static_cast<sig_atomic_t>(size);
}

void sayLastWords() {
    const char* data = words;
    size_t left = static_cast<size_t>(wordsSize);
    while (left > 0) {
        const ssize_t n = ::write(STDERR_FILENO, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        left -= static_cast<size_t>(n);
    }
}

}  // namespace status
