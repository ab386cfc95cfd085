#pragma once

#include <string_view>

#include "pc/keyboard.h"
#include "state/game.h"

// The key that interrupts the race, then the player's typed answers, each
// ended by Enter: all waiting in the key buffer before the dialog looks.
inline void pressKeyAndAnswer(Game& g, std::initializer_list<std::string_view> answers) {
    g.pc.keyboard.press('x', 0);
    for (std::string_view a : answers) {
        for (char c : a) g.pc.keyboard.press(c, 0);
        g.pc.keyboard.press(keys::Enter, 0);
    }
}
