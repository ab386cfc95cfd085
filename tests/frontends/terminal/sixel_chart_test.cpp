/*
 * Encodes the test chart as sixels at single and double size, decodes the bytes with libsixel and
 * compares every decoded pixel with the chart's own colour.
 */
#include "frontends/terminal/sixel_chart.h"

#include <sixel.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "chart_pictures.h"

namespace terminal {

namespace {

TEST(SixelChart, TheImageDecodesToTheChart) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    for (const int scale : {1, 2}) {
        std::string bytes = sixelChart(g.pixels(), colours, scale);
        ASSERT_EQ(bytes.substr(0, 2), "\x1bP") << "a device control string";
        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int width = 0, height = 0, count = 0;
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()),
                                                     static_cast<int>(bytes.size()), &pixels, &width, &height, &palette,
                                                     &count, nullptr)));
        // The size must match before the loops run: it bounds x / scale and y / scale to the
        // chart. At scale 2, columns 6 and 7 both come from chart column 3.
        ASSERT_EQ(width, Graphics::WIDTH * scale);
        ASSERT_EQ(height, Graphics::HEIGHT * scale);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The decoder gives one palette index per pixel, and three bytes, red, green,
                // blue, per palette entry.
                const unsigned char* rgb = palette + 3 * pixels[y * width + x];
                // Sixel colours are in percent: within a step of 2.55 of the chart's.
                const uint32_t want = colours[static_cast<size_t>(g.pixel(x / scale, y / scale))];
                // Shifts of 16, 8 and 0 take red, green and blue out of the packed colour.
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(rgb[k], (want >> (16 - 8 * k)) & 0xFF, 2) << x << "," << y;
            }
        std::free(pixels);
        std::free(palette);
    }
}

}  // namespace

}  // namespace terminal
