#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A picture as the bytes of a PNG file, 8 bits a sample, row by row from the
// top. Throws std::runtime_error when libpng cannot make it.

// Each pixel an index into the palette of 0xRRGGBB colours; the pixels of
// the `transparent` index, if any, show what lies behind the picture.
std::vector<uint8_t> indexedPng(int width, int height, std::span<const uint8_t> pixels,
                                std::span<const uint32_t> palette, std::optional<uint8_t> transparent = {});
// Each pixel 0xRRGGBB.
std::vector<uint8_t> rgbPng(int width, int height, std::span<const uint32_t> pixels);
