/*
 * Sails a recording on a Game of its own and turns it into a ghost that can be set beside a live
 * race. The observer gathers the yacht's positions and the debrief while sailUnseen runs;
 * sailGhost then copies the debrief out and settles whether the ghost finished or is cut. Later
 * lookups read that result by race minutes or by leg, so the track must stay in time order.
 */
#include "ghost/ghost.h"

#include <cmath>
#include <memory>

#include "ghost/unseen_sail.h"
#include "state/game.h"

namespace {

constexpr int FIRST_RECORDING_FORMAT = 2;
constexpr int EXIT_FINISHED = 0;

// The debrief of the ghost's race, and where its yacht stood after each of its turns.
class GhostObserver : public RaceObserver {
public:
    GhostObserver(uint32_t day, Ghost& ghost) : debrief_(day), ghost_(ghost) {}

    void setup(const Game& g) override {
        debrief_.setup(g);
        const Boat& b = g.yacht(1);
        // The start is entered as minute 0 whatever the clock says, which lets ghostPointsAt count
        // it without a test.
        ghost_.track.push_back({0, b.x, b.y});
    }
    void step(const Game& g) override { debrief_.step(g); }
    void turn(const Game& g, int i, const Boat& before) override {
        debrief_.turn(g, i, before);
        // The debrief takes every turn reported, the track those of yacht 1 alone.
        if (i != 1) return;
        const Boat& b = g.yacht(1);
        ghost_.track.push_back({raceMinutes(g), b.x, b.y});
    }
    void results(const Game& g) override { debrief_.results(g); }

    const Debrief& debrief() const { return debrief_.debrief(); }

private:
    DebriefObserver debrief_;
    Ghost& ghost_;
};

}  // namespace

double raceMinutes(const Game& g) {
    return (static_cast<double>(g.clock.clockHours) - static_cast<double>(g.clock.startHour)) * 60.0;
}

std::string ghostRefusal(const Script& recording) {
    if (recording.format < FIRST_RECORDING_FORMAT) return "not a recording: it names no format 2 or later, as the game's recordings do";
    if (!recording.seed) return "not a recording: it names no day";
    return {};
}

Ghost sailGhost(const Script& recording, int32_t stepCap) {
    Ghost ghost;
    ghost.day = recording.seed.value_or(0);
    GhostObserver observer(ghost.day, ghost);
    auto game = std::make_unique<Game>();
    const int status = sailUnseen(*game, recording, stepCap, observer);
    ghost.debrief = observer.debrief();
    ghost.finished = status == EXIT_FINISHED && ghost.debrief.finished;
    // A run that stopped short counts as cut even when the recording itself has no cut line.
    ghost.cut = recording.cutAfterLine.has_value() || !ghost.finished;
    return ghost;
}

size_t ghostPointsAt(const Ghost& ghost, double minutes) {
    if (minutes <= 0) return 0;
    size_t n = 1;  // where it started
    while (n < ghost.track.size() && ghost.track[n].minutes <= minutes) ++n;
    // With points at 0, 5 and 9 minutes, minute 7 gives 2; an empty track gives 0, not 1.
    return std::min(n, ghost.track.size());
}

double roundedAt(const Debrief& d, int leg) {
    const LegDebrief& l = d.yacht(1).onLeg(leg);
    return l.rounded ? l.roundedClock - d.startClock : -1;
}

GhostLegs ghostLegs(const Ghost& ghost) {
    GhostLegs legs;
    legs.legs = ghost.debrief.yacht(1).legs;
    legs.startClock = ghost.debrief.startClock;
    legs.cut = ghost.cut;
    return legs;
}

std::string ghostWords(const Ghost& ghost, const Debrief& live) {
    std::string words;
    for (int leg = LEGS; leg >= 1 && words.empty(); --leg) {
        const double mine = roundedAt(live, leg), its = roundedAt(ghost.debrief, leg);
        if (mine < 0 || its < 0) continue;
        // 42.4 against 40.0 gives 2 behind; a gap under half a minute gives 0, so level.
        const long behind = std::lround(mine - its);
        if (behind > 0)
            words = std::to_string(behind) + " min behind the ghost";
        else if (behind < 0)
            words = std::to_string(-behind) + " min ahead of the ghost";
        else
            words = "level with the ghost";
    }
    if (ghost.cut) words += words.empty() ? "the ghost's recording is cut" : ", its recording cut";
    return words;
}
