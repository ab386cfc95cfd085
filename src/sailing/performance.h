#pragma once

struct Game;

void evaluatePerformance(Game& g, int i);
