#include "flow/race.h"

#include "chart/chart_screen.h"
#include "chart/heel_picture.h"
#include "chart/symbols.h"
#include "fleet/air.h"
#include "fleet/beating.h"
#include "fleet/laying.h"
#include "fleet/shore.h"
#include "fleet/targets.h"
#include "flow/course.h"
#include "flow/distance.h"
#include "flow/pause.h"
#include "flow/race_clock.h"
#include "flow/text_screen.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "panels/instruments.h"
#include "panels/observations.h"
#include "panels/results.h"
#include "sailing/advance.h"
#include "sailing/bearings.h"
#include "sailing/helm_dialogs.h"
#include "sailing/local_wind.h"
#include "sailing/performance.h"
#include "sailing/start_dialogs.h"
#include "state/convert.h"
#include "state/game.h"
#include "weather/forecast.h"
#include "weather/tide.h"
#include "weather/wind.h"
#include "weather/wind_data.h"

namespace {

void setUp(Game& g) {
    showTextScreen(g);
    g.pc.random.seed(g.pc.daySeed);
    g.pc.text.clear();
    g.yacht(1).difficulty = 1;  // the title's pause is always the easy one
    showTitle(g);
    drawWindProfile(g);
    drawShiftParameters(g);
    askDifficulty(g);
    drawComputerDifficulties(g);
    drawShore(g);
    runWeatherForecast(g);
    runTideInformation(g);
    layOutCourseFirstHalf(g);
    runWindDataScreen(g);
    layOutCourseSecondHalf(g);
    drawChart(g);
    g.pc.waitKey();
    showTextScreen(g);
    setFirstTargets(g);
    g.pc.text.clear();
    placeFleet(g);
    chooseStartEnd(g);
    setStartValues(g);
    selectPointingAngle(g);
    restoreChart(g);
    g.display.drawColour = 0;
    drawCurrentArrow(g);
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        g.display.drawColour = 3;
        g.pc.graphics.setPixel(roundToWhole(b.x), roundToWhole(b.y), 3);
        b.prevX = b.x;
        b.prevY = b.y;
        b.prev2X = b.prevX;
        b.prev2Y = b.prevY;
        b.airFactor = 1;
    }
}

// The close-hauled heading on the yacht's tack: starboard heads anticlockwise
// of the wind, port clockwise of it.
void closeHauled(Game& g, Boat& b) {
    b.heading = b.pointingAngle + g.wind.trueWindDirection;
    if (b.heading > TWO_PI) b.heading = b.heading - TWO_PI;
    if (b.tack > 0) b.heading = g.wind.trueWindDirection - b.pointingAngle;
    if (b.heading < 0) b.heading = b.heading + TWO_PI;
}

void trackLine(Game& g, float x0, float y0, float x1, float y1, int colour) {
    g.pc.graphics.line(roundToWhole(x0), roundToWhole(y0), roundToWhole(x1), roundToWhole(y1), colour);
}

}  // namespace

int runGame(Game& g) {
    int status = 0;
    try {
        setUp(g);
        traceSetup(g);
        for (;;) {
            if (g.pc.stepLimit > 0 && g.clock.stepCount >= static_cast<float>(g.pc.stepLimit))
                throw RunEnded{4, "the race had not finished after " + std::to_string(g.pc.stepLimit) + " steps"};
            if (raceStep(g)) break;
        }
    } catch (const RunEnded& e) {
        status = e.status;
        g.pc.endMessage = e.message;
    }
    g.pc.finish(status);
    return status;
}

bool raceStep(Game& g) {
    advanceRaceClock(g);
    if (g.clock.stepCount < 5) drawStartLine(g);
    eraseStreamers(g);
    updateWind(g, g.clock.clockHours);
    traceStep(g);
    drawMarks(g);
    checkAirAndCollisions(g);
    traceAir(g);
    for (int i = 1; i <= YACHTS; ++i) yachtTurn(g, i);
    if (g.outcome.finisher != 0) {
        showResults(g);
        traceResults(g);
        return true;
    }
    drawTracks(g);
    updateTimeStep(g);
    g.display.drawColour = 3;
    return false;
}

void yachtTurn(Game& g, int i) {
    Boat& b = g.yacht(i);
    const Boat before = b;
    TurnWork& w = g.work;
    w.reached = false;
    w.laid = false;
    w.dialog = HelmDialog::none;

    localWindSpeedAt(g, i);
    if (i == 1) {
        snapshotChart(g);
        g.display.drawColour = 3;
        drawCurrentArrow(g);
    }
    measureDistanceToTarget(g, i);
    if (w.distanceToTarget < ROUNDING_RADIUS) {
        w.reached = true;
        reachTarget(g, i);
    }
    if (i == 1) b.timeToMark = 0;

    // Aim at the target with an allowance for the current: knots times hours
    // added to the pixel differences as they stand.
    const float east = b.targetX - b.x + b.timeToMark * w.currentEast;
    const float north = b.y - (b.targetY + b.timeToMark * w.currentNorth);
    w.bearing = compassBearing(g, east, north);
    if (i == 1) w.markBearingDegrees = roundToWhole(w.bearing * DEG_PER_RAD);

    layTarget(g, i, w.bearing);
    if (b.pointingAngle < w.angleOffWind) {
        w.laid = true;
        if (i == 1) offerReachingDialog(g);
    } else {
        beatingTactics(g, i, w.bearing);
        closeHauled(g, b);
    }

    tidalCurrentAt(g, shoreDistanceAt(g.shore, b.x, b.y), g.clock.clockHours);
    evaluatePerformance(g, i);
    b.prev2X = b.prevX;
    b.prev2Y = b.prevY;
    b.prevX = b.x;
    b.prevY = b.y;
    advanceBoat(g, i);

    switch (i) {
    case 2:
        pause(g, SHORT_PAUSE);
        g.display.drawColour = 0;
        drawCurrentArrow(g);
        g.display.drawColour = 3;
        drawHeelPicture(g);
        pause(g, SHORT_PAUSE);
        break;
    case 3:
        showInstruments(g);
        fixedWait(g);
        break;
    case 5:
        showObservations(g);
        break;
    case 6:
        restoreChart(g);
        break;
    default:
        break;
    }
    traceTurn(g, i, before);
}

void drawTracks(Game& g) {
    Boat& player = g.yacht(1);
    g.display.drawColour = 0;
    g.display.markerX = player.prevX;
    g.display.markerY = player.prevY;
    drawPlayerMarker(g);
    for (int i = 1; i <= YACHTS; ++i) {
        const Boat& b = g.yacht(i);
        trackLine(g, b.prev2X, b.prev2Y, b.prevX, b.prevY, 0);
        if (i == 1) trackLine(g, b.prev2X + 1, b.prev2Y, b.prevX + 1, b.prevY, 0);
    }
    g.display.drawColour = 3;
    g.display.markerX = player.x;
    g.display.markerY = player.y;
    drawPlayerMarker(g);
    for (int i = YACHTS; i >= 1; --i) {
        Boat& b = g.yacht(i);
        trackLine(g, b.prevX, b.prevY, b.x, b.y, 3);
        if (i == 1) trackLine(g, b.prevX + 1, b.prevY, b.x + 1, b.y, 3);
        b.airFactor = 1;
    }
}
