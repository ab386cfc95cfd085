// The window's picture scaled to any size keeps the font's strokes even: the
// strokes one pixel wide in the 320 x 200 screen come out of one width,
// within a pixel, at every window size, measured as the run of pixels at or
// above half ink; the strokes one pixel tall likewise of one height. With
// --integer-scale, whole multiples only, every stroke has one width exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "flow/title.h"
#include "frontends/picture/canvas.h"
#include "state/game.h"

namespace {

using namespace picture;

// The title screen as the game shows it.
Picture titleScreen() {
    auto g = std::make_unique<Game>();
    showTitle(*g);
    Picture p;
    composePicture(g->pc, false, p);
    return p;
}

// A pixel of a stroke one pixel thick: lit, with the ground on both sides
// across the stroke and lit along it, so that it is part of a line.
struct StrokePixel {
    int x, y;  // in the picture
};

std::vector<StrokePixel> strokes(const Picture& p, uint32_t ink, bool upright) {
    const auto lit = [&](int x, int y) { return p.pixels[static_cast<size_t>(y * Picture::WIDTH + x)] == ink; };
    const int ax = upright ? 1 : 0, ay = upright ? 0 : 1;  // across the stroke
    std::vector<StrokePixel> found;
    for (int y = 1; y + 1 < Picture::HEIGHT; ++y)
        for (int x = 1; x + 1 < Picture::WIDTH; ++x)
            if (lit(x, y) && !lit(x - ax, y - ay) && !lit(x + ax, y + ay) && (lit(x - ay, y - ax) || lit(x + ay, y + ax)))
                found.push_back({x, y});
    return found;
}

// How much of the ink a canvas pixel holds, from 0 (the ground) to 1, by its green.
double inkOf(uint32_t pixel, uint32_t ground, uint32_t ink) {
    const double g = (pixel >> 8) & 0xFF, g0 = (ground >> 8) & 0xFF, g1 = (ink >> 8) & 0xFF;
    return (g - g0) / (g1 - g0);
}

TEST(StrokeWidth, OneWidthWithinAPixelAtEveryWindowSize) {
    const Picture title = titleScreen();
    const uint32_t ground = rgbiColour(5), ink = rgbiColour(7);  // the text screen's magenta and grey
    struct Size {
        int w, h;
    } sizes[] = {{640, 480}, {1024, 768}, {1280, 800}, {1920, 1080}, {2560, 1440}};
    for (const bool integerOnly : {false, true})
    for (const bool upright : {true, false}) {
        const std::vector<StrokePixel> found = strokes(title, ink, upright);
        ASSERT_GT(found.size(), 20u) << (upright ? "upright" : "level");
        for (const Size& size : sizes) {
            const Scaling s = fitPicture(size.w, size.h, false, integerOnly);
            std::vector<uint32_t> canvas(static_cast<size_t>(size.w) * static_cast<size_t>(size.h));
            scalePicture(title, s, canvas.data(), size.w, size.h, {0, 0, size.w, size.h});
            const auto inked = [&](int x, int y) {
                return x >= 0 && y >= 0 && x < size.w && y < size.h &&
                       inkOf(canvas[static_cast<size_t>(y) * static_cast<size_t>(size.w) + static_cast<size_t>(x)], ground,
                             ink) >= 0.5;
            };
            int thinnest = size.w, thickest = 0;
            for (const StrokePixel& p : found) {
                // Across the middle of the picture pixel, outwards from it.
                const int x = s.shown.x + static_cast<int>((p.x + 0.5) * s.shown.w / Picture::WIDTH);
                const int y = s.shown.y + static_cast<int>((p.y + 0.5) * s.shown.h / Picture::HEIGHT);
                if (!inked(x, y)) {
                    thinnest = 0;
                    continue;
                }
                const int dx = upright ? 1 : 0, dy = upright ? 0 : 1;
                int before = 0, after = 0;
                while (inked(x - dx * (before + 1), y - dy * (before + 1))) ++before;
                while (inked(x + dx * (after + 1), y + dy * (after + 1))) ++after;
                thinnest = std::min(thinnest, before + after + 1);
                thickest = std::max(thickest, before + after + 1);
            }
            const std::string where = std::to_string(size.w) + "x" + std::to_string(size.h) + (upright ? " upright" : " level") +
                                      (integerOnly ? " --integer-scale" : "");
            EXPECT_GT(thinnest, 0) << where << ": a stroke lost its ink";
            // Whole multiples alone, unsmoothed, give every stroke the same width exactly.
            EXPECT_LE(thickest - thinnest, integerOnly ? 0 : 1)
                << where << ": strokes from " << thinnest << " to " << thickest << " pixels";
        }
    }
}

}  // namespace
