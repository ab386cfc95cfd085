#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pc/graphics.h"

namespace terminal {

// Where a picture of the monitor's shape (4:3) goes over the cells: the
// largest it can be in `columns` x `rows` cells of `cellWidth` x
// `cellHeight` pixels, centred, in whole cells.
struct CellArea {
    int column = 0, row = 0, columns = 0, rows = 0;
    bool operator==(const CellArea&) const = default;
};
CellArea monitorArea(int columns, int rows, int cellWidth, int cellHeight);

// The bytes in base64.
std::string base64(std::span<const uint8_t> bytes);

// A PNG sent to a terminal of kitty's graphics protocol: `control` (such as
// "a=T,i=2") goes with the first chunk, the data in chunks of at most 4096
// characters of base64. The terminal answers none of them.
std::string kittyPng(std::string_view control, std::span<const uint8_t> png);

// The chart as a PNG of its 320 x 200 pixels in its four colours.
std::vector<uint8_t> chartPng(const Graphics::Image& chart, const std::array<uint32_t, 4>& colours);

// One pixel of a colour as a PNG, for the terminal to stretch over cells.
std::vector<uint8_t> colourPng(uint32_t colour);

// Every image the terminal shows goes, and its data with it.
constexpr char KITTY_DELETE_ALL[] = "\x1b_Ga=d,d=A,q=2\x1b\\";

}  // namespace terminal
