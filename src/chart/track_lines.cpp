/*
 * Moves the tracks on the chart one step forward by painting the old segments in the water's
 * colour and then the new ones in white. All erasing comes first, or one yacht's old segment could
 * wipe out another's new one.
 */
#include "chart/track_lines.h"

#include "chart/symbols.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

void trackLine(Game& g, float x0, float y0, float x1, float y1, int colour) {
    if (!g.pc.graphics.drawn()) return;
    g.pc.graphics.line(roundToWhole(x0), roundToWhole(y0), roundToWhole(x1), roundToWhole(y1), colour);
}

}  // namespace

void drawTracks(Game& g) {
    const Boat& player = g.yacht(1);
    drawPlayerMarker(g, player.prevX, player.prevY, CHART_WATER);
    for (int i = 1; i <= YACHTS; ++i) {
        const Boat& b = g.yacht(i);
        trackLine(g, b.prev2X, b.prev2Y, b.prevX, b.prevY, CHART_WATER);
        if (i == 1) trackLine(g, b.prev2X + 1, b.prev2Y, b.prevX + 1, b.prevY, CHART_WATER);
    }
    drawPlayerMarker(g, player.x, player.y, CHART_WHITE);
    for (int i = YACHTS; i >= 1; --i) {
        const Boat& b = g.yacht(i);
        trackLine(g, b.prevX, b.prevY, b.x, b.y, CHART_WHITE);
        // Needs the same offset as the erasing above, or half the track would stay behind.
        if (i == 1) trackLine(g, b.prevX + 1, b.prevY, b.x + 1, b.y, CHART_WHITE);
    }
}
