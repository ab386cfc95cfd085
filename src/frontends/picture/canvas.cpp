/*
 * Scales pictures onto a canvas kept between frames, redrawing only what changed. Both update
 * overloads fill next_ and then call present, which compares it with shown_, scales the part that
 * differs and swaps the two. A new size or fit moves every pixel, so the whole canvas is drawn
 * again.
 */
#include "frontends/picture/canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace picture {

bool cursorLitAfter(double sinceMs) { return static_cast<long long>(sinceMs / CURSOR_BLINK_MS) % 2 == 0; }

int untilCursorBlinksMs(double sinceMs) {
    return std::max(1, static_cast<int>(std::ceil(CURSOR_BLINK_MS - std::fmod(sinceMs, CURSOR_BLINK_MS))));
}

Canvas::Canvas() : shown_(std::make_unique<Picture>()), next_(std::make_unique<Picture>()) {}

Rect Canvas::update(const Machine& pc, bool cursorLit, int w, int h, CanvasFit fit) {
    composePicture(pc, cursorLit, *next_);
    return present(w, h, fit);
}

Rect Canvas::update(const Picture& picture, int w, int h, CanvasFit fit) {
    *next_ = picture;
    return present(w, h, fit);
}

Rect Canvas::present(int w, int h, CanvasFit fit) {
    const Scaling s = fitPicture(w, h, fit.squarePixels, fit.integerOnly);
    Rect region;
    if (w != w_ || h != h_ || fit.squarePixels != fit_.squarePixels || fit.integerOnly != fit_.integerOnly) {
        canvas_.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
        w_ = w;
        h_ = h;
        fit_ = fit;
        region = {0, 0, w, h};
    } else {
        region = regionShowing(difference(*shown_, *next_), s, w, h);
    }
    if (region.w > 0 && region.h > 0) scalePicture(*next_, s, canvas_.data(), w, h, region);
    // The new picture becomes the one to compare with next time. next_ now holds an older frame,
    // so update must overwrite all of it.
    std::swap(shown_, next_);
    return region;
}

}  // namespace picture
