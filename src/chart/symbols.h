#pragma once

struct Game;

// In white, on the chart as it is shown.
void drawStartLine(Game& g);  // places the committee boat first
void drawMarks(Game& g);      // the marks and their streamers
// The streamers in the water's colour, before the wind moves them.
void eraseStreamers(Game& g);
// The current out on open water as an arrow at the middle of the chart; its
// strength is left in work.tidalCurrent. None at slack water.
void drawCurrentArrow(Game& g, int colour);
// The player's cross at (x, y), chart pixels.
void drawPlayerMarker(Game& g, float x, float y, int colour);
