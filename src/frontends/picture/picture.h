#pragma once

#include <array>
#include <cstdint>

#include "frontends/status/help_page.h"
#include "pc/text_screen.h"

class Machine;

namespace picture {

// What the monitor shows: the 320 x 200 screen inside a frame of the border
// colour, as the overscan around the picture of a monitor of the time.
struct Picture {
    static constexpr int FRAME_X = 16;  // border pixels left and right of the screen
    static constexpr int FRAME_Y = 14;  // border lines above and below it
    static constexpr int SCREEN_WIDTH = 320, SCREEN_HEIGHT = 200;
    static constexpr int WIDTH = SCREEN_WIDTH + 2 * FRAME_X;
    static constexpr int HEIGHT = SCREEN_HEIGHT + 2 * FRAME_Y;
    // A pixel of the monitor is this many times as tall as wide: 320 x 200 fills a 4:3 tube.
    static constexpr float PIXEL_ASPECT = 1.2f;

    std::array<uint32_t, WIDTH * HEIGHT> pixels{};  // 0xRRGGBB, row by row

    bool operator==(const Picture&) const = default;
};

// The screen being shown: the text screen in its 8 x 8 font with the cursor
// when it is on and `cursorLit`, or the graphics screen in its colours.
void composePicture(const Machine& pc, bool cursorLit, Picture& out);

// A text screen of the frontend's own (the help page) in the monitor's font
// and colours, inside its border.
void composeTextScreen(const TextScreen& text, Picture& out);

// A help page: its text screen, and the chart's figures in their boxes at
// the chart's own pixels, centred (reduced where one would not fit).
void composeHelpScreen(const status::HelpScreen& help, Picture& out);

// A text cursor to blink: on the text screen when it is shown there.
bool cursorVisible(const Machine& pc);

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Rect&) const = default;
};

// How the picture fills a window of the given size in pixels: first
// enlarged by whole multiples with sharp pixels, then smoothly reduced to
// `shown`, centred between black bars.
struct Scaling {
    int xMultiple = 1, yMultiple = 1;
    Rect shown;
    bool smooth = true;  // false: the multiples are shown as they are
};

// With `integerOnly` the multiples are shown as they are, the pair that fits
// whose ratio is nearest the pixel's shape: 5:6 for the monitor's, n:n square.
Scaling fitPicture(int windowWidth, int windowHeight, bool squarePixels, bool integerOnly);

// The picture drawn as `s` shows it into `canvas` (w x h pixels, 0xRRGGBB,
// row by row), within `region` of the canvas only; black outside `s.shown`.
void scalePicture(const Picture& picture, const Scaling& s, uint32_t* canvas, int w, int h, const Rect& region);

// The part of the canvas that shows the picture's pixels inside `changed`
// (in picture pixels), with the neighbours that the smoothing mixes in.
Rect regionShowing(const Rect& changed, const Scaling& s, int w, int h);

// The smallest rectangle of picture pixels where the two pictures differ; empty (w 0) when they are the same.
Rect difference(const Picture& a, const Picture& b);

// The largest whole multiple of the picture that fits comfortably on a desktop
// of this size; with `integerOnly`, the size of the multiples it will be shown at.
Rect initialWindow(int desktopWidth, int desktopHeight, bool squarePixels, bool integerOnly);

}  // namespace picture
