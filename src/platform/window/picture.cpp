/*
 * Turns the machine's screen, text or graphics, into one framed picture of RGB pixels, and works
 * out how large to show it. composePicture fills the whole picture with the border's colour first
 * and then draws the cells or pixels inside it, so the frame is what the second step leaves
 * uncovered. fitPicture and initialWindow touch no pixels: they turn the size of a window or
 * desktop into a scale, and share heightFactor so that both agree on the pixel shape.
 */
#include "platform/window/picture.h"

#include <algorithm>
#include <cmath>

#include "platform/machine.h"
#include "platform/window/font.h"

namespace {

constexpr int CELL = 8;               // pixels of a character cell, both ways
constexpr int CURSOR_FIRST_LINE = 6;  // the text cursor is the cell's two bottom lines
constexpr float DESKTOP_SHARE = 0.85f;  // of the desktop a new window may take

size_t at(int x, int y) { return static_cast<size_t>(y * Picture::WIDTH + x); }

void fillFrame(Picture& out, uint32_t colour) { out.pixels.fill(colour); }

void composeText(const TextScreen& text, bool cursorLit, Picture& out) {
    for (int row = 1; row <= TextScreen::ROWS; ++row) {
        for (int column = 1; column <= TextScreen::COLUMNS; ++column) {
            const Cell& cell = text.cell(row, column);
            const uint32_t fg = rgbiColour(cell.fg), bg = rgbiColour(cell.bg);
            const Glyph& glyph = glyphFor(cell.ch);
            const bool cursorHere = cursorLit && row == text.row() && column == text.column();
            // Rows and columns count from 1: cell (1, 1) starts at the frame's inner corner, row
            // 2, column 3 lies 16 pixels right of it and 8 down.
            const int left = Picture::FRAME_X + (column - 1) * CELL, top = Picture::FRAME_Y + (row - 1) * CELL;
            for (int line = 0; line < CELL; ++line) {
                const bool cursorLine = cursorHere && line >= CURSOR_FIRST_LINE;
                for (int dot = 0; dot < CELL; ++dot) {
                    // The glyph's top bit is its leftmost dot: dot 0 tests 0x80, dot 7 tests 0x01.
                    // A cursor line is lit across the cell, whatever the glyph holds.
                    const bool lit = cursorLine || (glyph[static_cast<size_t>(line)] & (0x80 >> dot));
                    out.pixels[at(left + dot, top + line)] = lit ? fg : bg;
                }
            }
        }
    }
}

void composeGraphics(const Graphics& graphics, Picture& out) {
    const auto colours = graphics.shownColours();
    const auto& pixels = graphics.pixels();
    // The mask with 3 keeps the index inside the four colours, whatever the pixel's byte.
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            out.pixels[at(Picture::FRAME_X + x, Picture::FRAME_Y + y)] =
                colours[pixels[static_cast<size_t>(y * Graphics::WIDTH + x)] & 3];
}

float heightFactor(bool squarePixels) { return squarePixels ? 1.0f : Picture::PIXEL_ASPECT; }

}  // namespace

bool cursorVisible(const Machine& pc) { return !pc.graphicsShown() && pc.text.cursorShown(); }

void composePicture(const Machine& pc, bool cursorLit, Picture& out) {
    if (pc.graphicsShown()) {
        // In four-colour graphics the border shows the background colour.
        fillFrame(out, pc.graphics.shownColours()[0]);
        composeGraphics(pc.graphics, out);
    } else {
        fillFrame(out, rgbiColour(pc.text.border()));
        composeText(pc.text, cursorLit && cursorVisible(pc), out);
    }
}

Scaling fitPicture(int windowWidth, int windowHeight, bool squarePixels, bool integerOnly) {
    Scaling s;
    const float tall = heightFactor(squarePixels);
    if (integerOnly) {
        // Whole multiples both ways, the height's the nearest to the pixel aspect.
        int n = 1;
        // With a height factor of 1.2, k = 3 gives 3.6 and so 4 rows for 3 columns.
        const auto yFor = [&](int k) { return std::max(1, static_cast<int>(std::lround(static_cast<float>(k) * tall))); };
        while (Picture::WIDTH * (n + 1) <= windowWidth && Picture::HEIGHT * yFor(n + 1) <= windowHeight) ++n;
        s.xMultiple = n;
        s.yMultiple = yFor(n);
        s.shown.w = Picture::WIDTH * s.xMultiple;
        s.shown.h = Picture::HEIGHT * s.yMultiple;
        s.smooth = false;
    } else {
        const float fullHeight = static_cast<float>(Picture::HEIGHT) * tall;
        // The smaller ratio wins, so the whole picture fits and the other direction is left with
        // bars.
        const float scale = std::min(static_cast<float>(windowWidth) / static_cast<float>(Picture::WIDTH),
                                     static_cast<float>(windowHeight) / fullHeight);
        s.shown.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(Picture::WIDTH) * scale)));
        s.shown.h = std::max(1, static_cast<int>(std::lround(fullHeight * scale)));
        // Rounded up to the least whole multiple that covers the shown size: one pixel more than
        // twice the width gives 3. Smoothing is needed unless both sizes are exact multiples.
        s.xMultiple = std::max(1, (s.shown.w + Picture::WIDTH - 1) / Picture::WIDTH);
        s.yMultiple = std::max(1, (s.shown.h + Picture::HEIGHT - 1) / Picture::HEIGHT);
        s.smooth = s.shown.w != Picture::WIDTH * s.xMultiple || s.shown.h != Picture::HEIGHT * s.yMultiple;
    }
    // Negative when the window is smaller than the picture at multiple 1, the least there is; the
    // picture then overhangs on both sides.
    s.shown.x = (windowWidth - s.shown.w) / 2;
    s.shown.y = (windowHeight - s.shown.h) / 2;
    return s;
}

Rect initialWindow(int desktopWidth, int desktopHeight, bool squarePixels) {
    const float roomW = static_cast<float>(desktopWidth) * DESKTOP_SHARE;
    const float roomH = static_cast<float>(desktopHeight) * DESKTOP_SHARE;
    const float tall = heightFactor(squarePixels);
    // Stays 1 even on a desktop too small for it.
    int n = 1;
    while (static_cast<float>(Picture::WIDTH * (n + 1)) <= roomW &&
           static_cast<float>(Picture::HEIGHT * (n + 1)) * tall <= roomH)
        ++n;
    Rect r;
    r.w = Picture::WIDTH * n;
    r.h = static_cast<int>(std::lround(static_cast<float>(Picture::HEIGHT * n) * tall));
    return r;
}
