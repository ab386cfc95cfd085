#pragma once

struct Game;

// The compass bearing of an east/north vector in [0, 2pi); a zero vector
// gives the previous result again.
float compassBearing(Game& g, float east, float north);
// The angle between two compass directions, folded into [0, pi].
float angleBetween(float a, float b);
