#pragma once

struct Game;

// Back to the text screen: every switch to it sets the game's colours again,
// white on magenta with a magenta border.
void showTextScreen(Game& g);
