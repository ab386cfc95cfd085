/*
 * Shows the player's instrument panel and holds it for a long pause.
 */
#pragma once

struct Game;

void showInstruments(Game& g);
