#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/graphics.h"

namespace terminal {

// The chart as a sixel image in its four colours, each pixel drawn as a
// scale x scale square.
std::string sixelChart(const Graphics::Image& image, const std::array<uint32_t, 4>& colours, int scale);

}  // namespace terminal
