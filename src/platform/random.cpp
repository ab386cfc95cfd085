#include "platform/random.h"

void Random::seed(uint32_t s) {
    seed_ = s;
    generator_.seed(s);
}

float Random::draw() {
    // 24 bits fill a float's mantissa exactly, so the largest draw is 1 - 2^-24.
    const float r = static_cast<float>(generator_() >> 8) * (1.0f / 16777216.0f);
    if (onDraw) onDraw(r);
    return r;
}
