#pragma once

// Charts drawn for the tests and read back from character cells.

#include <array>
#include <cstdint>
#include <vector>

#include "pc/graphics.h"
#include "frontends/terminal/picture.h"

namespace terminal {

// Pixels decoded from cells, one colour (0xRRGGBB) each.
struct DecodedChart {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// Braille: width x height dots (160 x 50 cells at full size) from (left,
// top), 2 x 4 a cell; a raised dot shows the cell's foreground, a flat one
// its background.
template <class Cells>
DecodedChart decodeBraille(const Cells& cells, int left, int top, int width = Graphics::WIDTH,
                           int height = Graphics::HEIGHT) {
    static constexpr uint8_t DOT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
    DecodedChart d{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TermCell& cell = cells.at(left + x / 2, top + y / 4);
            const uint32_t bits = cell.glyph >= U'\u2800' && cell.glyph <= U'\u28FF' ? cell.glyph - U'\u2800' : 0;
            d.pixels[static_cast<size_t>(y * d.width + x)] = (bits & DOT[y % 4][x % 2]) ? cell.fg : cell.bg;
        }
    return d;
}

// Half-blocks: width x height pixels from (left, top); a half shows the
// foreground where the block covers it, else the background.
template <class Cells>
DecodedChart decodeHalfBlocks(const Cells& cells, int left, int top, int width, int height) {
    DecodedChart d{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const TermCell& cell = cells.at(left + x, top + y / 2);
            const bool covered =
                cell.glyph == U'\u2588' || (y % 2 == 0 ? cell.glyph == U'\u2580' : cell.glyph == U'\u2584');
            d.pixels[static_cast<size_t>(y * width + x)] = covered ? cell.fg : cell.bg;
        }
    return d;
}

// A chart with water, a filled coast and one-pixel white lines at odd places.
inline Graphics testChart() {
    Graphics g;
    g.line(0, 170, 319, 150, 2);
    g.line(0, 170, 0, 199, 2);
    g.line(319, 150, 319, 199, 2);
    g.line(0, 199, 319, 199, 2);
    g.fill(100, 190, 2, 2);
    g.line(3, 5, 317, 141, 3);
    g.line(161, 1, 161, 120, 3);
    g.line(10, 77, 300, 77, 1);
    g.setPixel(7, 13, 3);
    g.setPixel(318, 198, 3);
    g.setPixel(1, 99, 3);
    return g;
}

}  // namespace terminal
