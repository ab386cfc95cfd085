#pragma once

#include <string>

struct Game;

void runWeatherForecast(Game& g);
// The afternoon remark for a wind offOnshore radians off the onshore
// direction, a sea breeze of seaBreeze knots at two and a morning wind of
// baseWindSpeed knots; empty when there is none.
std::string afternoonRemark(float offOnshore, float seaBreeze, float baseWindSpeed);
