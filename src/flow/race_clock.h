#pragma once

struct Game;

void advanceRaceClock(Game& g);  // at the top of every race step
void updateTimeStep(Game& g);    // at the end of every race step
