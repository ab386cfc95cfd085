#pragma once

#include <string>

#include "state/game.h"

// A row of the text screen without the blanks that fill it to 40 columns.
inline std::string shownRow(const Game& g, int row) {
    std::string s = g.pc.text.rowText(row);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}
