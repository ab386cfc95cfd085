#pragma once

struct Game;

void chooseWindProfile(Game& g);
// What the local wind of a step is the same for at every yacht: the true
// wind's angle to the onshore direction, its cosine (in the growing
// profile) and the gust cycle's factor.
struct LocalWindOfStep {
    float angle = 0;
    float angleCosine = 0;
    float gust = 0;
};
LocalWindOfStep localWindOfStep(const Game& g);
// The true wind speed at yacht i, into work.localWindSpeed; returns it.
float localWindSpeedAt(Game& g, int i);
// The same, shoreDistance pixels off the water edge in that step.
float localWindSpeedAt(Game& g, float shoreDistance, const LocalWindOfStep& step);
