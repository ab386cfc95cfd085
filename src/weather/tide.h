#pragma once

struct Game;

void runTideInformation(Game& g);
// What the current at a time is the same for wherever a yacht is: the
// strength through the tidal cycle near the shore and off it, and the
// stream's direction (east and north of a unit along its axis).
struct TideAt {
    float nearShoreFactor = 0;
    float openWaterFactor = 0;
    float axisEast = 0, axisNorth = 0;
};
TideAt tideAt(const Game& g, float t);
// The current at a shore distance s (pixels) and time t: sets work.tidalCurrent,
// work.currentEast and work.currentNorth.
void tidalCurrentAt(Game& g, float s, float t);
void tidalCurrentAt(Game& g, float s, const TideAt& tide);
// The strength out on open water at time t, into work.tidalCurrent; returns it.
float referenceCurrent(Game& g, float t);
