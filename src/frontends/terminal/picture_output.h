#pragma once

#include <string>

#include "frontends/terminal/colours.h"
#include "frontends/terminal/picture.h"

namespace terminal {

// The bytes that turn the terminal from `before` into `after`: only the cells
// that differ are written, runs of blanks are erased rather than written.
// Without `before` (or at another size) every cell is written.
std::string pictureChanges(const Picture* before, const Picture& after, ColourMode mode);

// The cursor moved to a cell, from 0.
std::string moveTo(int column, int row);

// A character as UTF-8.
void appendUtf8(std::string& out, char32_t glyph);

}  // namespace terminal
