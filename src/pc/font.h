#pragma once

#include <array>
#include <cstdint>

// One character cell of the text screen: eight rows from the top, the most
// significant bit the leftmost pixel.
using Glyph = std::array<uint8_t, 8>;

// The glyphs of the characters 32 (blank) to 126, read from a console font
// when the program is built.
extern const std::array<Glyph, 95> PRINTABLE_GLYPHS;

// A character outside printable ASCII shows as a blank.
inline const Glyph& glyphFor(char c) {
    const int code = static_cast<unsigned char>(c);
    return PRINTABLE_GLYPHS[code >= 32 && code <= 126 ? code - 32 : 0];
}
