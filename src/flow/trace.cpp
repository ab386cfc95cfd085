/*
 * Records a race as one JSON object a line, each tagged with its type. A run gives one setup line,
 * then for each step a step line, an air line and a turn line per yacht, and a results line at the
 * end. Each function builds its line from the state at the moment of the call, so its place in the
 * race loop decides what the record means. Draw lines come from a hook on the random generator and
 * fall between the others as the draws happen.
 */
#include "flow/trace.h"

#include "flow/race_observer.h"
#include "pc/json_line.h"
#include "pc/text_sink.h"
#include "state/game.h"

namespace {

const char* dialogName(HelmDialog d) {
    switch (d) {
    case HelmDialog::none: return "none";
    case HelmDialog::tack: return "tack";
    case HelmDialog::reaching: return "reaching";
    }
    // Reached only by a value that is none of the enumerators.
    return "none";
}

// Step, air and turn lines carry this same number, which ties the lines of one step together.
int64_t stepNumber(const Game& g) { return static_cast<int64_t>(g.clock.stepCount); }

// Uses the sink without a check, so callers return early when none is attached.
void write(const Game& g, const JsonLine& j) { g.pc.trace->write(j.line()); }

// Writes an object without a name: the caller first gives a field name or opens an array, as the
// turn line and the boats list do.
void boat(JsonLine& j, const Boat& b) {
    j.beginObject()
        .add("x", b.x).add("y", b.y)
        .add("prevX", b.prevX).add("prevY", b.prevY)
        .add("prev2X", b.prev2X).add("prev2Y", b.prev2Y)
        .add("heading", b.heading)
        .add("pointingAngle", b.pointingAngle)
        .add("tack", b.tack)
        .add("lastTackTime", b.lastTackTime)
        .add("sailPower", b.sailPower)
        .add("difficulty", b.difficulty)
        .add("airFactor", b.airFactor)
        .add("leg", b.leg)
        .add("targetX", b.targetX).add("targetY", b.targetY)
        .add("headingOffset", b.headingOffset)
        .add("timeToMark", b.timeToMark)
        .add("heel", b.heel)
        .add("rankingSeconds", b.rankingSeconds)
        .endObject();
}

void wholeArray(JsonLine& j, const std::array<int16_t, 4>& values) {
    j.beginArray();
    for (const int16_t v : values) j.value(int64_t{v});
    j.endArray();
}

}  // namespace

// Keeps only the pointer, so the sink must outlive its use here; attaching null removes the draw
// hook along with the sink.
void attachTrace(Game& g, TextSink* out) {
    g.pc.trace = out;
    if (!out) {
        g.pc.random.onDraw = nullptr;
        return;
    }
    // The hook holds the sink itself and does not look at g.pc.trace, so the two stay in step only
    // when changed through this function.
    g.pc.random.onDraw = [out](float r) { out->write(JsonLine{}.add("type", "draw").add("r", r).line()); };
}

// Runs once the whole setup is done, so with a sink attached beforehand the draws made during
// setup stand above this line. The observer is told before the sink is checked, because it may be
// there without a trace.
void traceSetup(const Game& g) {
    if (g.observer) g.observer->setup(g);
    if (!g.pc.trace) return;
    JsonLine j;
    j.add("type", "setup")
        .add("seed", static_cast<int64_t>(g.pc.random.seedValue()))
        .add("windProfile", g.windProfile)
        .add("shiftCycles", g.wind.shiftCycles)
        .add("shiftDivisor", g.wind.shiftDivisor);
    j.field("difficulty").beginArray();
    // Yachts count from 1 but the array from 0: its first entry is the player's.
    for (int i = 1; i <= YACHTS; ++i) j.value(int64_t{g.yacht(i).difficulty});
    j.endArray();

    const Shore& s = g.shore;
    j.field("shore").beginObject()
        .add("shoreSide", s.shoreSide)
        .add("shoreAmplitude", s.shoreAmplitude)
        .add("shoreWavelength", s.shoreWavelength)
        .add("shorePhase", s.shorePhase)
        .endObject();

    const WeatherSituation& w = g.weather;
    j.field("weather").beginObject()
        .add("windOctant", w.windOctant)
        .add("pressureSystem", w.pressureSystem)
        .add("baseWindSpeed", w.baseWindSpeed)
        .add("airTemperature", w.airTemperature)
        .add("waterTemperature", w.waterTemperature)
        .add("skyCover", w.skyCover)
        .add("humidityLevel", w.humidityLevel)
        .endObject();

    const TideInfo& t = g.tide;
    j.field("tide").beginObject()
        .add("highTideHour", t.highTideHour)
        .add("lowTideHour", t.lowTideHour)
        .add("maxTidalCurrent", t.maxTidalCurrent)
        .add("currentAxis", t.currentAxis)
        .endObject();

    const Course& c = g.course;
    j.field("course").beginObject();
    j.field("markX");
    wholeArray(j, c.markX);
    j.field("markY");
    wholeArray(j, c.markY);
    j.add("startBuoyX", c.startBuoyX).add("startBuoyY", c.startBuoyY)
        .add("windwardMarkX", c.windwardMarkX).add("windwardMarkY", c.windwardMarkY)
        .add("wingMarkX", c.wingMarkX).add("wingMarkY", c.wingMarkY)
        .add("committeeBoatX", c.committeeBoatX).add("committeeBoatY", c.committeeBoatY)
        .endObject();

    j.add("clockHours", g.clock.clockHours).add("timeStep", g.clock.timeStep);
    j.field("boats").beginArray();
    for (int i = 1; i <= YACHTS; ++i) boat(j, g.yacht(i));
    j.endArray();
    write(g, j);
    // Puts the starting state out before the first step, so it survives a run that stops early.
    g.pc.trace->flush();
}

// Called after the clock and wind are updated but before any yacht moves.
void traceStep(const Game& g) {
    if (g.observer) g.observer->step(g);
    if (!g.pc.trace) return;
    const WindState& w = g.wind;
    JsonLine j;
    // This timeStep is the one just added to the clock, since the next is worked out only at the
    // end of the step. At 8 knots that gives 0.1 - 8 / 400 = 0.08 hour, which shows in the
    // following step's line.
    j.add("type", "step").add("n", stepNumber(g)).add("clockHours", g.clock.clockHours).add("timeStep", g.clock.timeStep);
    j.field("wind").beginObject()
        .add("trueWindDirection", w.trueWindDirection)
        .add("trueWindSpeed", w.trueWindSpeed)
        .add("windNorthOut", w.windNorthOut)
        .add("windEastOut", w.windEastOut)
        .add("onshoreDirection", w.onshoreDirection)
        .add("seaBreezeSpeed", w.seaBreezeSpeed)
        .add("shiftCycles", w.shiftCycles)
        .add("shiftDivisor", w.shiftDivisor)
        .add("veerRate", w.veerRate)
        .add("speedTrend", w.speedTrend)
        .add("gradientDirection", w.gradientDirection)
        .add("seaBreezeDirection", w.seaBreezeDirection)
        .add("seaBreezeNorth", w.seaBreezeNorth)
        .add("seaBreezeEast", w.seaBreezeEast)
        .add("windNorth", w.windNorth)
        .add("windEast", w.windEast)
        .endObject();
    write(g, j);
    // Once a step, so a run that is killed leaves the steps it made behind.
    g.pc.trace->flush();
}

// Has to run between the air check and the yachts' turns: a yacht that finishes has its factor
// overwritten in its turn, and after the tracks are drawn all factors go back to clear. The
// observer has no call for this point.
void traceAir(const Game& g) {
    if (!g.pc.trace) return;
    JsonLine j;
    j.add("type", "air").add("n", stepNumber(g));
    j.field("airFactor").beginArray();
    for (int i = 1; i <= YACHTS; ++i) j.value(int64_t{g.yacht(i).airFactor});
    j.endArray();
    write(g, j);
}

// Comes last in yachtTurn, when the yacht has moved; the state it began with survives only in the
// copy passed as before.
void traceTurn(const Game& g, int i, const Boat& before) {
    if (g.observer) g.observer->turn(g, i, before);
    if (!g.pc.trace) return;
    const TurnWork& w = g.work;
    JsonLine j;
    j.add("type", "turn").add("n", stepNumber(g)).add("yacht", i);
    j.field("before");
    boat(j, before);
    j.field("after");
    boat(j, g.yacht(i));
    // All yachts share one work record, so it must be written before the next turn begins.
    // yachtTurn resets reached, laid and dialog each time, but sets markBearingDegrees only for
    // yacht 1 and does not clear it for the others.
    j.field("work").beginObject()
        .add("localWindSpeed", w.localWindSpeed)
        .add("distanceToTarget", w.distanceToTarget)
        .add("reached", w.reached)
        .add("bearing", w.bearing)
        .add("markBearingDegrees", w.markBearingDegrees)
        .add("angleOffWind", w.angleOffWind)
        .add("laid", w.laid)
        .add("dialog", dialogName(w.dialog))
        .add("currentEast", w.currentEast)
        .add("currentNorth", w.currentNorth)
        .add("tidalCurrent", w.tidalCurrent)
        .add("boatSpeed", w.boatSpeed)
        .add("playerTrueWindAngle", w.playerTrueWindAngle)
        .add("apparentWindSpeedShown", w.apparentWindSpeedShown)
        .add("apparentWindAngleShown", w.apparentWindAngleShown)
        .add("playerSpeed", w.playerSpeed)
        .endObject();
    write(g, j);
}

// Called after showResults, in the step where a finisher was set; that step skips the track
// drawing and the reset of the air factors.
void traceResults(const Game& g) {
    if (g.observer) g.observer->results(g);
    if (!g.pc.trace) return;
    JsonLine j;
    j.add("type", "results");
    j.field("rankingSeconds").beginArray();
    for (int i = 1; i <= YACHTS; ++i) j.value(int64_t{g.yacht(i).rankingSeconds});
    j.endArray();
    j.add("boatsBeaten", g.outcome.boatsBeaten).add("score", g.outcome.score);
    write(g, j);
}
