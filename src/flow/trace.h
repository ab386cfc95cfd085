#pragma once

class TextSink;
struct Boat;
struct Game;

// The trace of the game state as JSON Lines. Every call does nothing while no
// sink is attached; setup, step, turn and results also tell the game's
// observer, when it has one.
void attachTrace(Game& g, TextSink* out);  // also reports every random draw
void traceSetup(const Game& g);
void traceStep(const Game& g);
void traceAir(const Game& g);
void traceTurn(const Game& g, int i, const Boat& before);
void traceResults(const Game& g);
