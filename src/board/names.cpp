/*
 * Checks a name by walking it one UTF-8 sequence at a time: each is decoded, tested and cut off
 * the front, so the leftmost fault decides the message, and the length is judged only once the
 * whole name has passed.
 */
#include "board/names.h"

#include <cstdint>

namespace board {

namespace {

// The code point at the start of `s`, and its length in bytes; 0 bytes
// when the sequence is not valid UTF-8.
struct Decoded {
    uint32_t point = 0;
    size_t bytes = 0;
};
// Reads the first byte unchecked, so `s` must not be empty; the loop in nameFault sees to that.
Decoded decode(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    uint32_t point = 0, least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, point = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, point = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, point = lead & 0x07, least = 0x10000;
    } else {
        return {};
    }
    if (s.size() < length) return {};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        point = point << 6 | (byte(i) & 0x3F);
    }
    // C0 80 has the right bit pattern but decodes to 0, below the 0x80 that two bytes must reach,
    // so it is refused as overlong.
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
    return {point, length};
}

bool isControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

}  // namespace

std::string nameFault(std::string_view name) {
    size_t characters = 0;
    while (!name.empty()) {
        const Decoded d = decode(name);
        if (d.bytes == 0) return "the name is not valid UTF-8";
        if (isControl(d.point)) return "the name holds a control character";
        name.remove_prefix(d.bytes);
        // Counts code points, not bytes: a letter and a combining accent after it make two.
        ++characters;
    }
    if (characters == 0) return "a name is needed: give one with ?name=";
    if (characters > MAX_NAME_CHARACTERS) return "the name is longer than 24 characters";
    return {};
}

}  // namespace board
