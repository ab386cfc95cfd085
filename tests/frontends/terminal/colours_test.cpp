/*
 * Checks how the terminal's colours are chosen and written. The environment gives a mode, and
 * penSequence turns a foreground and a background into the escape sequence for that mode, empty
 * when there are no colours. The sixteen-colour mode goes through nearestSgrColour first.
 */
#include "frontends/terminal/colours.h"

#include <gtest/gtest.h>

#include "pc/graphics.h"

namespace terminal {

namespace {

TEST(ColourMode, FollowsTheEnvironment) {
    struct Case {
        const char *term, *colorTerm, *noColor;
        ColourMode mode;
    };
    // A TERM of dumb or a NO_COLOR with a value wins over COLORTERM. Only truecolor and 24bit ask
    // for full colour; another value such as yes leaves sixteen.
    const Case cases[] = {
        {"xterm-256color", "truecolor", nullptr, ColourMode::trueColour},
        {"xterm", "24bit", nullptr, ColourMode::trueColour},
        {"xterm", nullptr, nullptr, ColourMode::sixteen},
        {"linux", "yes", nullptr, ColourMode::sixteen},
        {nullptr, nullptr, nullptr, ColourMode::sixteen},
        {"dumb", "truecolor", nullptr, ColourMode::none},
        {"xterm", "truecolor", "1", ColourMode::none},
        {"xterm", "truecolor", "", ColourMode::trueColour},  // NO_COLOR counts only when it has a value
    };
    for (const Case& c : cases)
        EXPECT_EQ(colourModeFor(c.term, c.colorTerm, c.noColor), c.mode)
            << (c.term ? c.term : "-") << " " << (c.colorTerm ? c.colorTerm : "-") << " "
            << (c.noColor ? c.noColor : "-");
}

TEST(ColourMode, EveryRgbiColourHasItsOwnSgrColour) {
    // blue is SGR 4, brown SGR 3, light cyan bright 6 ...
    const int sgrOfRgbi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
    for (int c = 0; c < 16; ++c) EXPECT_EQ(nearestSgrColour(rgbiColour(c)), sgrOfRgbi[c]) << "RGBI colour " << c;
    EXPECT_EQ(nearestSgrColour(0xB000B0), 5);  // near magenta
    EXPECT_EQ(nearestSgrColour(0xF0F0F0), 15);
}

TEST(ColourMode, PenSequences) {
    EXPECT_EQ(penSequence(ColourMode::trueColour, rgbiColour(7), rgbiColour(5)),
              "\x1b[38;2;170;170;170;48;2;170;0;170m");
    EXPECT_EQ(penSequence(ColourMode::sixteen, rgbiColour(7), rgbiColour(5)), "\x1b[37;45m");
    // Bright foregrounds count from 90 and plain backgrounds from 40: white is 90 + 7, and RGBI
    // blue is SGR 4, so 40 + 4.
    EXPECT_EQ(penSequence(ColourMode::sixteen, rgbiColour(15), rgbiColour(1)), "\x1b[97;44m");
    EXPECT_EQ(penSequence(ColourMode::none, rgbiColour(15), rgbiColour(1)), "");
    // The last two arguments say whether the foreground and the background are written, so a pen
    // can change one and leave the other.
    EXPECT_EQ(penSequence(ColourMode::trueColour, rgbiColour(15), rgbiColour(1), true, false),
              "\x1b[38;2;255;255;255m");
    EXPECT_EQ(penSequence(ColourMode::sixteen, rgbiColour(15), rgbiColour(1), false, true), "\x1b[44m");
}

}  // namespace

}  // namespace terminal
