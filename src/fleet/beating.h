#pragma once

struct Boat;
struct Game;

// Any beating yacht i goes about when it heads for the coast inside the
// margin or out of the sailing area; returns whether it did.
bool goesAboutAtTheEdge(Game& g, int i);
// The same, where the yacht is shoreDistance pixels off the water edge.
bool goesAboutAtTheEdge(Game& g, int i, float shoreDistance);
// A computer yacht's choice to tack, towards the aim point at `bearing`.
void beatingTactics(Game& g, int i, float bearing);
// The close-hauled heading on the yacht's tack: starboard heads anticlockwise
// of the wind, port clockwise of it.
void closeHauled(Game& g, Boat& b);
