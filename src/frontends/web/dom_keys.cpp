/*
 * Sorts a key pressed on the page into one for the game, one of the page's own or one left to the
 * browser. pageKey tests in a fixed order: the page's keys, shortcuts, single characters, function
 * keys, then the table of names. A key that matches nothing comes back as a default PageKey, which
 * means the browser.
 */
#include "frontends/web/dom_keys.h"

#include <array>
#include <utility>

namespace web {

namespace {

constexpr std::array<std::pair<std::string_view, KeyCode>, 14> NAMED{{
    {"Enter", keys::Enter},
    {"Backspace", keys::Backspace},
    {"Tab", keys::Tab},
    {"Escape", keys::Escape},
    {"ArrowUp", keys::Up},
    {"ArrowDown", keys::Down},
    {"ArrowLeft", keys::Left},
    {"ArrowRight", keys::Right},
    {"Home", keys::Home},
    {"End", keys::End},
    {"PageUp", keys::PageUp},
    {"PageDown", keys::PageDown},
    {"Insert", keys::Insert},
    {"Delete", keys::Delete},
}};

// F1 to F12 as their number, 0 for any other name.
int functionKey(std::string_view key) {
    // At most two digits follow the F, so n cannot overflow.
    if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return 0;
    int n = 0;
    for (const char c : key.substr(1)) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n >= 1 && n <= 12 ? n : 0;
}

PageKey forGame(KeyCode key) { return {PageKey::Kind::game, key}; }

}  // namespace

PageKey pageKey(std::string_view key, Modifiers held, bool helpKey) {
    // Ctrl and Alt together are AltGr on some systems: it types characters.
    const bool altGr = held.ctrl && held.alt;
    const bool shortcut = (held.ctrl && !altGr) || held.meta;
    if (key == "F11") return {PageKey::Kind::fullscreen, 0};
    // Stands before the shortcut test, which would otherwise leave Ctrl+M to the browser.
    if (held.ctrl && !held.alt && !held.meta && (key == "m" || key == "M")) return {PageKey::Kind::mute, 0};
    // The browser's own shortcuts stay the browser's.
    if (shortcut) return {};
    if (key.size() == 1) {
        const auto c = static_cast<unsigned char>(key[0]);
        return keys::isPrintable(c) ? forGame(c) : PageKey{};
    }
    if (const int f = functionKey(key)) {
        if (f == 1 && helpKey) return {PageKey::Kind::help, 0};
        // Counts on the codes following one another: "F5" gives f = 5 and so keys::F1 + 4.
        return forGame(keys::F1 + (f - 1));
    }
    for (const auto& [name, code] : NAMED)
        if (key == name) return forGame(code);
    return {};
}

}  // namespace web
