/*
 * Sends a yacht that has reached its target on to the next one.
 */
#pragma once

struct Game;

void reachTarget(Game& g, int i);
