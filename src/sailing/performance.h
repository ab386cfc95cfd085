#pragma once

struct Game;

void evaluatePerformance(Game& g, int i);
// The speed a yacht is reckoned to make in a true wind of w knots, which
// gives its apparent wind.
float estimatedSpeed(float w);
