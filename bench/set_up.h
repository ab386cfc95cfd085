#pragma once

#include <cstdint>
#include <memory>

#include "state/game.h"

// The answers of a whole game typed ahead: difficulty 5, a key for each of
// the forecast, the tide, the wind data and the chart, the buoy end, pointing
// at 45 degrees on full sails; the helm is then left alone.
inline void typeSetUp(Game& g) {
    for (const char* line : {"5", " ", " ", " ", " ", "b", "45", "1"}) {
        const std::string text = line;
        if (text == " ") {
            g.pc.keyboard.press(' ', 0);
            continue;
        }
        for (const char c : text) g.pc.keyboard.press(c, 0);
        g.pc.keyboard.press(keys::Enter, 0);
    }
}

// A game of the seed just after its first race step, the chart drawn.
std::unique_ptr<Game> gameAtTheStart(uint32_t seed);
