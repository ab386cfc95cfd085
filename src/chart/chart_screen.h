/*
 * Draws the chart, keeps a copy of its picture, restores it.
 */
#pragma once

struct Game;

void drawChart(Game& g);
void snapshotChart(Game& g);
void restoreChart(Game& g);
