/*
 * Declares the dialogs that a waiting key opens for the player.
 */
#pragma once

struct Game;

void offerTackDialog(Game& g);
void offerReachingDialog(Game& g);
