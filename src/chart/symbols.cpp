#include "chart/symbols.h"

#include <cmath>

#include "course/course.h"
#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"
#include "weather/tide.h"

namespace {

constexpr float ARROW_X = 160, ARROW_Y = 99;  // the current arrow's head, pixels
constexpr float BARB_LENGTH = 5;               // pixels
constexpr float BARB_ANGLE = 0.5f;             // radians either side of the shaft
constexpr float STREAMER_LENGTH = 7;           // pixels

// Every end point is rounded after its offset has been added.
void drawLine(Game& g, float x0, float y0, float x1, float y1, int colour) {
    if (!g.pc.graphics.drawn()) return;
    g.pc.graphics.line(roundToWhole(x0), roundToWhole(y0), roundToWhole(x1), roundToWhole(y1), colour);
}

void drawLineTo(Game& g, float x, float y, int colour) {
    if (!g.pc.graphics.drawn()) return;
    g.pc.graphics.lineTo(roundToWhole(x), roundToWhole(y), colour);
}

void drawCross(Game& g, float a, float b, float arm, int colour) {
    drawLine(g, a - arm, b, a + arm, b, colour);
    drawLine(g, a, b - arm, a, b + arm, colour);
}

// Each streamer runs downwind from its mark: the upwind vector scaled to the
// streamer's length and reversed.
void drawStreamers(Game& g, int colour) {
    const float f = g.wind.trueWindSpeed / STREAMER_LENGTH;
    const Course& c = g.course;
    drawLine(g, c.windwardMarkX, c.windwardMarkY, c.windwardMarkX - g.wind.windEastOut / f,
             c.windwardMarkY + g.wind.windNorthOut / f, colour);
    drawLine(g, c.wingMarkX, c.wingMarkY, c.wingMarkX - g.wind.windEastOut / f, c.wingMarkY + g.wind.windNorthOut / f,
             colour);
}

}  // namespace

void drawStartLine(Game& g) {
    // The line is drawn from where the committee boat lies by the rules of
    // the course, so drawing it places the boat there again.
    placeCommitteeBoat(g);
    const Course& course = g.course;
    const float c = course.committeeBoatX, d = course.committeeBoatY;
    drawLine(g, course.startBuoyX, course.startBuoyY, c, d, CHART_WHITE);
    // Three sides of a square: the side facing west is left open.
    drawLine(g, c - 1, d - 1, c + 1, d - 1, CHART_WHITE);
    drawLineTo(g, c + 1, d + 1, CHART_WHITE);
    drawLineTo(g, c - 1, d + 1, CHART_WHITE);
}

void drawMarks(Game& g) {
    drawCross(g, g.course.windwardMarkX, g.course.windwardMarkY, 3, CHART_WHITE);
    drawCross(g, g.course.wingMarkX, g.course.wingMarkY, 2, CHART_WHITE);
    drawStreamers(g, CHART_WHITE);
}

void eraseStreamers(Game& g) { drawStreamers(g, CHART_WATER); }

void drawCurrentArrow(Game& g, int colour) {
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
        const SinCos t = portableSinCos(g.tide.currentAxis + s.offset);
        drawLine(g, ARROW_X, ARROW_Y, ARROW_X + s.length * sense * t.sin, ARROW_Y - s.length * sense * t.cos, colour);
    }
}

void drawPlayerMarker(Game& g, float x, float y, int colour) {
    // A bar of 6 pixels across and a bar of 5 pixels down, both two pixels
    // wide, so the cross stands out from the one-pixel tracks.
    if (colour != CHART_WATER) g.pc.playerMarker = Machine::Pixel{roundToWhole(x), roundToWhole(y)};
    drawLine(g, x - 2, y, x + 2, y, colour);
    drawLine(g, x - 1, y, x + 3, y, colour);
    drawLine(g, x, y - 2, x, y + 2, colour);
    drawLine(g, x + 1, y - 2, x + 1, y + 2, colour);
}
