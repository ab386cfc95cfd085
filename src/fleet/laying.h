/*
 * Points a yacht straight at its bearing when the wind allows it.
 */
#pragma once

struct Game;

void layTarget(Game& g, int i, float bearing);
