#pragma once

struct Game;
struct Shore;

void chooseShore(Game& g);
float shoreOffset(const Shore& shore, float x);
// Signed distance from the water edge along y: positive on the water side.
float shoreDistanceAt(const Shore& shore, float x, float y);
