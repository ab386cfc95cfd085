/*
 * Turns screens into PNG bytes and hands them to a callback under running numbers.
 */
#include "pc/frames.h"

#include <cstdio>
#include <utility>

#include "pc/png.h"

std::vector<uint8_t> framePng(const Graphics::Image& pixels, const std::array<uint32_t, 4>& colours) {
    return indexedPng(Graphics::WIDTH, Graphics::HEIGHT, pixels, colours);
}

Transcript::FrameSaver numberedFrames(FrameFile save) {
    // The count lives in the closure: it rises even when save fails, and a copied saver counts on
    // separately.
    return [save = std::move(save), count = 0](const Graphics::Image& pixels, const std::array<uint32_t, 4>& colours) mutable {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", ++count);
        return save(name, framePng(pixels, colours));
    };
}
