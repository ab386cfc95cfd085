#pragma once

#include <string>

// A fault of the program's surroundings: status 1 with one line on stderr.
struct Fault {
    std::string message;
};
// A command line or script that is wrong: status 2.
struct Mistake {
    std::string message;
};

// A line on stderr. Whatever it quotes was made printable where it was
// quoted; this holds for the libraries' messages too.
void say(const std::string& message);

// Text on standard output, written out at once; false when it could not be.
bool print(const std::string& text);
