/*
 * Marks in airFactor the yachts that neighbours shadow or force to give way.
 */
#pragma once

struct Game;

void checkAirAndCollisions(Game& g);
