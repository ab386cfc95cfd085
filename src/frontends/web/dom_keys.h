#pragma once

#include <string_view>

#include "pc/keyboard.h"

namespace web {

// What a key pressed on the page does: it is a key for the game, one of the
// page's own, or it is left to the browser (a shortcut such as Ctrl+R, or a
// key the PC's keyboard does not have).
struct PageKey {
    enum class Kind { browser, game, fullscreen, mute, help };
    Kind kind = Kind::browser;
    KeyCode key = 0;  // for the game
};

struct Modifiers {
    bool ctrl = false, alt = false, meta = false;
};

// `key` is the key as the browser names it (KeyboardEvent.key): a typed
// character, or a name such as "Enter", "ArrowUp" or "F5". `helpKey`: F1
// shows the page's help rather than reaching the game.
PageKey pageKey(std::string_view key, Modifiers held, bool helpKey);

}  // namespace web
