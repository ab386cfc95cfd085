#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a typed entry means as a number. Optional blanks, an optional sign,
// digits with an optional point and fraction, an optional exponent, optional
// blanks, and nothing else; nullopt for anything malformed.
std::optional<float> parseNumber(std::string_view entry);
// A whole number: a fraction is rounded halves away from zero; outside
// -32768..32767 it is malformed.
std::optional<int16_t> parseWholeNumber(std::string_view entry);
