#pragma once

#include <string>
#include <string_view>

#include "pc/frontend.h"

namespace web {

// What the game waits for, as the touch screens' row of keys needs to know it.
struct Awaited {
    Wait wait = Wait::pause;
    std::string_view prompt;  // of a line entry, as the machine names it: the prompt "ENTER Y OR N "
    bool helm = false;        // in the race: a key typed now opens the helm at the player's next turn
    bool replay = false;      // the keys come from a recording: the player's go nowhere
    bool helpShown = false;
};

// The keys of the row that fit, by the names the page gives them ("0" to
// "9", ".", "-", letters, "Backspace", "Enter", "Space" for "go on", "F1",
// "Escape"), separated by blanks. An entry asking "ENTER C OR B" takes those
// two letters; any other entry takes a number. The help takes go on and
// Backspace, which turn its pages, and Back.
std::string fittingKeys(const Awaited& a);

}  // namespace web
