/*
 * Shows the title and sets the difficulty of all yachts.
 */
#pragma once

struct Game;

void showTitle(Game& g);
void askDifficulty(Game& g);
void chooseComputerDifficulties(Game& g);
