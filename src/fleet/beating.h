#pragma once

struct Game;

void beatingTactics(Game& g, int i, float bearing);
