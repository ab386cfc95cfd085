#include "chart/symbols.h"

#include <cmath>

#include "flow/course.h"
#include "state/convert.h"
#include "state/game.h"
#include "weather/tide.h"

namespace {

constexpr float ARROW_X = 160, ARROW_Y = 99;  // the current arrow's head, pixels
constexpr float BARB_LENGTH = 5;               // pixels
constexpr float BARB_ANGLE = 0.5f;             // radians either side of the shaft
constexpr float STREAMER_LENGTH = 7;           // pixels

int colourOf(const Game& g) { return static_cast<int>(g.display.drawColour); }

// Every end point is rounded after its offset has been added.
void drawLine(Game& g, float x0, float y0, float x1, float y1) {
    g.pc.graphics.line(roundToWhole(x0), roundToWhole(y0), roundToWhole(x1), roundToWhole(y1), colourOf(g));
}

void drawLineTo(Game& g, float x, float y) { g.pc.graphics.lineTo(roundToWhole(x), roundToWhole(y), colourOf(g)); }

void drawCross(Game& g, float a, float b, float arm) {
    drawLine(g, a - arm, b, a + arm, b);
    drawLine(g, a, b - arm, a, b + arm);
}

// Each streamer runs downwind from its mark: the upwind vector scaled to the
// streamer's length and reversed.
void drawStreamers(Game& g) {
    const float f = g.wind.trueWindSpeed / STREAMER_LENGTH;
    const Course& c = g.course;
    drawLine(g, c.windwardMarkX, c.windwardMarkY, c.windwardMarkX - g.wind.windEastOut / f,
             c.windwardMarkY + g.wind.windNorthOut / f);
    drawLine(g, c.wingMarkX, c.wingMarkY, c.wingMarkX - g.wind.windEastOut / f, c.wingMarkY + g.wind.windNorthOut / f);
}

}  // namespace

void drawStartLine(Game& g) {
    placeCommitteeBoat(g);
    const Course& course = g.course;
    const float c = course.committeeBoatX, d = course.committeeBoatY;
    drawLine(g, course.startBuoyX, course.startBuoyY, c, d);
    // Three sides of a square: the side facing west is left open.
    drawLine(g, c - 1, d - 1, c + 1, d - 1);
    drawLineTo(g, c + 1, d + 1);
    drawLineTo(g, c - 1, d + 1);
}

void drawMarks(Game& g) {
    g.display.drawColour = 3;
    drawCross(g, g.course.windwardMarkX, g.course.windwardMarkY, 3);
    drawCross(g, g.course.wingMarkX, g.course.wingMarkY, 2);
    drawStreamers(g);
}

void eraseStreamers(Game& g) {
    g.display.drawColour = 0;
    drawStreamers(g);
}

void drawCurrentArrow(Game& g) {
    const float c = referenceCurrent(g, g.clock.clockHours);
    if (c == 0) return;
    const int16_t shaft = roundToWhole(std::fabs(c) * 4.0f + 10.0f);  // pixels, 10 at slack water
    const float sense = c > 0 ? 1.0f : -1.0f;
    // The shaft and both barbs start at the head, so the arrow points the way
    // the water flows.
    const struct {
        float offset, length;
    } strokes[] = {{0, static_cast<float>(shaft)}, {BARB_ANGLE, BARB_LENGTH}, {-BARB_ANGLE, BARB_LENGTH}};
    for (const auto& s : strokes) {
        const float t = g.tide.currentAxis + s.offset;
        drawLine(g, ARROW_X, ARROW_Y, ARROW_X + s.length * sense * std::sin(t), ARROW_Y - s.length * sense * std::cos(t));
    }
}

void drawPlayerMarker(Game& g) {
    // A bar of 6 pixels across and a bar of 5 pixels down, both two pixels
    // wide, so the cross stands out from the one-pixel tracks.
    const float m = g.display.markerX, n = g.display.markerY;
    drawLine(g, m - 2, n, m + 2, n);
    drawLine(g, m - 1, n, m + 3, n);
    drawLine(g, m, n - 2, m, n + 2);
    drawLine(g, m + 1, n - 2, m + 1, n + 2);
}
