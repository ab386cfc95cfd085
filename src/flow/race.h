#pragma once

struct Game;

// The game from the title to the results; returns the exit status.
int runGame(Game& g);
// One race step; returns true when it ended with the results.
bool raceStep(Game& g);
// Yacht i's turn, in the conditions of the step it is in.
void yachtTurn(Game& g, int i);
