// The debrief's words for what the player did at the helm and for places and times.

#include <gtest/gtest.h>

#include "debrief/debrief.h"

namespace {

// The words are parts joined by commas, in the order turn, pointing angle, sail power, and a part
// that did not change is left out. With nothing left the answer is "no change". The angles drop
// needless decimals, so 45 stays 45 while 42.5 keeps its half.
TEST(DebriefWords, EachHelmDecisionSaysWhatChanged) {
    const auto tack = [](bool tacked, float from, float to, int sailFrom, int sailTo) {
        return HelmDecision{.clock = 600, .leg = 1, .dialog = HelmDialog::tack, .tacked = tacked, .pointingFrom = from,
                            .pointingTo = to, .sailFrom = sailFrom, .sailTo = sailTo, .headingDegrees = 0};
    };
    // Both pointing angles are equal and tacked is false, so the words can come only from the sail
    // and the heading. Going from sail 1 to 0 reads "spinnaker up", and leaving 0 for 2 reads
    // "spinnaker down" with the new power. A positive heading is high, a negative one low.
    const auto reach = [](int sailFrom, int sailTo, int heading) {
        return HelmDecision{.clock = 700, .leg = 2, .dialog = HelmDialog::reaching, .tacked = false, .pointingFrom = 45,
                            .pointingTo = 45, .sailFrom = sailFrom, .sailTo = sailTo, .headingDegrees = heading};
    };
    const struct {
        HelmDecision decision;
        const char* words;
    } cases[] = {
        {tack(true, 45, 45, 1, 1), "tack"},
        {tack(false, 45, 42, 1, 1), "pointing angle 45 to 42"},
        {tack(true, 45, 42.5f, 1, 3), "tack, pointing angle 45 to 42.5, sail power 1 to 3"},
        {tack(false, 45, 45, 1, 1), "no change"},
        {reach(1, 0, 0), "spinnaker up, heading for the mark"},
        {reach(0, 2, 10), "spinnaker down, sail power 2, 10 degrees high"},
        {reach(1, 1, -5), "5 degrees low"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe(c.decision), c.words);
}

// Times are minutes, rounded before they are split into hours: 59.6 becomes 60 and so 1 h 0 min,
// not 0 h 60 min, and 719.6 becomes 720, or 12:00.
TEST(DebriefWords, PlacesClocksAndRaceTimes) {
    EXPECT_EQ(ordinal(1), "1st");
    EXPECT_EQ(ordinal(2), "2nd");
    EXPECT_EQ(ordinal(3), "3rd");
    EXPECT_EQ(ordinal(6), "6th");
    EXPECT_EQ(clockText(600), "10:00");
    EXPECT_EQ(clockText(662.4), "11:02");
    EXPECT_EQ(clockText(719.6), "12:00");
    EXPECT_EQ(raceTimeText(291), "4 h 51 min");
    EXPECT_EQ(raceTimeText(59.6), "1 h 0 min");
}

// The race time is the clock less the start, 891 - 600 = 291 minutes, and the place is the six
// yachts less those beaten, 6 - 4 = 2nd.
TEST(DebriefWords, TheResultLineToShare) {
    Debrief d;
    d.day = 9852;
    d.started = d.finished = true;
    d.startClock = 600;
    d.clock = 891;
    d.boatsBeaten = 4;
    d.score = 80;
    EXPECT_EQ(resultLine(d), "KELVANO day 9852: 2nd of 6, ahead of 4, score 80, race 4 h 51 min");
    d.finished = false;
    EXPECT_EQ(resultLine(d), "");
}

TEST(DebriefWords, TheWindsRangeIsTheSmallestArcHoldingEveryDirection) {
    const struct {
        std::vector<int> directions;
        int from, to;
    } cases[] = {{{200, 240, 215}, 200, 240}, {{350, 10, 0}, 350, 10}, {{90}, 90, 90}, {{0, 359}, 359, 0}};
    for (const auto& c : cases) {
        WindRange w;
        for (const int d : c.directions) w.directions.set(static_cast<size_t>(d));
        EXPECT_EQ(w.from(), c.from) << c.directions.front();
        EXPECT_EQ(w.to(), c.to) << c.directions.front();
    }
}

}  // namespace
