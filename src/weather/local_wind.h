#pragma once

struct Game;

void chooseWindProfile(Game& g);
// The true wind speed at yacht i, into work.localWindSpeed; returns it.
float localWindSpeedAt(Game& g, int i);
