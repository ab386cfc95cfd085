#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pc/graphics.h"
#include "pc/transcript.h"

// A screen as a 320 x 200 8-bit indexed PNG whose palette is the colours shown.
std::vector<uint8_t> framePng(const Graphics::Image& pixels, const std::array<uint32_t, 4>& colours);

// Keeps a frame's PNG under its file name and returns the path it has; none when it could not.
using FrameFile = std::function<std::optional<std::string>(const std::string& name, const std::vector<uint8_t>& png)>;

// Saves the transcript's graphics screens as 000001.png, 000002.png, ...
Transcript::FrameSaver numberedFrames(FrameFile save);
