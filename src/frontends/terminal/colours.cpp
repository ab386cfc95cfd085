/*
 * Chooses how much colour to use from the environment's values and builds the escape sequences
 * that set the pen. With 24-bit colour the RGB value goes out as it is; with sixteen it is first
 * matched to the nearest standard colour. Without colour the sequence is empty, so callers can
 * append it regardless.
 */
#include "frontends/terminal/colours.h"

#include <cstring>

#include "pc/graphics.h"

namespace terminal {

namespace {

// The SGR colours in their own order (black, red, green, yellow, blue,
// magenta, cyan, white, then bright), as the RGBI colours that show them.
constexpr int RGBI_OF_SGR[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// The sum of the squared differences of blue, green and red; no root is taken, as only the order
// of distances matters.
int channelDistance(uint32_t a, uint32_t b) {
    int sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

void appendTrueColour(std::string& out, int selector, uint32_t rgb) {
    out += std::to_string(selector) + ";2;" + std::to_string((rgb >> 16) & 0xFF) + ';' +
           std::to_string((rgb >> 8) & 0xFF) + ';' + std::to_string(rgb & 0xFF);
}

// One colour of the pen: the foreground's codes, or ten more for the background.
void appendPenColour(std::string& out, ColourMode mode, uint32_t rgb, bool background) {
    const int plus = background ? 10 : 0;
    if (mode == ColourMode::trueColour) {
        appendTrueColour(out, 38 + plus, rgb);
        return;
    }
    const int n = nearestSgrColour(rgb);
    // Bright colours have codes of their own: n = 12 gives 94 as foreground and 104 as background.
    out += std::to_string((n < 8 ? 30 + n : 90 + n - 8) + plus);
}

}  // namespace

ColourMode colourModeFor(const char* term, const char* colorTerm, const char* noColor) {
    // This comes first, so NO_COLOR wins over COLORTERM; set but empty, it counts as unset.
    if (noColor && *noColor) return ColourMode::none;
    if (term && std::strcmp(term, "dumb") == 0) return ColourMode::none;
    if (colorTerm && (std::strcmp(colorTerm, "truecolor") == 0 || std::strcmp(colorTerm, "24bit") == 0))
        return ColourMode::trueColour;
    return ColourMode::sixteen;
}

int nearestSgrColour(uint32_t rgb) {
    int best = 0;
    for (int i = 1; i < 16; ++i)
        if (channelDistance(rgb, rgbiColour(RGBI_OF_SGR[i])) < channelDistance(rgb, rgbiColour(RGBI_OF_SGR[best])))
            best = i;
    return best;
}

std::string penSequence(ColourMode mode, uint32_t foreground, uint32_t background, bool setForeground,
                        bool setBackground) {
    if (mode == ColourMode::none || !(setForeground || setBackground)) return {};
    std::string out = "\x1b[";
    if (setForeground) appendPenColour(out, mode, foreground, false);
    // Both colours share one sequence, such as 93;44 between the bracket and the m.
    if (setForeground && setBackground) out += ';';
    if (setBackground) appendPenColour(out, mode, background, true);
    return out + 'm';
}

}  // namespace terminal
