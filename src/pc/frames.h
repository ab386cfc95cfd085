#pragma once

#include <string>

#include "pc/graphics.h"
#include "pc/transcript.h"

// The screen as a 320 x 200 8-bit indexed PNG whose palette is the colours
// shown; throws std::runtime_error when the file cannot be written.
void writeFrame(const std::string& path, const Graphics& graphics);

// Saves the transcript's graphics screens into `folder` as 000001.png, 000002.png, ...
Transcript::FrameSaver framesInto(std::string folder);
