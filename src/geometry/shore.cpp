#include "geometry/shore.h"

#include "state/convert.h"
#include "state/game.h"
#include "state/portable_math.h"

namespace {

constexpr float LAND_BAND = 5;      // pixels of land between the chart edge and the lowest water edge
constexpr float SOUTH_BASE = 194;   // pixels: the bottom row less the land band

}  // namespace

void chooseShore(Game& g) {
    Shore& s = g.shore;
    s.shoreAmplitude = g.pc.random.draw() * 8.0f + 5.0f;
    s.shoreWavelength = 310.0f + g.pc.random.draw() * 400.0f;
    s.shorePhase = g.pc.random.draw() * 2.0f;
    const int16_t k = static_cast<int16_t>(floorToWhole(g.pc.random.draw() * 4.0f) + 1);
    s.shoreSide = k <= 2 ? SHORE_NORTH : SHORE_SOUTH;
}

float shoreOffset(const Shore& shore, float x) {
    const float wave = portableSin((x - shore.shorePhase) * TWO_PI / shore.shoreWavelength);
    return shore.shoreAmplitude * (wave * wave);
}

float shoreDistanceAt(const Shore& shore, float x, float y) {
    if (shore.shoreSide == SHORE_NORTH) return y - LAND_BAND - shoreOffset(shore, x);
    return (SOUTH_BASE - y) - shoreOffset(shore, x);
}
