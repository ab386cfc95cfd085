#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"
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

// One of the chart's figures on a help page, drawn by the chart's own code:
// its pixels in the chart's colour numbers (0 the water, 3 white), shown in
// `colours`, inside a box of cells beside the words that name it.
struct HelpFigure {
    int row = 1, column = 1;    // the box's top left cell, from 1
    int rows = 1, columns = 1;  // the box's size in cells
    int width = 0, height = 0;  // the figure's pixels
    std::vector<uint8_t> pixels;  // row by row
    std::array<uint32_t, 4> colours{};  // 0xRRGGBB of each colour number

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The figure at most `width` x `height` pixels: reduced by the smallest whole
// factor that fits, a reduced pixel white where any pixel it stands for is,
// so that no one-pixel line is lost. As it is where it fits.
HelpFigure reducedFigure(const HelpFigure& figure, int width, int height);

// The help is a few pages, each a 40 x 25 screen of its own with at most 20
// rows that hold anything, so that a short terminal shows it whole: how to
// play and the keys, the key to the chart, the helm and the heel picture.
constexpr int HELP_PAGES = 3;

// How the help names its own keys: by the keyboard's names, or by the
// labels of a touch screen's row of keys (Help, Back, go on).
enum class KeyNames { keyboard, touch };

// A help page as lines, a line a row of the screen from the top (empty lines
// keep a row free; a figure's rows are empty lines). `page` from 0. The keys
// are F1 and Escape, the keys that turn the pages, then `frontendKeys`; up to
// five keys of a frontend fit.
std::vector<HelpLine> helpPage(int page, std::span<const HelpKey> frontendKeys, KeyNames names = KeyNames::keyboard);

// A help page on a text screen of its own, to show over the game's picture
// in the frontend's own way: white on blue, the headings yellow, with the
// chart's figures in their boxes.
struct HelpScreen {
    TextScreen text;
    std::vector<HelpFigure> figures;
};
HelpScreen helpScreen(int page, std::span<const HelpKey> frontendKeys, KeyNames names = KeyNames::keyboard);

// The page a key turns the help to from `page`: Space, Page Down or an arrow
// right or down the next (after the last, the first again), Page Up,
// Backspace or an arrow left or up the one before. None for other keys.
std::optional<int> turnHelpPage(int page, KeyCode key);

// The status line while the help shows.
constexpr std::string_view HELP_SHOWN = "help: F1 or Escape goes back to the game";
constexpr std::string_view HELP_SHOWN_TAPPED = "help: Help or Back goes back to the game";

}  // namespace status
