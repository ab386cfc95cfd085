/*
 * Quotes bytes piece by piece, a plain character or a whole four-character escape, so the cut
 * never splits an escape.
 */
#include "pc/printable.h"

#include <cstdio>

std::string printable(std::string_view bytes, size_t longest) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        char piece[5] = {c, '\0'};
        if (u < 0x20 || u > 0x7E) std::snprintf(piece, sizeof piece, "\\x%02x", u);
        const std::string_view p(piece);
        // The dots come on top of `longest`.
        if (out.size() + p.size() > longest) return out + "...";
        out += p;
    }
    return out;
}
