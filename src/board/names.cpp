/*
 * Checks and trims names one code point at a time, both through decode. nameFault walks the whole
 * name and returns the first fault it meets, leaving length and visibility to the end. trimmedName
 * judges nothing: it cuts blanks and keeps malformed bytes, so a name trimmed first can still be
 * refused by nameFault.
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
// `s` must not be empty, as its first byte is read unchecked.
Decoded decode(std::string_view s) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return {lead, 1};
    size_t length = 0;
    // `least` is the smallest point that needs this length, to refuse overlong forms: C0 AF
    // decodes to 0x2F, under 0x80.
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
    // Comes before the loop, which would otherwise read past the end of a sequence cut short.
    if (s.size() < length) return {};
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return {};
        // Each further byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        point = point << 6 | (byte(i) & 0x3F);
    }
    if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return {};
    return {point, length};
}

bool isControl(uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

bool isBidiControl(uint32_t p) {
    return p == 0x061C || p == 0x200E || p == 0x200F || (p >= 0x202A && p <= 0x202E) || (p >= 0x2066 && p <= 0x2069);
}

bool isInvisibleFormat(uint32_t p) {
    return p == 0x00AD || p == 0x034F || p == 0x115F || p == 0x1160 || p == 0x180E || (p >= 0x200B && p <= 0x200D) ||
           (p >= 0x2060 && p <= 0x2064) || p == 0x3164 || p == 0xFEFF || p == 0xFFA0 || (p >= 0xFFF9 && p <= 0xFFFB) ||
           (p >= 0xE0000 && p <= 0xE007F);
}

bool isSeparator(uint32_t p) { return p == 0x2028 || p == 0x2029; }

bool isBlank(uint32_t p) {
    return p == 0x20 || p == 0xA0 || p == 0x1680 || (p >= 0x2000 && p <= 0x200A) || p == 0x202F || p == 0x205F ||
           p == 0x3000;
}

// What shows nothing by itself: a mark that joins the character before it,
// or a variation selector.
bool isMarkOnly(uint32_t p) {
    return (p >= 0x0300 && p <= 0x036F) || (p >= 0x1AB0 && p <= 0x1AFF) || (p >= 0x1DC0 && p <= 0x1DFF) ||
           (p >= 0x20D0 && p <= 0x20FF) || (p >= 0xFE00 && p <= 0xFE0F) || (p >= 0xFE20 && p <= 0xFE2F) ||
           (p >= 0xE0100 && p <= 0xE01EF);
}

}  // namespace

std::string nameFault(std::string_view name) {
    size_t characters = 0;
    bool visible = false;
    while (!name.empty()) {
        const Decoded d = decode(name);
        // Must return here: with 0 bytes to remove, the loop would never end.
        if (d.bytes == 0) return "the name is not valid UTF-8";
        if (isControl(d.point)) return "the name holds a control character";
        if (isBidiControl(d.point)) return "the name holds a bidirectional control, which would turn the text around it";
        if (isInvisibleFormat(d.point)) return "the name holds an invisible formatting character";
        if (isSeparator(d.point)) return "the name holds a line or paragraph separator";
        // One visible character is enough for the whole name; a mark counts as none, even after a
        // blank.
        visible = visible || (!isBlank(d.point) && !isMarkOnly(d.point));
        name.remove_prefix(d.bytes);
        ++characters;
    }
    // Asked before `visible`, which is false for an empty name too. Characters are code points, so
    // an e followed by U+0301 counts as two.
    if (characters == 0) return "a name is needed: give one with ?name=";
    if (characters > MAX_NAME_CHARACTERS) return "the name is longer than 24 characters";
    if (!visible) return "the name shows nothing: it is blanks alone";
    return {};
}

std::string trimmedName(std::string_view name) {
    // Blanks off the front, then off the back, each a whole character.
    for (Decoded d; !name.empty() && (d = decode(name)).bytes > 0 && isBlank(d.point);) name.remove_prefix(d.bytes);
    // `end` is the bytes walked, `kept` the end of the last character that is not blank: for "a b"
    // and two spaces, `end` reaches 5 and `kept` stays at 3. Blanks inside the name survive.
    size_t end = 0, kept = 0;
    for (std::string_view rest = name; !rest.empty();) {
        const Decoded d = decode(rest);
        // A malformed byte is stepped over alone and counts as not blank, so the walk goes on and
        // the byte is kept.
        const size_t step = d.bytes == 0 ? 1 : d.bytes;
        end += step;
        if (d.bytes == 0 || !isBlank(d.point)) kept = end;
        rest.remove_prefix(step);
    }
    return std::string(name.substr(0, kept));
}

}  // namespace board
