#pragma once

#include "pc/png.h"

// What the PNG writer's module (kelvano-png.so) gives the program, under the
// name PNG_MODULE_ENTRY: the writer of pc/png.h, with libpng behind it, which
// only a run that writes pictures loads.
struct PngModule {
    decltype(&indexedPng) indexed;
    decltype(&rgbPng) rgb;
};

inline constexpr const char* PNG_MODULE_ENTRY = "kelvano_png_module";
