// The number parsers behind every numeric entry: what they accept must be a
// well-formed number (blanks, sign, digits with a point, exponent, blanks),
// finite, and a whole number must be the number rounded halves away from zero
// within -32768..32767.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

#include "pc/number_entry.h"

namespace {

constexpr size_t MAX_ENTRY = 255;  // the longest line entry the keyboard takes

bool wellFormed(const std::string& entry) {
    static const std::regex number(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? *)");
    return std::regex_match(entry, number);
}

[[noreturn]] void broken(const char* rule, const std::string& entry) {
    std::fprintf(stderr, "%s: \"%s\"\n", rule, entry.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > MAX_ENTRY) return 0;
    const std::string entry(reinterpret_cast<const char*>(data), size);
    const auto number = parseNumber(entry);
    const auto whole = parseWholeNumber(entry);
    const bool formed = wellFormed(entry);

    if (number) {
        if (!formed) broken("a malformed entry was read as a number", entry);
        if (!std::isfinite(*number)) broken("an entry was read as a number that is not finite", entry);
    } else if (formed) {
        // A well-formed entry is refused only when it lies beyond the range of a float.
        const size_t start = entry.find_first_not_of(' ');
        if (std::isfinite(std::strtof(entry.c_str() + start, nullptr)))
            broken("a well-formed number was refused", entry);
    }

    if (whole) {
        if (!number) broken("an entry that is no number was read as a whole number", entry);
        if (static_cast<double>(*whole) != std::round(static_cast<double>(*number)))
            broken("a whole number is not the number rounded halves away from zero", entry);
    } else if (number) {
        const double rounded = std::round(static_cast<double>(*number));
        if (rounded >= -32768.0 && rounded <= 32767.0) broken("a whole number in range was refused", entry);
    }
    return 0;
}
