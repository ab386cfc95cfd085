#pragma once

// The splits against a ghost: the player's race beside another race of the
// same day (src/ghost), leg by leg. Only a debrief with a ghost has them;
// one without is written as it always was.

#include <string>
#include <vector>

#include "debrief/debrief.h"

class JsonLine;

// One leg of the splits. A time at a mark is the race time at its rounding,
// in minutes from the start; negative while that yacht has not rounded it.
struct Split {
    int leg = 1;
    double mine = -1, its = -1;        // race minutes at the rounding
    double legMine = 0, legIts = 0;     // minutes sailed on the leg, so far where it is not rounded
    int tacksMine = 0, tacksIts = 0;
    bool bothRounded() const { return mine >= 0 && its >= 0; }
    double behind() const { return mine - its; }                // at the mark: minutes behind the ghost (ahead when negative)
    double lostOnLeg() const { return legMine - legIts; }       // of a leg both rounded: minutes lost on it (gained when negative)
};
std::vector<Split> splits(const Debrief& d);  // every leg; empty without a ghost

// The splits in words, after the rest of the debrief's text (debrief_text.cpp).
std::string splitsText(const Debrief& d);
// The splits as the field "ghost" of the debrief's JSON (debrief_json.cpp).
void splitsJson(JsonLine& j, const Debrief& d);
