#pragma once

// The debrief of a race: for every yacht and leg, when it rounded and in what
// place, its tacks, its time in bad air or slowed to keep clear, how far it
// sailed against the straight line and how fast; the player's helm
// decisions; the wind's range. Gathered while the race runs by an observer
// around the game, so that a replay gives the same debrief.

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "flow/race_observer.h"
#include "state/game.h"

constexpr int LEGS = LEG_FINISH;  // start to windward mark, windward to wing mark, wing mark to finish

// The figures of one yacht on one leg. A turn's time, bad air and slowing
// count on the leg the yacht was on when the turn began (up to the rounding
// the game sees at its start); its move and tack count on the leg it then
// sails. The move after crossing the finish counts nowhere.
struct LegDebrief {
    bool begun = false;        // some time sailed on it
    bool rounded = false;      // its mark rounded; on the last leg, finished
    int roundedStep = 0;       // the step of the rounding
    double roundedClock = 0;   // race clock at the rounding, minutes since midnight
    int place = 0;             // at the rounding, by step; yachts rounding in one step share it
    double minutes = 0;        // to the rounding, or so far
    int tacks = 0;
    double badAirMinutes = 0;  // air factor AIR_BAD
    double slowedMinutes = 0;  // air factor AIR_AVOIDING: slowed to avoid a collision
    double sailedMiles = 0;
    double straightMiles = 0;  // from mark to mark

    double ratio() const { return straightMiles > 0 ? sailedMiles / straightMiles : 0; }  // of a rounded leg
    double knots() const { return minutes > 0 ? sailedMiles / (minutes / 60.0) : 0; }
};

struct YachtDebrief {
    std::array<LegDebrief, LEGS> legs{};
    int leg = 1;             // the leg it was on at the end
    bool finished = false;
    int place = 0;           // in the results, 0 before them; yachts level share it
    int rankingSeconds = 0;  // as the results count them

    const LegDebrief& onLeg(int n) const { return legs[static_cast<size_t>(n - 1)]; }  // n from 1 to LEGS
    LegDebrief& onLeg(int n) { return legs[static_cast<size_t>(n - 1)]; }
};

// A helm dialog of the player's and what it changed.
struct HelmDecision {
    double clock = 0;  // minutes since midnight
    int leg = 1;
    HelmDialog dialog = HelmDialog::tack;
    bool tacked = false;
    float pointingFrom = 0, pointingTo = 0;  // degrees off the wind
    int sailFrom = 0, sailTo = 0;            // 0 spinnaker, 1 full sails ... 7 fourth reef
    int headingDegrees = 0;                  // reaching: 0 straight for the mark, above 0 high, below 0 low
};

// The ghost's yacht on each leg of its own race, for the splits against it;
// its recording cut when it sailed only part of the race.
struct GhostLegs {
    std::array<LegDebrief, LEGS> legs{};
    double startClock = 0;  // minutes since midnight
    bool cut = false;

    const LegDebrief& onLeg(int n) const { return legs[static_cast<size_t>(n - 1)]; }
};

struct WindRange {
    std::bitset<360> directions;  // whole degrees the wind blew from
    float lowKnots = 0, highKnots = 0;

    // The smallest arc, clockwise from `from` to `to`, holding every direction.
    int from() const;
    int to() const;
};

struct Debrief {
    uint32_t day = 0;
    int difficulty = 0;        // the player's
    bool started = false;      // the set-up done
    bool finished = false;     // a yacht finished and the results were counted
    double startClock = 0;     // minutes since midnight
    double clock = 0;          // at the last step: when the first yacht finished, if one did
    int steps = 0;
    WindRange wind;
    std::array<YachtDebrief, YACHTS> yachts{};
    std::vector<HelmDecision> decisions;
    int boatsBeaten = 0;
    int score = 0;
    std::optional<GhostLegs> ghost;  // the race was sailed beside a ghost

    const YachtDebrief& yacht(int i) const { return yachts[static_cast<size_t>(i - 1)]; }
    YachtDebrief& yacht(int i) { return yachts[static_cast<size_t>(i - 1)]; }
    int playerPlace() const { return YACHTS - boatsBeaten; }  // a competitor level with the player is behind
    double raceMinutes() const { return clock - startClock; }
};

// The yacht that sailed the leg (1 to 3) fastest of those that completed it; 0: none did.
int legWinner(const Debrief& d, int leg);

// The player's leg against the leg's fastest yacht.
struct LegDifference {
    int leg = 1;
    int winner = 0;
    double minutesBehind = 0;
    int moreTacks = 0;
    double moreBadAirMinutes = 0;
    double moreSlowedMinutes = 0;
    double ratioDifference = 0;  // the player's ratio less the winner's
};
// Every leg the player completed, the most time lost first.
std::vector<LegDifference> differencesToLegWinners(const Debrief& d);

// Gathers the debrief while the race runs.
class DebriefObserver : public RaceObserver {
public:
    // The day is known before the race: a game that ends in its set-up has one too.
    explicit DebriefObserver(uint32_t day) { d_.day = day; }

    void setup(const Game& g) override;
    void step(const Game& g) override;
    void turn(const Game& g, int i, const Boat& before) override;
    void results(const Game& g) override;

    const Debrief& debrief() const { return d_; }
    // The race is sailed beside a ghost: the debrief gives the splits against it.
    void sailBeside(const GhostLegs& ghost) { d_.ghost = ghost; }

private:
    Debrief d_;
    float timeStep_ = 0;  // hours, the step's
};

// "beat", "reach", "home": the legs in a sailor's words.
const char* legName(int leg);
std::string ordinal(int place);          // "1st", "2nd" ...
std::string clockText(double minutes);   // "11:02"
std::string raceTimeText(double minutes);  // "4 h 51 min"
std::string describe(const HelmDecision& h);  // "tack, pointing angle 45 to 42"

// "2nd of 6, ahead of 4, score 80, race 4 h 51 min": the race time is the
// race clock when the first yacht finished.
std::string resultSummary(const Debrief& d);
// The player's result to paste to a friend: "KELVANO day 9852: 2nd of 6,
// ahead of 4, score 80, race 4 h 51 min"; empty when the race did not finish.
std::string resultLine(const Debrief& d);
// The fleet by leg, as the text and the race picture show it: two lines of
// headings, then a row a yacht, yacht 1 first, each beginning with the
// yacht's name in ten columns, without trailing blanks.
struct FleetTable {
    std::array<std::string, 2> heading;
    std::array<std::string, YACHTS> rows;
};
// At each mark and the finish: when, in what place, after how long on the leg.
FleetTable roundingTable(const Debrief& d);
// On each leg: tacks, minutes in bad air and slowed, distance over the straight line, knots.
FleetTable sailingTable(const Debrief& d);
// What the tables' short words mean, wrapped at `width` columns.
std::vector<std::string> tableKey(size_t width);

// The debrief in plain words, 80 columns wide.
std::string debriefText(const Debrief& d);
// The same within `width` columns: narrower than 80, each leg's part of the
// tables under the one before, and the words wrapped at blanks.
std::string debriefText(const Debrief& d, size_t width);
// The debrief as one JSON object on one line.
std::string debriefJson(const Debrief& d);
