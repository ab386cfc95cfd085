/*
 * Enlarges the chart's colour numbers into a pixel image, compares parts of two such images and
 * encodes one part as sixels. A caller that keeps its last image can skip the parts samePart finds
 * equal and send the rest through sixelImage. Nothing is kept here between calls.
 */
#include "frontends/terminal/screen_image.h"

#include <sixel.h>

#include <algorithm>

namespace terminal {

namespace {

int collect(char* data, int size, void* priv) {
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

}  // namespace

ScreenImage chartOnScreen(const Graphics::Image& chart, int scale, int width, int height) {
    ScreenImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width * height), 0)};
    // The caller picks a scale at which the chart fits, so neither margin is negative; an odd
    // spare pixel falls to the right or bottom.
    const int left = (width - Graphics::WIDTH * scale) / 2, top = (height - Graphics::HEIGHT * scale) / 2;
    for (int y = 0; y < Graphics::HEIGHT * scale; ++y)
        for (int x = 0; x < Graphics::WIDTH * scale; ++x)
            image.pixels[static_cast<size_t>((top + y) * width + left + x)] =
                chart[static_cast<size_t>((y / scale) * Graphics::WIDTH + x / scale)] & 3;
    return image;
}

bool samePart(const ScreenImage& a, const ScreenImage& b, int x, int y, int width, int height) {
    // Equal widths let one offset serve both images below.
    if (a.width != b.width || a.height != b.height) return false;
    for (int r = y; r < y + height; ++r) {
        const auto from = static_cast<long>(r * a.width + x);
        if (!std::equal(a.pixels.begin() + from, a.pixels.begin() + from + width, b.pixels.begin() + from))
            return false;
    }
    return true;
}

std::string sixelImage(const ScreenImage& image, const std::array<uint32_t, 4>& colours, int x, int y, int width,
                       int height) {
    // The encoder reads rows without gaps, so the part is first copied out of the wider image.
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) pixels[static_cast<size_t>(r * width + c)] = image.at(x + c, y + r);
    unsigned char palette[3 * 4];
    for (size_t i = 0; i < 4; ++i) {
        palette[3 * i] = static_cast<unsigned char>(colours[i] >> 16);
        palette[3 * i + 1] = static_cast<unsigned char>(colours[i] >> 8);
        palette[3 * i + 2] = static_cast<unsigned char>(colours[i]);
    }
    std::string out;
    sixel_output_t* output = nullptr;
    sixel_dither_t* dither = nullptr;
    if (SIXEL_SUCCEEDED(sixel_output_new(&output, collect, &out, nullptr)) &&
        SIXEL_SUCCEEDED(sixel_dither_new(&dither, 4, nullptr))) {
        sixel_dither_set_palette(dither, palette);
        sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
        // Pieces may already have reached out when encoding fails; the caller then gets an empty
        // string, not a cut-off sequence.
        if (SIXEL_FAILED(sixel_encode(pixels.data(), width, height, 8, dither, output))) out.clear();
    }
    if (dither) sixel_dither_unref(dither);
    if (output) sixel_output_unref(output);
    return out;
}

}  // namespace terminal
