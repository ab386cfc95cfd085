#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/picture/picture.h"

namespace window {

// The status line below the picture, in a window as in fullscreen, where no
// title bar may show it: a line in the monitor's font in the black below the
// picture, or, where the picture fills the window's height, over the
// picture's bottom border; never over the emulated screen itself. It shows
// for a few seconds after it changes, then fades away.
class StatusOverlay {
public:
    static constexpr double SHOWN_MS = 4000, FADE_MS = 1000, FADE_STEP_MS = 50;

    // The text from `nowMs` on; the same text again changes nothing unless `again`.
    void say(std::string_view text, double nowMs, bool again = false);
    const std::string& text() const { return text_; }
    // How strongly it shows, from 1 down to 0 (gone), in steps of the fade.
    double opacity(double nowMs) const;
    // The milliseconds, at least 1, until the opacity next changes; -1 when it never will.
    int untilChangeMs(double nowMs) const;

    // Where the line may go in a w x h window that shows the picture at
    // `shown`: the window's width, from the picture's bottom border down.
    static picture::Rect band(const picture::Rect& shown, int w, int h);
    // The band's pixels: the canvas's (w x h, 0xRRGGBB) with the text over
    // them at `opacity`, light grey on a dark strip.
    std::vector<uint32_t> drawn(const std::vector<uint32_t>& canvas, int w, int h, const picture::Rect& shown,
                                double opacity) const;

private:
    std::string text_;
    double since_ = 0;
};

}  // namespace window
