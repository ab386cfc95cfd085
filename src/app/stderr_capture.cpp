/*
 * Points the standard error descriptor at a file in memory while a callback runs, then puts it
 * back and returns what was written as lines.
 */
#include "app/stderr_capture.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

std::vector<std::string> libraryLines(const std::function<void()>& run) {
    // Text buffered earlier must reach the real stderr, not the capture.
    std::fflush(stderr);
    const int held = memfd_create("kelvano-library-lines", MFD_CLOEXEC);
    const int kept = held < 0 ? -1 : dup(STDERR_FILENO);
    if (kept < 0) {
        if (held >= 0) close(held);
        run();
        return {};
    }
    dup2(held, STDERR_FILENO);
    const auto giveBack = [&] {
        std::fflush(stderr);
        dup2(kept, STDERR_FILENO);
        close(kept);
    };
    try {
        run();
    } catch (...) {
        giveBack();
        close(held);
        throw;
    }
    giveBack();
    std::string text;
    char buffer[4096];
    ssize_t n;
    // Reads by offset from 0, since the writes left the file's own position at its end.
    for (off_t at = 0; (n = pread(held, buffer, sizeof buffer, at)) > 0; at += n) text.append(buffer, static_cast<size_t>(n));
    close(held);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("kelvano: ")) line.erase(0, 9);
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}
