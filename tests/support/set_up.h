#pragma once

// The set-up of a game as a script, or as keys pressed into a game in the
// test's own process.

#include <string>
#include <string_view>

#include "pc/keyboard.h"
#include "state/game.h"

// Every set-up answer after the difficulty: Enter for each screen that waits
// for a key (an Enter that reaches an entry instead is refused there, so the
// answers after it still meet their prompts), the end to start at (B the
// buoy, C the committee boat), the pointing angle and the sail power (1 full
// sails).
inline std::string restOfSetUp(std::string_view end = "B", int pointing = 45, int sails = 1) {
    return "key Enter\n"  // the weather forecast
           "key Enter\n"  // the tide
           "key Enter\n"  // the wind at the starting line
           "key Enter\n"  // the chart
           "line " + std::string(end) + "\n"
           "line " + std::to_string(pointing) + "\n"
           "line " + std::to_string(sails) + "\n";
}

// The whole set-up, from the difficulty on.
inline std::string setUpScript(int difficulty = 5, std::string_view end = "B", int pointing = 45, int sails = 1) {
    return "line " + std::to_string(difficulty) + "\n" + restOfSetUp(end, pointing, sails);
}

// The same answers pressed into the key buffer, all at time 0.
inline void pressSetUp(Game& g, int difficulty = 5, std::string_view end = "B") {
    const auto type = [&](const std::string& line) {
        for (const char ch : line) g.pc.keyboard.press(static_cast<unsigned char>(ch), 0);
        g.pc.keyboard.press(keys::Enter, 0);
    };
    type(std::to_string(difficulty));
    for (int screen = 0; screen < 4; ++screen) g.pc.keyboard.press(keys::Enter, 0);
    type(std::string(end));
    type("45");
    type("1");
}
