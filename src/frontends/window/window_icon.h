#pragma once

#include <cstdint>

// The game's icon at the size the window shows it, drawn when building
// (data/icon/make_icon.cpp): ARGB pixels, row by row, its corners clear.
namespace window {

constexpr int WINDOW_ICON_SIZE = 48;
extern const uint32_t WINDOW_ICON[WINDOW_ICON_SIZE * WINDOW_ICON_SIZE];

}  // namespace window
