#pragma once

struct Game;

void runTideInformation(Game& g);
// The current at a shore distance s (pixels) and time t: sets work.tidalCurrent,
// work.currentEast and work.currentNorth.
void tidalCurrentAt(Game& g, float s, float t);
// The strength out on open water at time t, into work.tidalCurrent; returns it.
float referenceCurrent(Game& g, float t);
