#pragma once

struct Game;

void runWeatherForecast(Game& g);
