#pragma once

#include <array>
#include <vector>

#include "pc/frontend.h"
#include "state/constants.h"

struct Game;

struct TrackPoint {
    float x, y;  // chart pixels
};

// Every yacht's whole course through the race, yacht 1 first.
using Tracks = std::array<std::vector<TrackPoint>, YACHTS>;

// Once the race has begun, adds where each yacht is now to its track when it
// has moved; a track begins where its yacht started.
void noteTracks(const Game& g, Tracks& tracks);

// Keeps the tracks while another frontend plays the game: every wait of the
// race starts with a screen, and between two moves of a yacht there is
// always one.
class TrackingFrontend : public Frontend {
public:
    TrackingFrontend(Frontend& shown, const Game& g) : shown_(shown), game_(g) {}

    void show(Machine& pc, Wait wait) override;
    void pass(Machine& pc, Micros until) override { shown_.pass(pc, until); }
    void awaitKey(Machine& pc) override { shown_.awaitKey(pc); }
    void tone(const Tone& tone) override { shown_.tone(tone); }

    const Tracks& tracks() const { return tracks_; }

private:
    Frontend& shown_;
    const Game& game_;
    Tracks tracks_;
};
