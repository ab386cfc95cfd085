#pragma once

struct Game;

// Sets work.distanceToTarget for yacht i.
void measureDistanceToTarget(Game& g, int i);
