/*
 * Draws the player's yacht at its heel over the chart.
 */
#pragma once

struct Game;

void drawHeelPicture(Game& g);
