#pragma once

struct Game;

void drawStartLine(Game& g);
void drawMarks(Game& g);
void eraseStreamers(Game& g);
void drawCurrentArrow(Game& g);
void drawPlayerMarker(Game& g);
