#include "frontends/status/chart_key.h"

#include <algorithm>
#include <memory>

#include "chart/ghost_mark.h"
#include "chart/heel_picture.h"
#include "chart/symbols.h"
#include "chart/track_lines.h"
#include "state/game.h"

namespace status {

namespace {

// A corner of the chart, in pixels, to draw one figure around.
struct Spot {
    int x, y;
};
// The figure's pixels: the smallest rectangle around what was drawn within
// `reach` pixels of `spot`.
HelpFigure cutOut(const Game& g, Spot spot, int reach = Graphics::WIDTH) {
    const Graphics& screen = g.pc.graphics;
    int left = Graphics::WIDTH, top = Graphics::HEIGHT, right = -1, bottom = -1;
    for (int y = std::max(0, spot.y - reach); y < std::min(Graphics::HEIGHT, spot.y + reach); ++y)
        for (int x = std::max(0, spot.x - reach); x < std::min(Graphics::WIDTH, spot.x + reach); ++x) {
            if (screen.pixel(x, y) == CHART_WATER) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    HelpFigure figure;
    figure.colours = screen.shownColours();
    if (right < 0) return figure;
    figure.width = right - left + 1;
    figure.height = bottom - top + 1;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) figure.pixels.push_back(static_cast<uint8_t>(screen.pixel(x, y)));
    return figure;
}

// A fresh day with a steady wind: streamers 7 pixels long, down and to the right.
std::unique_ptr<Game> chartDay() {
    auto g = std::make_unique<Game>();
    g->wind.trueWindSpeed = 10;
    g->wind.windEastOut = -6;
    g->wind.windNorthOut = 8;
    return g;
}

constexpr Spot WINDWARD{60, 60}, WING{200, 60}, BUOY{60, 150}, CURRENT{160, 99}, TRACKS{240, 150}, HEEL{160, 115},
               GHOST{100, 120};

}  // namespace

HelpFigure chartFigure(ChartFigure figure) {
    auto day = chartDay();
    Game& g = *day;
    switch (figure) {
    case ChartFigure::windwardMark:
    case ChartFigure::wingMark:
        g.course.windwardMarkX = WINDWARD.x;
        g.course.windwardMarkY = WINDWARD.y;
        g.course.wingMarkX = WING.x;
        g.course.wingMarkY = WING.y;
        drawMarks(g);
        // The two marks lie 140 pixels apart: each is cut out alone.
        return cutOut(g, figure == ChartFigure::windwardMark ? WINDWARD : WING, 60);
    case ChartFigure::startLine:
        // A line across the chart, as the wind from the north lays it: the buoy at the west end.
        g.weather.windOctant = 1;
        g.course.startBuoyX = BUOY.x;
        g.course.startBuoyY = BUOY.y;
        drawStartLine(g);
        return cutOut(g, BUOY);
    case ChartFigure::currentArrow:
        // Three hours after low water, at its strongest, flowing along the chart.
        g.tide.maxTidalCurrent = 1;
        g.tide.lowTideHour = 7;
        g.clock.clockHours = 10;
        g.tide.currentAxis = HALF_PI;
        drawCurrentArrow(g, CHART_WHITE);
        return cutOut(g, CURRENT);
    case ChartFigure::tracks:
        // A step of the race: the player's yacht and, beside it, the five others on one track.
        for (int i = 1; i <= YACHTS; ++i) {
            Boat& b = g.yacht(i);
            const float beside = i == 1 ? 0.0f : 8.0f;
            b.prev2X = b.prevX = static_cast<float>(TRACKS.x) + beside;
            b.prev2Y = b.prevY = static_cast<float>(TRACKS.y);
            b.x = b.prevX + 10;
            b.y = b.prevY - 12;
        }
        drawTracks(g);
        return cutOut(g, TRACKS);
    case ChartFigure::heelPicture: {
        // Close-hauled on starboard with the second reef in, heeling well.
        Boat& b = g.yacht(1);
        b.tack = 1;
        b.heel = 0.35f;
        b.sailPower = 3;
        g.work.playerTrueWindAngle = 45;
        drawHeelPicture(g);
        return cutOut(g, HEEL);
    }
    case ChartFigure::ghost: {
        // A ghost's track so far, tacking up the chart, and its mark where it is now.
        Graphics& screen = g.pc.graphics;
        screen.setPixel(GHOST.x, GHOST.y, GHOST_COLOUR);
        screen.lineTo(GHOST.x + 10, GHOST.y - 6, GHOST_COLOUR);
        screen.lineTo(GHOST.x + 16, GHOST.y - 2, GHOST_COLOUR);
        screen.lineTo(GHOST.x + 26, GHOST.y - 8, GHOST_COLOUR);
        drawGhostMark(screen, GHOST.x + 26, GHOST.y - 8);
        return cutOut(g, GHOST, 40);
    }
    }
    return {};
}

}  // namespace status
