/*
 * Gathers the figures of a race as it runs and derives winners, differences and short phrases from
 * them. setup() stores the straight length of each leg, step() the clock, time step and wind,
 * turn() adds one yacht's turn to its legs, and results() adds the final places. turn() reads the
 * step number, clock and time step that step() left behind, so step() has to run before the turns
 * of the same step. The free functions below work on the gathered Debrief and are shared by the
 * text and JSON writers.
 */
#include "debrief/debrief.h"

#include <algorithm>
#include <cmath>

namespace {

double miles(float dx, float dy) { return std::hypot(static_cast<double>(dx), static_cast<double>(dy)) / PIXELS_PER_MILE; }

// Rounding to a tenth of a degree also lets describe() compare two angles with != without float
// noise showing as a change: 0.785398 radians becomes 45.0.
float degrees(float radians) { return std::round(radians * DEG_PER_RAD * 10.0f) / 10.0f; }

// Whole values lose their decimal: 45.0 gives 450 tenths, remainder 0, so "45"; 42.5 gives 425
// tenths, remainder 5, so "42.5".
std::string number(float v) {
    const float tenths = std::round(v * 10.0f);
    if (std::fmod(tenths, 10.0f) == 0) return std::to_string(static_cast<int>(tenths / 10.0f));
    char buf[16];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(v));
    return buf;
}

}  // namespace

int WindRange::from() const {
    if (directions.none()) return 0;
    // The arc begins after the widest gap between two directions.
    int bestGap = -1, start = 0;
    for (int d = 0; d < 360; ++d) {
        if (!directions[static_cast<size_t>(d)]) continue;
        // The search ends because at least one direction is set: a lone direction meets itself
        // after 360 steps. With 350, 355 and 10 set, the gap from 10 to 350 is 340, the widest, so
        // the arc starts at 350. Of equal gaps, the first found counting up from 0 is kept.
        int gap = 1;
        while (!directions[static_cast<size_t>((d + gap) % 360)]) ++gap;
        if (gap > bestGap) {
            bestGap = gap;
            start = (d + gap) % 360;
        }
    }
    return start;
}

int WindRange::to() const {
    if (directions.none()) return 0;
    // Walks backwards from the degree before from(), where adding 359 steps back by one without a
    // negative remainder. With 350, 355 and 10 set it goes from 349 down to 10. A lone direction
    // is its own start and end.
    int d = (from() + 359) % 360;
    while (!directions[static_cast<size_t>(d)]) d = (d + 359) % 360;
    return d;
}

void DebriefObserver::setup(const Game& g) {
    d_.started = true;
    d_.difficulty = g.yacht(1).difficulty;
    d_.startClock = g.clock.clockHours * 60.0;
    d_.clock = d_.startClock;
    const Course& c = g.course;
    // The middle of the start line stands for both the start of the first leg and the end of the
    // last.
    const float lineX = (c.startBuoyX + c.committeeBoatX) * 0.5f, lineY = (c.startBuoyY + c.committeeBoatY) * 0.5f;
    const double straight[LEGS] = {miles(c.windwardMarkX - lineX, c.windwardMarkY - lineY),
                                   miles(c.wingMarkX - c.windwardMarkX, c.wingMarkY - c.windwardMarkY),
                                   miles(lineX - c.wingMarkX, lineY - c.wingMarkY)};
    for (YachtDebrief& y : d_.yachts)
        for (int l = 0; l < LEGS; ++l) y.legs[static_cast<size_t>(l)].straightMiles = straight[l];
}

void DebriefObserver::step(const Game& g) {
    d_.steps = static_cast<int>(g.clock.stepCount);
    d_.clock = g.clock.clockHours * 60.0;
    timeStep_ = g.clock.timeStep;
    const float from = g.wind.trueWindDirection * DEG_PER_RAD;
    // The double remainder brings every rounded angle into 0 to 359, since the bitset throws on an
    // index outside its range: -5 becomes 355, and 359.6 rounds to 360 and becomes 0.
    d_.wind.directions.set(static_cast<size_t>(((static_cast<int>(std::lround(from)) % 360) + 360) % 360));
    const float knots = g.wind.trueWindSpeed;
    // Step 1 sets both ends of the range; otherwise the initial 0 would remain the lowest speed.
    if (d_.steps == 1 || knots < d_.wind.lowKnots) d_.wind.lowKnots = knots;
    if (d_.steps == 1 || knots > d_.wind.highKnots) d_.wind.highKnots = knots;
}

// Compares the yacht as it was when its turn began with its state in the game now, and books the
// difference.
void DebriefObserver::turn(const Game& g, int i, const Boat& before) {
    const Boat& after = g.yacht(i);
    YachtDebrief& y = d_.yacht(i);
    // A yacht already home adds nothing more, and a leg outside 1 to LEGS would index past the
    // array in onLeg().
    if (before.airFactor == FINISHED || before.leg < 1 || before.leg > LEGS) return;

    // Time, and the air it was sailed in, up to the rounding seen at the turn's start.
    LegDebrief& sailed = y.onLeg(before.leg);
    const double minutes = timeStep_ * 60.0;
    sailed.begun = true;
    sailed.minutes += minutes;
    if (before.airFactor == AIR_BAD) sailed.badAirMinutes += minutes;
    if (before.airFactor == AIR_AVOIDING) sailed.slowedMinutes += minutes;

    const bool finishing = after.airFactor == FINISHED;
    // A finish is told by the air factor, so it counts as a rounding even if the leg number stays
    // the same.
    if (after.leg != before.leg || finishing) {
        sailed.rounded = true;
        sailed.roundedStep = d_.steps;
        sailed.roundedClock = d_.clock;
        // Counts the yachts that rounded in an earlier step, so the order of turns within a step
        // does not matter. If two round in step 40 and two in step 41, their places are 1, 1, 3
        // and 3.
        sailed.place = 1;
        for (int j = 1; j <= YACHTS; ++j) {
            const LegDebrief& other = d_.yacht(j).onLeg(before.leg);
            if (j != i && other.rounded && other.roundedStep < d_.steps) ++sailed.place;
        }
    }
    y.leg = after.leg;
    y.finished = finishing;
    if (finishing) return;

    // The move and the tack belong to the leg now sailed.
    LegDebrief& now = y.onLeg(after.leg);
    now.begun = true;
    now.sailedMiles += miles(after.x - before.x, after.y - before.y);
    if (after.tack != before.tack) ++now.tacks;

    // Decisions are kept for yacht 1, the player, and for turns in which a dialog was open, even
    // if nothing was changed in it.
    if (i == 1 && g.work.dialog != HelmDialog::none) {
        HelmDecision h;
        h.clock = d_.clock;
        h.leg = after.leg;
        h.dialog = g.work.dialog;
        h.tacked = after.tack != before.tack;
        h.pointingFrom = degrees(before.pointingAngle);
        h.pointingTo = degrees(after.pointingAngle);
        h.sailFrom = before.sailPower;
        h.sailTo = after.sailPower;
        if (h.dialog == HelmDialog::reaching) {
            // High is towards the wind: a positive offset on starboard tack, a negative one on port.
            const int magnitude = static_cast<int>(std::lround(std::fabs(after.headingOffset * DEG_PER_RAD)));
            const bool high = (after.headingOffset > 0) == (after.tack > 0);
            // An offset of -0.175 radians on port has magnitude 10; both comparisons are false,
            // hence equal, and 10 is stored as high. At magnitude 0 the sign has no effect.
            h.headingDegrees = high ? magnitude : -magnitude;
        }
        d_.decisions.push_back(h);
    }
}

void DebriefObserver::results(const Game& g) {
    d_.finished = true;
    d_.boatsBeaten = g.outcome.boatsBeaten;
    d_.score = g.outcome.score;
    for (int i = 1; i <= YACHTS; ++i) {
        YachtDebrief& y = d_.yacht(i);
        y.rankingSeconds = g.yacht(i).rankingSeconds;
        // One more than the number of yachts with fewer ranking seconds: 100, 100 and 120 give
        // places 1, 1 and 3. The player's place in the summary comes from boatsBeaten instead,
        // through playerPlace().
        y.place = 1;
        for (int j = 1; j <= YACHTS; ++j)
            if (g.yacht(j).rankingSeconds < y.rankingSeconds) ++y.place;
    }
}

// Compares time spent on the leg, not who reached the mark first. On equal times the lower yacht
// number wins. The test for 0 must come first, as yacht(0) would index before the array.
int legWinner(const Debrief& d, int leg) {
    int best = 0;
    for (int i = 1; i <= YACHTS; ++i) {
        const LegDebrief& l = d.yacht(i).onLeg(leg);
        if (l.rounded && (best == 0 || l.minutes < d.yacht(best).onLeg(leg).minutes)) best = i;
    }
    return best;
}

std::vector<LegDifference> differencesToLegWinners(const Debrief& d) {
    std::vector<LegDifference> out;
    for (int leg = 1; leg <= LEGS; ++leg) {
        const LegDebrief& mine = d.yacht(1).onLeg(leg);
        const int w = legWinner(d, leg);
        if (!mine.rounded || w == 0) continue;
        const LegDebrief& best = d.yacht(w).onLeg(leg);
        out.push_back({leg, w, mine.minutes - best.minutes, mine.tacks - best.tacks,
                       mine.badAirMinutes - best.badAirMinutes, mine.slowedMinutes - best.slowedMinutes,
                       mine.ratio() - best.ratio()});
    }
    // The winner has the shortest time, so minutesBehind is never below 0. The stable sort leaves
    // legs with equal losses in sailing order.
    std::stable_sort(out.begin(), out.end(),
                     [](const LegDifference& a, const LegDifference& b) { return a.minutesBehind > b.minutesBehind; });
    return out;
}

// The leg must be from 1 to LEGS; it is not checked here.
const char* legName(int leg) {
    static const char* const names[LEGS] = {"beat", "reach", "home"};
    return names[leg - 1];
}

std::string ordinal(int place) {
    static const char* const suffix[] = {"th", "st", "nd", "rd"};
    const int last = place % 10;
    // A tens digit of 1 takes "th" whatever follows: 11, 12 and 13 give "11th", "12th" and "13th",
    // while 21 gives "21st".
    return std::to_string(place) + ((place / 10) % 10 != 1 && last >= 1 && last <= 3 ? suffix[last] : suffix[0]);
}

std::string clockText(double minutes) {
    // Rounding comes before the split into hours and minutes, so 59.6 gives "1:00" and not "0:60".
    // Hours do not wrap at midnight: 1450 gives "24:10".
    const long whole = std::lround(minutes);
    const long m = whole % 60;
    return std::to_string(whole / 60) + (m < 10 ? ":0" : ":") + std::to_string(m);
}

std::string describe(const HelmDecision& h) {
    std::vector<std::string> parts;
    if (h.tacked) parts.push_back("tack");
    if (h.pointingFrom != h.pointingTo)
        parts.push_back("pointing angle " + number(h.pointingFrom) + " to " + number(h.pointingTo));
    // Sail power 0 is the spinnaker, so a change to or from it gets its own wording: 3 to 0 is
    // "spinnaker up", 0 to 2 is "spinnaker down, sail power 2".
    if (h.sailFrom != h.sailTo) {
        if (h.sailTo == 0)
            parts.push_back("spinnaker up");
        else if (h.sailFrom == 0)
            parts.push_back("spinnaker down, sail power " + std::to_string(h.sailTo));
        else
            parts.push_back("sail power " + std::to_string(h.sailFrom) + " to " + std::to_string(h.sailTo));
    }
    // A reaching dialog names its heading even if it is unchanged, so "no change" can come from
    // the other dialogs alone.
    if (h.dialog == HelmDialog::reaching)
        parts.push_back(h.headingDegrees == 0 ? std::string("heading for the mark")
                                              : std::to_string(std::abs(h.headingDegrees)) + " degrees " +
                                                    (h.headingDegrees > 0 ? "high" : "low"));
    if (parts.empty()) return "no change";
    std::string s = parts[0];
    for (size_t k = 1; k < parts.size(); ++k) s += ", " + parts[k];
    return s;
}

std::string raceTimeText(double minutes) {
    const long whole = std::lround(minutes);
    return std::to_string(whole / 60) + " h " + std::to_string(whole % 60) + " min";
}

// Both the pasted result line and the title of the text debrief use this wording, so a change here
// shows in both.
std::string resultSummary(const Debrief& d) {
    return ordinal(d.playerPlace()) + " of " + std::to_string(YACHTS) + ", ahead of " + std::to_string(d.boatsBeaten) +
           ", score " + std::to_string(d.score) + ", race " + raceTimeText(d.raceMinutes());
}

std::string resultLine(const Debrief& d) {
    if (!d.finished) return {};
    return "KELVANO day " + std::to_string(d.day) + ": " + resultSummary(d);
}
