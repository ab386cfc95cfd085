#pragma once

struct Game;

void selectPointingAngle(Game& g);  // goes on into selectSailPower
void selectSailPower(Game& g);
