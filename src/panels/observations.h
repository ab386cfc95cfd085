/*
 * Shows remarks on the player's boat; the siren also serves the results.
 */
#pragma once

struct Game;

void showObservations(Game& g);
void playSiren(Game& g);
