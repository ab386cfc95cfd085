#pragma once

struct Game;

// The step's tracks on the chart: the tracks of the step before and the
// player's cross where it stood are erased, the new tracks drawn from the
// start of the step to where each yacht is now, and the cross drawn there.
// The player's track is two pixels wide.
void drawTracks(Game& g);
