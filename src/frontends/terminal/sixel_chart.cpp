/*
 * Turns the chart into one sixel string: pixels are enlarged into a buffer of palette indices,
 * which libsixel encodes and hands back through collect. An empty result means that some step
 * failed.
 */
#include "frontends/terminal/sixel_chart.h"

#include <sixel.h>

#include <vector>

namespace terminal {

namespace {

int collect(char* data, int size, void* priv) {
    // The bytes come in pieces with no ending zero, so size alone bounds each append.
    static_cast<std::string*>(priv)->append(data, static_cast<size_t>(size));
    return 0;
}

}  // namespace

std::string sixelChart(const Graphics::Image& image, const std::array<uint32_t, 4>& colours, int scale) {
    const int width = Graphics::WIDTH * scale, height = Graphics::HEIGHT * scale;
    std::vector<unsigned char> pixels(static_cast<size_t>(width * height));
    // At scale 2, x = 4 and x = 5 both read chart column 2; the mask keeps each index inside the
    // four-colour palette.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>(y * width + x)] =
                image[static_cast<size_t>((y / scale) * Graphics::WIDTH + x / scale)] & 3;
    unsigned char palette[3 * 4];
    for (size_t i = 0; i < 4; ++i) {
        // The cast keeps the low byte: 0x55FFFF becomes 0x55, 0xFF, 0xFF.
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
        if (SIXEL_FAILED(sixel_encode(pixels.data(), width, height, 8, dither, output))) out.clear();
    }
    if (dither) sixel_dither_unref(dither);
    if (output) sixel_output_unref(output);
    return out;
}

}  // namespace terminal
