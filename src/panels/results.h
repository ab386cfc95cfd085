/*
 * Ranks the yachts and shows the score, counting on from the boatsBeaten already held.
 */
#pragma once

struct Game;

void showResults(Game& g);
