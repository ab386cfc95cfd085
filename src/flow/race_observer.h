#pragma once

struct Boat;
struct Game;

// Sees the race, read only, at the points the trace records it. What is
// gathered around the game (the debrief) watches through it; the game is the
// same whether anyone watches or not.
class RaceObserver {
public:
    virtual ~RaceObserver() = default;
    virtual void setup(const Game& g) = 0;                          // once, before the first step
    virtual void step(const Game& g) = 0;                           // the clock advanced, the wind updated
    virtual void turn(const Game& g, int i, const Boat& before) = 0;  // yacht i's turn, as it began and ended
    virtual void results(const Game& g) = 0;                        // the race is over, the places counted
};
