/*
 * Turns a gathered debrief into a single JSON line, adding to one JsonLine from top to bottom. The
 * small helpers write one number or one leg and leave the writer inside whatever object or array
 * the caller opened, so begin and end calls must balance across them. Parts without meaningful
 * figures yet are left out rather than written as zeros, with flags such as started, finished and
 * rounded telling a reader why. The debrief itself is only read.
 */
#include <cmath>
#include <cstdio>
#include <string>

#include "debrief/debrief.h"
#include "debrief/splits.h"
#include "pc/json_line.h"

namespace {

// Minutes to the thousandth (well under a second), ratios and speeds to the
// ten-thousandth: enough to check, few enough to read.
std::string fixed(double v, int decimals) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // Trailing zeros go only when there is a decimal point, or 100 with no decimals would shrink
    // to 1. So 12.500 becomes 12.5, and 3.000 becomes first "3." and then 3.
    if (s.find('.') != std::string::npos) {
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.') s.pop_back();
    }
    // A tiny negative such as -0.0001 at three decimals prints as -0.000 and is trimmed to -0.
    return s == "-0" ? "0" : s;
}

JsonLine& minutes(JsonLine& j, const char* name, double v) { return j.field(name).raw(fixed(v, 3)); }

void leg(JsonLine& j, const LegDebrief& l, int number) {
    j.beginObject().add("leg", number).add("name", legName(number)).add("begun", l.begun).add("rounded", l.rounded);
    if (l.rounded) {
        j.add("roundedStep", l.roundedStep);
        minutes(j, "roundedClockMinutes", l.roundedClock);
        j.add("place", l.place);
    }
    minutes(j, "minutes", l.minutes);
    j.add("tacks", l.tacks);
    minutes(j, "badAirMinutes", l.badAirMinutes);
    minutes(j, "slowedMinutes", l.slowedMinutes);
    j.field("sailedMiles").raw(fixed(l.sailedMiles, 4));
    j.field("straightMiles").raw(fixed(l.straightMiles, 4));
    // The ratio sets the miles sailed against the whole leg from mark to mark, so it would mislead
    // on a leg still being sailed.
    if (l.rounded) j.field("ratio").raw(fixed(l.ratio(), 4));
    j.field("knots").raw(fixed(l.knots(), 4));
    j.endObject();
}

const char* dialogName(HelmDialog d) { return d == HelmDialog::reaching ? "reaching" : "tack"; }

}  // namespace

// The caller must check that the debrief has a ghost, since the optional is dereferenced straight
// away. The splits array is nested inside the ghost object, which is closed last.
void splitsJson(JsonLine& j, const Debrief& d) {
    j.field("ghost").beginObject().add("cut", d.ghost->cut);
    j.field("splits").beginArray();
    for (const Split& s : splits(d)) {
        j.beginObject().add("leg", s.leg).add("name", legName(s.leg));
        // A negative race time stands for a mark not rounded; it becomes a false flag here and its
        // time is omitted below.
        j.add("rounded", s.mine >= 0).add("ghostRounded", s.its >= 0);
        if (s.mine >= 0) minutes(j, "raceMinutes", s.mine);
        if (s.its >= 0) minutes(j, "ghostRaceMinutes", s.its);
        if (s.bothRounded()) {
            minutes(j, "behindMinutes", s.behind());
            minutes(j, "lostOnLegMinutes", s.lostOnLeg());
        }
        minutes(j, "legMinutes", s.legMine);
        minutes(j, "ghostLegMinutes", s.legIts);
        j.add("tacks", s.tacksMine).add("ghostTacks", s.tacksIts);
        j.endObject();
    }
    j.endArray().endObject();
}

std::string debriefJson(const Debrief& d) {
    JsonLine j;
    j.add("type", "debrief").add("day", static_cast<int64_t>(d.day)).add("started", d.started)
        .add("finished", d.finished);
    // A game that ended in its set-up gives a complete but short object: type, day and the two
    // flags.
    if (!d.started) return j.line();
    j.add("difficulty", d.difficulty).add("steps", d.steps);
    minutes(j, "startClockMinutes", d.startClock);
    minutes(j, "raceMinutes", d.raceMinutes());
    if (d.finished) {
        // The place follows from the boats beaten: 4 beaten of 6 yachts gives place 2.
        j.field("result").beginObject()
            .add("place", d.playerPlace()).add("of", YACHTS).add("aheadOf", d.boatsBeaten).add("score", d.score)
            .add("line", resultLine(d))
            .endObject();
    }
    // Before the first step no wind has been gathered, and the range would still hold its initial
    // zeros.
    if (d.steps > 0) {
        j.field("wind").beginObject()
            .add("fromDegrees", d.wind.from()).add("toDegrees", d.wind.to())
            .add("lowKnots", d.wind.lowKnots).add("highKnots", d.wind.highKnots)
            .endObject();
    }

    j.field("yachts").beginArray();
    for (int i = 1; i <= YACHTS; ++i) {
        const YachtDebrief& y = d.yacht(i);
        j.beginObject().add("yacht", i).add("player", i == 1).add("leg", y.leg).add("finished", y.finished);
        if (d.finished) j.add("place", y.place).add("rankingSeconds", y.rankingSeconds);
        j.field("legs").beginArray();
        // Legs not begun are written too, so each yacht has the same number of entries.
        for (int l = 1; l <= LEGS; ++l) leg(j, y.onLeg(l), l);
        j.endArray().endObject();
    }
    j.endArray();

    j.field("decisions").beginArray();
    for (const HelmDecision& h : d.decisions) {
        j.beginObject();
        minutes(j, "clockMinutes", h.clock);
        j.add("leg", h.leg).add("dialog", dialogName(h.dialog)).add("tacked", h.tacked)
            .add("pointingFrom", h.pointingFrom).add("pointingTo", h.pointingTo)
            .add("sailFrom", h.sailFrom).add("sailTo", h.sailTo);
        // On a tack dialog a 0 here would read as steering straight for the mark.
        if (h.dialog == HelmDialog::reaching) j.add("headingDegrees", h.headingDegrees);
        j.add("text", describe(h)).endObject();
    }
    j.endArray();

    j.field("legWinners").beginArray();
    for (int l = 1; l <= LEGS; ++l) {
        const int w = legWinner(d, l);
        // Winner 0 means no yacht completed the leg. The null keeps the array aligned, entry l - 1
        // for leg l.
        if (w == 0)
            j.null();
        else
            j.value(int64_t{w});
    }
    j.endArray();

    j.field("differences").beginArray();
    // These come in order of time lost, not by leg, so each entry carries its leg number; the
    // array is empty when the player completed no leg.
    for (const LegDifference& x : differencesToLegWinners(d)) {
        j.beginObject().add("leg", x.leg).add("winner", x.winner);
        minutes(j, "minutesBehind", x.minutesBehind);
        j.add("moreTacks", x.moreTacks);
        minutes(j, "moreBadAirMinutes", x.moreBadAirMinutes);
        minutes(j, "moreSlowedMinutes", x.moreSlowedMinutes);
        j.field("ratioDifference").raw(fixed(x.ratioDifference, 4));
        j.endObject();
    }
    j.endArray();
    if (d.ghost) splitsJson(j, d);
    return j.line();
}
