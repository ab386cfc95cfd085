#pragma once

#include <optional>
#include <string>

#include "chart/ghost_mark.h"
#include "ghost/ghost.h"
#include "pc/chart_overlay.h"

struct Debrief;
struct Game;

// The ghost's track so far and its mark, drawn over the chart at the live
// race's clock; the words of the status line from the live race's debrief.
class GhostOverlay : public ChartOverlay {
public:
    GhostOverlay(const Ghost& ghost, const Game& live, const Debrief& liveDebrief)
        : ghost_(ghost), live_(live), liveDebrief_(liveDebrief) {}

    const Graphics::Image& over(const Graphics::Image& screen) const override;
    std::optional<Machine::Pixel> mark() const override;
    std::string words() const override;

private:
    size_t pointsNow() const;

    const Ghost& ghost_;
    const Game& live_;
    const Debrief& liveDebrief_;
    mutable Graphics canvas_;
};

// The ghost drawn onto a screen: its track through the first `points`
// points and, from one point on, its mark at the last of them.
void drawGhost(Graphics& screen, const Ghost& ghost, size_t points);
