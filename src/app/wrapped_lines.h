#pragma once

#include <string>
#include <string_view>

// Lines of text for a terminal `columns` wide, each broken at its blanks so
// that no word is cut where the terminal would wrap it; a word longer than a
// line keeps its own.
std::string wrappedAtBlanks(std::string_view text, int columns);

// The same for the terminal that `fd` is, at its width; as it is when `fd` is none.
std::string wrappedFor(int fd, std::string_view text);
