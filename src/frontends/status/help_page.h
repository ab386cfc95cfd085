#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/text_screen.h"

namespace status {

// A key of the frontend itself, for the help page: "F11, Alt+Enter" and what it does.
struct HelpKey {
    std::string_view keys;
    std::string_view does;
};

struct HelpLine {
    std::string text;  // at most 40 characters
    bool heading = false;
};

// The help page, a line a row of the 40 x 25 screen: how to play, the helm
// dialogs, and the keys, F1 and Escape first and then `frontendKeys`. Up to
// five keys of a frontend fit.
std::vector<HelpLine> helpPage(std::span<const HelpKey> frontendKeys);

// The help page on a text screen of its own, to show over the game's picture
// in the frontend's own way: white on blue, the headings yellow.
TextScreen helpScreen(std::span<const HelpKey> frontendKeys);

// The status line while the help shows.
constexpr std::string_view HELP_SHOWN = "help: F1 or Escape goes back to the game";

}  // namespace status
