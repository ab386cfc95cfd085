#include "race_picture/tracks.h"

#include "state/game.h"

void noteTracks(const Game& g, Tracks& tracks) {
    if (g.clock.stepCount < 1) return;
    for (int i = 1; i <= YACHTS; ++i) {
        const Boat& b = g.yacht(i);
        auto& track = tracks[static_cast<size_t>(i - 1)];
        // The first wait of the race may come after the yacht's first move.
        if (track.empty()) track.push_back({b.prevX, b.prevY});
        if (track.back().x != b.x || track.back().y != b.y) track.push_back({b.x, b.y});
    }
}

void TrackingFrontend::show(Machine& pc, Wait wait) {
    noteTracks(game_, tracks_);
    shown_.show(pc, wait);
}
