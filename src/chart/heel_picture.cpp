#include "chart/heel_picture.h"

#include <cstdint>

#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr int16_t HEEL_VIEW_X = 160, HEEL_VIEW_Y = 115;  // the centre of the waterline
constexpr int16_t WATERLINE_HALF_LENGTH = 40;
constexpr float DECK_HEIGHT = 8;
constexpr float KEEL_DEPTH = 6;
constexpr float DECK_HALF_WIDTH = 16;
constexpr float HULL_HALF_WIDTH = 13;
constexpr float MAST_HEIGHT = 75;
constexpr float GOOSENECK_HEIGHT = 4;
constexpr float BOOM_LENGTH = 25;
constexpr float BOOM_ANGLE_DIVISOR = 114;  // degrees of true wind angle per radian of boom swing
constexpr float SPINNAKER_HALYARD = 0.803f * MAST_HEIGHT;
constexpr float SPINNAKER_CLEW = 0.55f * MAST_HEIGHT;
constexpr float SPINNAKER_TACK = 0.3f * MAST_HEIGHT;
constexpr float SPINNAKER_SHEET = 1.25f;  // times the boom's reach

// A corner of the picture, in whole pixels.
struct Point {
    int16_t x, y;
};

struct Direction {
    float x, y;
};

// The picture's two axes: up the mast and across the deck to the right, in
// chart coordinates (y downwards), turned by the heel.
struct Axes {
    float s, k;
    Direction up() const { return {s, -k}; }
    Direction right() const { return {k, s}; }
};

// Every point is rounded as soon as it is found, so the points built on it
// start from whole pixels.
Point offset(Point from, float length, Direction along) {
    return {roundToWhole(static_cast<float>(from.x) + length * along.x),
            roundToWhole(static_cast<float>(from.y) + length * along.y)};
}

void drawLineTo(Game& g, Point p, int colour) { g.pc.graphics.lineTo(p.x, p.y, colour); }

void drawLine(Game& g, Point p, Point q, int colour) { g.pc.graphics.line(p.x, p.y, q.x, q.y, colour); }

}  // namespace

void drawHeelPicture(Game& g) {
    // The chart is already shown, so selecting it again clears nothing.
    g.pc.selectGraphics();
    g.pc.graphics.setBackground(1);
    g.pc.graphics.setPalette(1);
    if (!g.pc.graphics.drawn()) return;  // its figures are the picture's own
    const Boat& b = g.yacht(1);
    const int colour = CHART_WHITE;

    // On starboard tack the boom swings out to the left, on port to the right.
    const float trueWindAngle = static_cast<float>(g.work.playerTrueWindAngle);
    const float boomReach = static_cast<float>(
        roundToWhole(portableSin(trueWindAngle / BOOM_ANGLE_DIVISOR) * static_cast<float>(b.tack) * -BOOM_LENGTH));
    // On starboard tack the yacht heels to the left, on port to the right.
    const float theta = -static_cast<float>(b.tack) * b.heel;
    const SinCos heel = portableSinCos(theta);
    const Axes axes{heel.sin, heel.cos};
    const Direction up = axes.up(), right = axes.right();

    g.pc.graphics.line(HEEL_VIEW_X - WATERLINE_HALF_LENGTH, HEEL_VIEW_Y, HEEL_VIEW_X + WATERLINE_HALF_LENGTH,
                       HEEL_VIEW_Y, colour);

    const Point centre{HEEL_VIEW_X, HEEL_VIEW_Y};
    const Point deck = offset(centre, DECK_HEIGHT, up);
    const Point deckRight = offset(deck, DECK_HALF_WIDTH, right);
    const Point hullRight = offset(centre, HULL_HALF_WIDTH, right);
    const Point keel = offset(centre, -KEEL_DEPTH, up);
    const Point hullLeft = offset(centre, -HULL_HALF_WIDTH, right);
    const Point deckLeft = offset(deck, -DECK_HALF_WIDTH, right);
    const Point masthead = offset(deck, MAST_HEIGHT, up);
    const Point gooseneck = offset(deck, GOOSENECK_HEIGHT, up);
    const Point boomEnd = offset(gooseneck, boomReach, right);
    // Reefing lowers the head of the mainsail: at the masthead with the
    // spinnaker, 0.54 of the mast with the fourth reef.
    const Point mainHead = offset(deck, MAST_HEIGHT * portableCos(static_cast<float>(b.sailPower) / 7.0f), up);
    const Point halyard = offset(deck, SPINNAKER_HALYARD, up);
    const Point clew = offset(gooseneck, -boomReach, right);
    const Point leech = offset(clew, SPINNAKER_CLEW, up);
    const Point spinnakerTack = offset(gooseneck, SPINNAKER_TACK, up);
    const Point belly = offset(spinnakerTack, -SPINNAKER_SHEET * boomReach, right);

    drawLine(g, deckRight, hullRight, colour);
    drawLineTo(g, keel, colour);
    drawLineTo(g, hullLeft, colour);
    drawLineTo(g, deckLeft, colour);
    drawLineTo(g, deckRight, colour);

    // Without the spinnaker its outline is drawn in the background colour: it
    // stays invisible, and clears the chart under it until the restore.
    const int spinnakerColour = b.sailPower == 0 ? colour : CHART_WATER;
    drawLine(g, halyard, leech, spinnakerColour);
    drawLineTo(g, belly, spinnakerColour);
    drawLineTo(g, clew, spinnakerColour);
    drawLineTo(g, gooseneck, spinnakerColour);

    drawLine(g, deck, masthead, colour);
    drawLineTo(g, mainHead, colour);
    drawLineTo(g, boomEnd, colour);
    drawLineTo(g, gooseneck, colour);
}
