/*
 * Draws floats from a seeded generator and reads a typed seed.
 */
#include "pc/random.h"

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

std::optional<uint32_t> parseSeed(std::string_view text) {
    // Ten digits stay far below the 64-bit limit, so v can't wrap before the range check, which
    // then refuses "4294967296".
    if (text.empty() || text.size() > 10) return std::nullopt;
    uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<uint32_t>(v);
}
