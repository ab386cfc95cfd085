#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string_view>

// The one generator of the game. Every draw is a float in [0, 1), never 1.0:
// it is built from the top 24 bits of a 32-bit Mersenne Twister, so it holds
// exactly in single precision.
class Random {
public:
    void seed(uint32_t s);
    float draw();
    uint32_t seedValue() const { return seed_; }

    std::function<void(float)> onDraw;  // sees every draw as it is made (the trace)

private:
    std::mt19937 generator_;
    uint32_t seed_ = 0;
};

// A seed as typed: a whole number 0 to 4294967295, digits only.
std::optional<uint32_t> parseSeed(std::string_view text);
