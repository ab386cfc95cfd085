#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text from outside the program (a script's line, a file name, an argument)
// as it may be quoted in a message to a terminal: printable ASCII as it is,
// every other byte as \xNN, so that no escape sequence in it ever reaches the
// terminal. Longer than `longest` characters, it is cut there and ends in "...".
std::string printable(std::string_view bytes, size_t longest = 60);
