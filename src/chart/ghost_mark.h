#pragma once

class Graphics;

// A ghost's yacht: another race of the day shown beside the player's, drawn
// over the chart and never into it (src/ghost). Its colour is magenta, the
// one no line, yacht or coast of the chart is drawn in; its mark a hollow
// diamond round its place, with its middle, which no yacht has.
constexpr int GHOST_COLOUR = 2;
constexpr int GHOST_MARK_RADIUS = 3;

void drawGhostMark(Graphics& screen, int x, int y);
