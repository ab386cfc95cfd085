// The debrief against the trace written in the same run: every figure
// computed again from the trace's step and turn objects, by its own rules,
// over many days, with the helm left alone and with the helm dialogs used.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "debrief/scripts.h"
#include "support/run.h"

namespace {

constexpr double SECOND = 1.0 / 60;  // in minutes
// Positions in the trace are chart pixels: a leg of 149 pixels is 7.45 miles.
constexpr double PIXELS_PER_MILE = 20;

// The times are in minutes and sailed is in miles. The clock, step and place mean something only
// once rounded is true; the other figures count up on an unfinished leg too.
struct Leg {
    bool rounded = false;
    double roundedClock = 0;
    int roundedStep = 0;
    int place = 0;
    double minutes = 0, badAir = 0, slowed = 0, sailed = 0;
    int tacks = 0;
};

// One helm dialog of yacht 1, the player's, with its pointing angles in degrees. From and to are
// equal when the turn left the value as it was.
struct Decision {
    double clock;
    bool tacked;
    double pointingFrom, pointingTo;
    int sailFrom, sailTo;
    std::string dialog;
};

// legs is indexed by yacht and then leg, both from 0 where the trace counts from 1; straight holds
// miles, start and end minutes of the clock.
struct Recomputed {
    std::array<std::array<Leg, 3>, 6> legs{};
    std::array<double, 3> straight{};
    std::vector<Decision> decisions;
    double start = 0, end = 0;
};

double hypotMiles(double dx, double dy) { return std::hypot(dx, dy) / PIXELS_PER_MILE; }

// Legs from the changes of `leg`, the finish from the air factor 10, tacks
// from the changes of sign of `tack`, bad air and slowing from `airFactor`,
// time from `timeStep`.
Recomputed fromTrace(const std::string& trace) {
    Recomputed r;
    // The time of a turn is taken from the last step object read, whose values these three keep.
    // The trace therefore has to list each step before its turns.
    double clock = 0, timeStep = 0;
    int step = 0;
    for (const Json& j : parseJsonLines(trace)) {
        const std::string& type = j.at("type").get<std::string>();
        if (type == "setup") {
            r.start = j.at("clockHours").get<double>() * 60;
            const Json& c = j.at("course");
            // The legs are measured from the middle of the start line, as with 154 and 164 giving
            // 159, and the last one comes back to it.
            const double lx = (c.at("startBuoyX").get<float>() + c.at("committeeBoatX").get<float>()) * 0.5f;
            const double ly = (c.at("startBuoyY").get<float>() + c.at("committeeBoatY").get<float>()) * 0.5f;
            const double wx = c.at("windwardMarkX").get<double>(), wy = c.at("windwardMarkY").get<double>();
            const double gx = c.at("wingMarkX").get<double>(), gy = c.at("wingMarkY").get<double>();
            r.straight = {hypotMiles(wx - lx, wy - ly), hypotMiles(gx - wx, gy - wy), hypotMiles(lx - gx, ly - gy)};
        } else if (type == "step") {
            step = j.at("n").get<int>();
            clock = j.at("clockHours").get<double>() * 60;
            timeStep = j.at("timeStep").get<double>() * 60;
            r.end = clock;
        } else if (type == "turn") {
            const int yacht = j.at("yacht").get<int>();
            const Json& b = j.at("before");
            const Json& a = j.at("after");
            auto& legs = r.legs[static_cast<size_t>(yacht - 1)];
            // The turn's time goes to the leg the yacht was on before it, even when the turn takes
            // it round the mark.
            Leg& was = legs[static_cast<size_t>(b.at("leg").get<int>() - 1)];
            was.minutes += timeStep;
            if (b.at("airFactor").get<int>() == 3) was.badAir += timeStep;
            if (b.at("airFactor").get<int>() == 2) was.slowed += timeStep;
            // A finish counts as a rounding even if the leg number stays the same.
            const bool finished = a.at("airFactor").get<int>() == 10;
            if (a.at("leg").get<int>() != b.at("leg").get<int>() || finished) {
                was.rounded = true;
                was.roundedClock = clock;
                was.roundedStep = step;
            }
            // The finishing turn adds its time but no distance, tack or decision.
            if (finished) continue;
            // Distance and tacks go to the leg after the turn, so a turn that rounds the windward
            // mark adds its minutes to leg 1 and its miles to leg 2.
            Leg& is = legs[static_cast<size_t>(a.at("leg").get<int>() - 1)];
            is.sailed += hypotMiles(a.at("x").get<double>() - b.at("x").get<double>(), a.at("y").get<double>() - b.at("y").get<double>());
            if (a.at("tack").get<int>() * b.at("tack").get<int>() < 0) ++is.tacks;
            const std::string& dialog = j.at("work").at("dialog").get<std::string>();
            // 57.295 turns the trace's radians into degrees: 0.7854089 becomes 45.
            if (yacht == 1 && dialog != "none")
                r.decisions.push_back({clock, a.at("tack").get<int>() != b.at("tack").get<int>(),
                                       b.at("pointingAngle").get<double>() * 57.295, a.at("pointingAngle").get<double>() * 57.295,
                                       b.at("sailPower").get<int>(), a.at("sailPower").get<int>(), dialog});
        }
    }
    // Places by the step of the rounding: yachts rounding in one step share one.
    for (size_t leg = 0; leg < 3; ++leg)
        for (auto& mine : r.legs) {
            if (!mine[leg].rounded) continue;
            // The place is one more than the number of yachts that rounded in an earlier step:
            // steps 40, 52, 52 and 60 give places 1, 2, 2 and 4.
            mine[leg].place = 1;
            for (const auto& other : r.legs)
                if (other[leg].rounded && other[leg].roundedStep < mine[leg].roundedStep) ++mine[leg].place;
        }
    return r;
}

void expectAgreement(const Json& debrief, const std::string& trace, const std::string& what) {
    const Recomputed r = fromTrace(trace);
    // A failing ASSERT here returns from this function alone, so the caller goes on to its next
    // day.
    ASSERT_TRUE(debrief.at("started").get<bool>()) << what;
    EXPECT_NEAR(debrief.at("startClockMinutes").get<double>(), r.start, SECOND) << what;
    EXPECT_NEAR(debrief.at("raceMinutes").get<double>(), r.end - r.start, SECOND) << what;
    for (int i = 1; i <= 6; ++i) {
        const Json& yacht = debrief.at("yachts").at(static_cast<size_t>(i - 1));
        for (int l = 1; l <= 3; ++l) {
            const Json& leg = yacht.at("legs").at(static_cast<size_t>(l - 1));
            const Leg& mine = r.legs[static_cast<size_t>(i - 1)][static_cast<size_t>(l - 1)];
            const std::string where = what + " yacht " + std::to_string(i) + " leg " + std::to_string(l);
            ASSERT_EQ(leg.at("rounded").get<bool>(), mine.rounded) << where;
            if (mine.rounded) {
                EXPECT_NEAR(leg.at("roundedClockMinutes").get<double>(), mine.roundedClock, SECOND) << where;
                EXPECT_EQ(leg.at("place").get<int>(), mine.place) << where;
                EXPECT_NEAR(leg.at("ratio").get<double>(), mine.sailed / r.straight[static_cast<size_t>(l - 1)], 0.01) << where;
                // The time on a leg is the time between its roundings.
                const double begun = l == 1 ? r.start : r.legs[static_cast<size_t>(i - 1)][static_cast<size_t>(l - 2)].roundedClock;
                // A second way to the same minutes: the difference of two roundings, against the
                // sum of the time steps checked below. The first leg begins at the start of the
                // race.
                EXPECT_NEAR(leg.at("minutes").get<double>(), mine.roundedClock - begun, SECOND) << where;
            }
            EXPECT_NEAR(leg.at("minutes").get<double>(), mine.minutes, SECOND) << where;
            EXPECT_EQ(leg.at("tacks").get<int>(), mine.tacks) << where;
            EXPECT_NEAR(leg.at("badAirMinutes").get<double>(), mine.badAir, SECOND) << where;
            EXPECT_NEAR(leg.at("slowedMinutes").get<double>(), mine.slowed, SECOND) << where;
            EXPECT_NEAR(leg.at("sailedMiles").get<double>(), mine.sailed, 0.01) << where;
            // A leg not yet begun has no time to divide by. On one that has, 7.5 miles in 90
            // minutes are 5 knots.
            if (mine.minutes > 0) {
                EXPECT_NEAR(leg.at("knots").get<double>(), mine.sailed / (mine.minutes / 60), 0.01) << where;
            }
        }
    }
    const Json& decisions = debrief.at("decisions");
    // The counts have to match first, since the loop takes the decisions in pairs by position.
    ASSERT_EQ(decisions.size(), r.decisions.size()) << what;
    for (size_t k = 0; k < r.decisions.size(); ++k) {
        const Json& h = decisions.at(k);
        const Decision& mine = r.decisions.at(k);
        EXPECT_NEAR(h.at("clockMinutes").get<double>(), mine.clock, SECOND) << what << " decision " << k;
        EXPECT_EQ(h.at("dialog").get<std::string>(), mine.dialog) << what << " decision " << k;
        EXPECT_EQ(h.at("tacked").get<bool>(), mine.tacked) << what << " decision " << k;
        // 0.06 of a degree leaves room for a figure rounded to a tenth, which is off by up to
        // 0.05.
        EXPECT_NEAR(h.at("pointingFrom").get<double>(), mine.pointingFrom, 0.06) << what << " decision " << k;
        EXPECT_NEAR(h.at("pointingTo").get<double>(), mine.pointingTo, 0.06) << what << " decision " << k;
        EXPECT_EQ(h.at("sailFrom").get<int>(), mine.sailFrom) << what << " decision " << k;
        EXPECT_EQ(h.at("sailTo").get<int>(), mine.sailTo) << what << " decision " << k;
    }
}

struct Day {
    const char* name;
    std::string script;
    int firstSeed;
    bool toTheEnd;  // false: the keys may run out in a dialog, and the debrief is of the race so far
};

class DebriefAgreesWithTheTrace : public testing::TestWithParam<int> {};

// Ten days of each script a case: 100 days of each over the cases.
TEST_P(DebriefAgreesWithTheTrace, OverTenDays) {
    const Day days[] = {{"set-up only", setUpScript(), 0, true},
                        {"set-up only, hard", setUpScript(10, "C", 40, 4), 1000, true},
                        {"helm dialogs", helmScript(), 2000, false}};
    int decisions = 0;
    for (const Day& day : days)
        for (int k = 0; k < 10; ++k) {
            // Each case takes ten seeds of its own: case 3 with k at 7 on the hard script is 1000
            // + 30 + 7 = 1037. The first seeds lie 1000 apart, so the scripts don't share a day.
            const int seed = day.firstSeed + GetParam() * 10 + k;
            const std::string what = std::string(day.name) + ", seed " + std::to_string(seed);
            const ProgramRun run = runHeadless(day.script, {"--seed", std::to_string(seed), "--debrief", "d.json"});
            const Json debrief = readDebrief(run.folder / "d.json");
            if (day.toTheEnd) {
                ASSERT_EQ(run.status, 0) << what << ": " << run.errors;
                ASSERT_TRUE(debrief.at("finished").get<bool>()) << what;
            } else {
                // Status 3 is accepted for keys that run out; the next check ties status 0 to a
                // finished race.
                ASSERT_TRUE(run.status == 0 || run.status == 3) << what << ": " << run.errors;
                EXPECT_EQ(debrief.at("finished").get<bool>(), run.status == 0) << what;
            }
            expectAgreement(debrief, run.trace, what);
            decisions += static_cast<int>(debrief.at("decisions").size());
        }
    // Counted over the 30 runs of the case; without it, empty decision lists on both sides would
    // agree and prove nothing.
    EXPECT_GT(decisions, 10) << "the helm scripts opened too few dialogs to judge the decisions by";
}

// Range leaves out its upper end, so the cases are 0 to 9.
INSTANTIATE_TEST_SUITE_P(Days, DebriefAgreesWithTheTrace, testing::Range(0, 10));

}  // namespace
