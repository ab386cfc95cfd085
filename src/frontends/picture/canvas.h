#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "frontends/picture/picture.h"

namespace picture {

// The text cursor is lit, then dark, for this long each: 8 frames of 60 Hz.
constexpr int CURSOR_BLINK_MS = 133;

// Whether the cursor is lit `sinceMs` after its screen began, lit first.
bool cursorLitAfter(double sinceMs);
// The milliseconds, at least 1, from then until the cursor next changes.
int untilCursorBlinksMs(double sinceMs);

// How the picture fills a canvas: 4:3 with tall pixels or square ones,
// smoothly or by whole multiples only.
struct CanvasFit {
    bool squarePixels = false;
    bool integerOnly = false;
};

// The picture scaled onto a canvas of any size, kept from one frame to the
// next: a blinking cursor or a typed character redraws only its own few pixels.
class Canvas {
public:
    Canvas();

    // Composes the machine's screen and scales it onto a w x h canvas where
    // it differs from the one shown. Returns the region of the canvas drawn
    // anew: all of it when the size or the fit changed, empty (w 0) when
    // nothing did.
    Rect update(const Machine& pc, bool cursorLit, int w, int h, CanvasFit fit);
    // The same for a picture composed elsewhere (the help page).
    Rect update(const Picture& picture, int w, int h, CanvasFit fit);

    const std::vector<uint32_t>& pixels() const { return canvas_; }  // 0xRRGGBB, row by row
    int width() const { return w_; }
    int height() const { return h_; }

private:
    Rect present(int w, int h, CanvasFit fit);  // next_ onto the canvas, then shown

    std::unique_ptr<Picture> shown_, next_;
    std::vector<uint32_t> canvas_;
    int w_ = 0, h_ = 0;
    CanvasFit fit_;
};

}  // namespace picture
