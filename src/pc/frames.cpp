/*
 * Turns the graphics screen into PNG bytes and hands them on under running names.
 */
#include "pc/frames.h"

#include <cstdio>
#include <utility>

#include "pc/png.h"

std::vector<uint8_t> framePng(const Graphics& graphics) {
    return indexedPng(Graphics::WIDTH, Graphics::HEIGHT, graphics.pixels(), graphics.shownColours());
}

Transcript::FrameSaver numberedFrames(FrameFile save) {
    // The count lives in the closure, and a failed save still uses up its number.
    return [save = std::move(save), count = 0](const Graphics& graphics) mutable {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", ++count);
        return save(name, framePng(graphics));
    };
}
