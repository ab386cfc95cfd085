#include "flow/race.h"

#include "flow/race_clock.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "panels/instruments.h"
#include "panels/observations.h"
#include "panels/results.h"
#include "sailing/advance.h"
#include "sailing/helm_dialogs.h"
#include "sailing/performance.h"
#include "sailing/start_dialogs.h"
#include "fleet/air.h"
#include "fleet/beating.h"
#include "fleet/laying.h"
#include "fleet/targets.h"
#include "chart/chart_screen.h"
#include "chart/heel_picture.h"
#include "chart/symbols.h"
#include "chart/track_lines.h"
#include "course/course.h"
#include "weather/forecast.h"
#include "weather/local_wind.h"
#include "weather/tide.h"
#include "weather/wind.h"
#include "weather/wind_data.h"
#include "geometry/bearings.h"
#include "geometry/distance.h"
#include "geometry/shore.h"
#include "screen/pause.h"
#include "screen/text_mode.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

// What is the same for every yacht in a step, found once for all six.
struct StepConditions {
    LocalWindOfStep wind;
    TideAt tide;
};

StepConditions stepConditions(const Game& g) { return {localWindOfStep(g), tideAt(g, g.clock.clockHours)}; }

void yachtTurn(Game& g, int i, const StepConditions& step);

void setUp(Game& g) {
    showTextScreen(g);
    g.pc.random.seed(g.pc.daySeed);
    g.pc.text.clear();
    g.yacht(1).difficulty = 1;  // the title's pause is always the easy one
    showTitle(g);
    chooseWindProfile(g);
    chooseShiftParameters(g);
    askDifficulty(g);
    chooseComputerDifficulties(g);
    chooseShore(g);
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
    drawCurrentArrow(g, CHART_WATER);
    for (int i = 1; i <= YACHTS; ++i) {
        Boat& b = g.yacht(i);
        g.pc.graphics.setPixel(roundToWhole(b.x), roundToWhole(b.y), CHART_WHITE);
        b.prevX = b.x;
        b.prevY = b.y;
        b.prev2X = b.prevX;
        b.prev2Y = b.prevY;
        b.airFactor = AIR_CLEAR;
    }
}

}  // namespace

int runGame(Game& g) {
    int status = 0;
    g.pc.drawOnlyWhatIsSeen();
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
    // The tracks of the first steps leave from the start line, and erasing
    // them cuts into it: it is drawn again in the first four steps. Each
    // drawing places the committee boat again.
    if (g.clock.stepCount < 5) drawStartLine(g);
    eraseStreamers(g);
    updateWind(g, g.clock.clockHours);
    traceStep(g);
    drawMarks(g);
    checkAirAndCollisions(g);
    traceAir(g);
    const StepConditions step = stepConditions(g);
    for (int i = 1; i <= YACHTS; ++i) yachtTurn(g, i, step);
    if (g.outcome.finisher != 0) {
        showResults(g);
        traceResults(g);
        return true;
    }
    drawTracks(g);
    // The air is clear for everyone until the next step's check.
    for (int i = 1; i <= YACHTS; ++i) g.yacht(i).airFactor = AIR_CLEAR;
    updateTimeStep(g);
    return false;
}

void yachtTurn(Game& g, int i) { yachtTurn(g, i, stepConditions(g)); }

namespace {

void yachtTurn(Game& g, int i, const StepConditions& step) {
    Boat& b = g.yacht(i);
    const Boat before = b;
    TurnWork& w = g.work;
    w.reached = false;
    w.laid = false;
    w.dialog = HelmDialog::none;
    // The yacht moves only at the end of its turn.
    const float shoreDistance = shoreDistanceAt(g.shore, b.x, b.y);

    localWindSpeedAt(g, shoreDistance, step.wind);
    if (i == 1) {
        snapshotChart(g);
        drawCurrentArrow(g, CHART_WHITE);
    }
    measureDistanceToTarget(g, i);
    if (w.distanceToTarget < ROUNDING_RADIUS) {
        w.reached = true;
        reachTarget(g, i);
    }
    // The player allows for the current by hand, with the reaching dialog's
    // heading offset: the player's aim is the target itself.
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
        // Off the coast and inside the area, the player is asked and the
        // computer yachts choose.
        if (!goesAboutAtTheEdge(g, i, shoreDistance)) {
            if (i == 1)
                offerTackDialog(g);
            else
                beatingTactics(g, i, w.bearing);
        }
        closeHauled(g, b);
    }

    tidalCurrentAt(g, shoreDistance, step.tide);
    evaluatePerformance(g, i);
    b.prev2X = b.prevX;
    b.prev2Y = b.prevY;
    b.prevX = b.x;
    b.prevY = b.y;
    advanceBoat(g, i);

    switch (i) {
    case 2:
        pause(g, SHORT_PAUSE);
        // Erasing the arrow works out the open-water current again into
        // work.tidalCurrent: yacht 2's traced current is the arrow's, not the
        // one it sailed in.
        drawCurrentArrow(g, CHART_WATER);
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

}  // namespace
