#pragma once

struct Game;

// The game from the title to the results; returns the exit status.
int runGame(Game& g);
// One race step; returns true when it ended with the results.
bool raceStep(Game& g);
void yachtTurn(Game& g, int i);
