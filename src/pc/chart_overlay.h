#pragma once

#include <optional>
#include <string>

#include "pc/graphics.h"
#include "pc/machine.h"

// What a frontend draws over the graphics screen where it shows it, and never
// into it: the game's own pixels, its snapshots and the transcript's hashes
// stay as they are. A pixel value of the overlay is one of the four the
// screen shows.
class ChartOverlay {
public:
    virtual ~ChartOverlay() = default;
    // The screen's pixels with the overlay drawn over them; the overlay keeps
    // the result until it is asked again.
    virtual const Graphics::Image& over(const Graphics::Image& screen) const = 0;
    // Where the overlay's own mark stands, in screen pixels, while it shows
    // one: a frontend that draws the screen too coarsely for the mark to be
    // made out makes that place stand out.
    virtual std::optional<Machine::Pixel> mark() const = 0;
    // What it has to say on the status line; empty: nothing.
    virtual std::string words() const = 0;
};
