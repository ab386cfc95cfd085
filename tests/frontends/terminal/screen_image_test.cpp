/*
 * Compares the enlarged chart, its sixel bytes and the comparison of screen parts with what the
 * test chart's own pixels demand. Each test has chartOnScreen build the screen; sixelImage then
 * turns a part of it into bytes, which libsixel decodes back into pixels, and samePart compares a
 * part of two such screens. Expected positions come from halving the space the scaled chart leaves
 * over.
 */
#include "frontends/terminal/screen_image.h"

#include <sixel.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "chart_pictures.h"

namespace terminal {

namespace {

TEST(ScreenImage, TheChartIsCentredOnItsOwnWater) {
    const Graphics g = testChart();
    struct Case {
        int scale, width, height;
    };
    // At 481 wide the 161 spare columns are odd: halving rounds down, so 80 go to the left and 81
    // to the right.
    for (const Case c : {Case{1, 320, 200}, Case{1, 481, 250}, Case{2, 700, 430}, Case{3, 990, 640}}) {
        const ScreenImage image = chartOnScreen(g.pixels(), c.scale, c.width, c.height);
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        const int left = (c.width - Graphics::WIDTH * c.scale) / 2, top = (c.height - Graphics::HEIGHT * c.scale) / 2;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                const int cx = x - left, cy = y - top;
                const bool inChart =
                    cx >= 0 && cy >= 0 && cx < Graphics::WIDTH * c.scale && cy < Graphics::HEIGHT * c.scale;
                // Each chart pixel covers a square of scale by scale. The range is checked before
                // dividing, as -1 / 2 is 0 and would pass for the first column.
                const int want = inChart ? g.pixel(cx / c.scale, cy / c.scale) : 0;
                ASSERT_EQ(image.at(x, y), want) << x << "," << y << " at scale " << c.scale;
            }
    }
}

TEST(ScreenImage, APartDecodesToThosePixelsInTheChartsColours) {
    const Graphics g = testChart();
    const auto colours = g.shownColours();
    const ScreenImage image = chartOnScreen(g.pixels(), 2, 800, 480);
    struct Part {
        int x, y, width, height;
    };
    // The whole screen, a part 217 high, which is no multiple of a sixel band's six rows, and a
    // corner outside the chart.
    for (const Part p : {Part{0, 0, 800, 480}, Part{160, 40, 330, 217}, Part{790, 470, 10, 10}}) {
        std::string bytes = sixelImage(image, colours, p.x, p.y, p.width, p.height);
        ASSERT_EQ(bytes.substr(0, 2), "\x1bP") << "a device control string";
        unsigned char* pixels = nullptr;
        unsigned char* palette = nullptr;
        int width = 0, height = 0, count = 0;
        ASSERT_TRUE(SIXEL_SUCCEEDED(sixel_decode_raw(reinterpret_cast<unsigned char*>(bytes.data()),
                                                     static_cast<int>(bytes.size()), &pixels, &width, &height, &palette,
                                                     &count, nullptr)));
        ASSERT_EQ(width, p.width);
        ASSERT_EQ(height, p.height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The decoder may number its colours differently, so the colours are compared, not
                // the indexes.
                const unsigned char* rgb = palette + 3 * pixels[y * width + x];
                // Sixel colours are in percent: within a step of 2.55 of the chart's.
                const uint32_t want = colours[image.at(p.x + x, p.y + y)];
                for (int k = 0; k < 3; ++k) ASSERT_NEAR(rgb[k], (want >> (16 - 8 * k)) & 0xFF, 2) << x << "," << y;
            }
        std::free(pixels);
        std::free(palette);
    }
}

TEST(ScreenImage, APartIsTheSameWhenNoneOfItsPixelsChanged) {
    Graphics g = testChart();
    const ScreenImage before = chartOnScreen(g.pixels(), 2, 800, 480);
    // 3 - p differs from every whole p, so the pixel surely changes.
    g.setPixel(10, 10, 3 - g.pixel(10, 10));
    const ScreenImage after = chartOnScreen(g.pixels(), 2, 800, 480);
    // The pixel is at (80 + 20, 40 + 20) on the screen.
    EXPECT_FALSE(samePart(before, after, 0, 0, 800, 480));
    EXPECT_FALSE(samePart(before, after, 100, 60, 2, 2));
    // The changed pixel fills columns 100 and 101 and rows 60 and 61; this part starts just right
    // of it, the next just below.
    EXPECT_TRUE(samePart(before, after, 102, 0, 698, 480));
    EXPECT_TRUE(samePart(before, after, 0, 62, 800, 418));
    EXPECT_FALSE(samePart(before, chartOnScreen(g.pixels(), 2, 800, 470), 0, 0, 10, 10)) << "another size";
}

}  // namespace

}  // namespace terminal
