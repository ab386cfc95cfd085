/*
 * Pairs yacht 1's legs with the ghost's, one Split for each leg, rounded or not.
 */
#include "debrief/splits.h"

std::vector<Split> splits(const Debrief& d) {
    std::vector<Split> out;
    if (!d.ghost) return out;
    for (int leg = 1; leg <= LEGS; ++leg) {
        const LegDebrief& mine = d.yacht(1).onLeg(leg);
        const LegDebrief& its = d.ghost->onLeg(leg);
        Split s;
        s.leg = leg;
        // Each race is timed from its own start: started at 600 and rounded at 662, the split is
        // 62.
        if (mine.rounded) s.mine = mine.roundedClock - d.startClock;
        if (its.rounded) s.its = its.roundedClock - d.ghost->startClock;
        s.legMine = mine.minutes;
        s.legIts = its.minutes;
        s.tacksMine = mine.tacks;
        s.tacksIts = its.tacks;
        out.push_back(s);
    }
    return out;
}
