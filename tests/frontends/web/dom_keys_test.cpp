/*
 * Checks how pageKey sorts a browser's key name, with its modifiers and one more flag, into a
 * kind: a key for the game, one the page acts on itself, or one left to the browser. For game keys
 * the code handed on is checked as well.
 */
#include "frontends/web/dom_keys.h"

#include <gtest/gtest.h>

namespace {

using web::Modifiers;
using web::PageKey;
using web::pageKey;
using Kind = PageKey::Kind;

constexpr Modifiers NONE{}, CTRL{true, false, false}, ALT{false, true, false}, META{false, false, true};
// Browsers on Windows report AltGr as Ctrl and Alt held together, so this pair must not be taken
// for a Ctrl shortcut.
constexpr Modifiers ALT_GR{true, true, false};

TEST(PageKeys, KeysOfThePcReachTheGameAsTheWindowHandsThemOn) {
    // Function keys count on from keys::F1, so F5 is F1 + 4. F11 is not among them, since the page
    // keeps it for full screen.
    struct Case {
        const char* key;
        KeyCode code;
    } cases[] = {
        {"a", 'a'},
        {"Z", 'Z'},
        {" ", ' '},
        {"7", '7'},
        {".", '.'},
        {"~", '~'},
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
        {"F1", keys::F1},
        {"F5", keys::F1 + 4},
        {"F10", keys::F1 + 9},
        {"F12", keys::F12},
    };
    for (const Case& c : cases) {
        const PageKey k = pageKey(c.key, NONE, false);
        EXPECT_EQ(k.kind, Kind::game) << c.key;
        EXPECT_EQ(k.key, c.code) << c.key;
    }
    // A character typed with AltGr, or with Alt on a layout that types with it, is the character.
    EXPECT_EQ(pageKey("@", ALT_GR, false).key, '@');
    EXPECT_EQ(pageKey("@", ALT_GR, false).kind, Kind::game);
    EXPECT_EQ(pageKey("e", ALT, false).kind, Kind::game);
}

TEST(PageKeys, ThePagesOwnKeysNeverReachTheGame) {
    EXPECT_EQ(pageKey("F11", NONE, false).kind, Kind::fullscreen);
    EXPECT_EQ(pageKey("m", CTRL, false).kind, Kind::mute);
    EXPECT_EQ(pageKey("M", CTRL, false).kind, Kind::mute);
    // The last argument decides here: with false, the table above expects F1 to reach the game.
    EXPECT_EQ(pageKey("F1", NONE, true).kind, Kind::help);
}

TEST(PageKeys, TheBrowsersShortcutsAndKeysThePcLacksAreLeftToTheBrowser) {
    // Tab, F5 and PageDown are game keys when pressed alone; Ctrl hands them to the browser.
    for (const char* key : {"r", "w", "t", "R", "Tab", "F5", "PageDown"})
        EXPECT_EQ(pageKey(key, CTRL, false).kind, Kind::browser) << "Ctrl+" << key;
    EXPECT_EQ(pageKey("r", META, false).kind, Kind::browser);
    EXPECT_EQ(pageKey("m", META, false).kind, Kind::browser);
    // F0 and F13 lie just outside F1 to F12. The two bytes are one letter beyond ASCII, and 0x7f
    // comes right after '~', the last printable character.
    for (const char* key : {"Shift", "Control", "Alt", "Meta", "CapsLock", "Dead", "Unidentified", "F13", "F0", "Fx",
                            "\xc3\xa9", "\x7f", "AudioVolumeUp", ""})
        EXPECT_EQ(pageKey(key, NONE, false).kind, Kind::browser) << key;
}

}  // namespace
