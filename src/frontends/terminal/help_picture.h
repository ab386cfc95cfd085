#pragma once

#include "frontends/status/help_page.h"
#include "frontends/terminal/picture.h"

namespace terminal {

// The rows of a help page that hold words or a figure.
int rowsHeld(const status::HelpScreen& help);

// A help page centred in the terminal, in the border colour around it. A
// terminal shorter than the page leaves out its empty rows, from the bottom
// first (no page has more than 20 rows that hold anything). The chart's
// figures are drawn in their boxes in braille, or in half-blocks where the
// terminal lacks braille, reduced where they do not fit; `colour`: in the
// chart's colours, else white dots alone.
Picture helpPicture(const status::HelpScreen& help, int columns, int rows, bool braille, bool colour);

}  // namespace terminal
