/*
 * Writes the program's messages to stderr, each with its name in front, and its plain text to
 * stdout.
 */
#include "app/messages.h"

#include <cstdio>

#include "pc/printable.h"

void say(const std::string& message) {
    const std::string line = "kelvano: " + printable(message, std::string::npos) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

bool print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}
