#include "ghost/ghost_overlay.h"

#include "state/convert.h"
#include "state/game.h"

namespace {

Machine::Pixel pixelOf(const GhostPoint& p) { return {roundToWhole(p.x), roundToWhole(p.y)}; }

}  // namespace

void drawGhost(Graphics& screen, const Ghost& ghost, size_t points) {
    if (points == 0) return;
    Machine::Pixel at = pixelOf(ghost.track[0]);
    screen.setPixel(at.x, at.y, GHOST_COLOUR);
    for (size_t k = 1; k < points; ++k) {
        at = pixelOf(ghost.track[k]);
        screen.lineTo(at.x, at.y, GHOST_COLOUR);
    }
    drawGhostMark(screen, at.x, at.y);
}

size_t GhostOverlay::pointsNow() const {
    // Before the race the fleet is still on its way to the line.
    if (live_.clock.stepCount < 1) return 0;
    return ghostPointsAt(ghost_, raceMinutes(live_));
}

const Graphics::Image& GhostOverlay::over(const Graphics::Image& screen) const {
    // Before the race there is nothing to draw, and nothing to copy.
    const size_t points = pointsNow();
    if (points == 0) return screen;
    canvas_.copyIn(screen);
    drawGhost(canvas_, ghost_, points);
    return canvas_.pixels();
}

std::optional<Machine::Pixel> GhostOverlay::mark() const {
    const size_t n = pointsNow();
    if (n == 0) return std::nullopt;
    return pixelOf(ghost_.track[n - 1]);
}

std::string GhostOverlay::words() const { return ghostWords(ghost_, liveDebrief_); }
