#pragma once

#include <cstdint>
#include <string>

namespace terminal {

// How much colour the terminal shows.
enum class ColourMode {
    none,       // TERM=dumb or NO_COLOR: characters only
    sixteen,    // the sixteen standard SGR colours
    trueColour  // 24-bit SGR
};

// From the values of TERM, COLORTERM and NO_COLOR (null when unset).
ColourMode colourModeFor(const char* term, const char* colorTerm, const char* noColor);

// The standard SGR colour (0-7 normal, 8-15 bright) nearest to an 0xRRGGBB colour.
int nearestSgrColour(uint32_t rgb);

// The SGR sequence that selects a foreground and a background, or only the
// one of them asked for; empty without colour.
std::string penSequence(ColourMode mode, uint32_t foreground, uint32_t background, bool setForeground = true,
                        bool setBackground = true);

}  // namespace terminal
