#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/graphics.h"

namespace terminal {

// A picture the terminal draws in pixels over its cells: the chart's colour
// numbers (0-3), row after row.
struct ScreenImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const ScreenImage&) const = default;
};

// The chart, each pixel a scale x scale square, centred on a width x height
// image in its background colour: the margin around it is the chart's own
// water, whatever colours the terminal gives its cells.
ScreenImage chartOnScreen(const Graphics::Image& chart, int scale, int width, int height);

// Whether two images show the same in the part from (x, y), width x height.
bool samePart(const ScreenImage& a, const ScreenImage& b, int x, int y, int width, int height);

// That part of the image as sixels in the chart's four colours.
std::string sixelImage(const ScreenImage& image, const std::array<uint32_t, 4>& colours, int x, int y, int width,
                       int height);

}  // namespace terminal
