#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace terminal {

// Turns the bytes a terminal sends into keys: characters, Enter, Backspace,
// Tab, Escape, and the escape sequences of the arrow and function keys, each
// sequence one key. Sequences of other keys and terminal replies (kitty's
// about images among them) are dropped.
class KeyDecoder {
public:
    std::vector<KeyCode> feed(std::string_view bytes);
    // An escape sequence has begun and not ended: a lone Escape key, unless
    // the rest of the sequence follows at once.
    bool pending() const { return !held_.empty(); }
    // No more bytes came: what is held is the Escape key and what followed it.
    std::vector<KeyCode> flush();

private:
    void take(char byte, std::vector<KeyCode>& keys);
    void plainByte(unsigned char byte, std::vector<KeyCode>& keys);
    void finishSequence(std::vector<KeyCode>& keys);

    std::string held_;                  // the escape sequence so far, from its ESC
    bool afterCarriageReturn_ = false;  // a line feed right after CR is the same Enter
};

}  // namespace terminal
