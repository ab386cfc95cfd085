/*
 * Checks an entry against a strict grammar by hand and only then lets strtof convert it, so forms
 * strtof alone would take, such as "inf" or "0x10", are refused. parseWholeNumber rounds and
 * narrows that result.
 */
#include "pc/number_entry.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<float> parseNumber(std::string_view entry) {
    size_t i = 0, n = entry.size();
    while (i < n && entry[i] == ' ') ++i;
    while (n > i && entry[n - 1] == ' ') --n;
    const std::string_view s = entry.substr(i, n - i);

    size_t p = 0;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
    // Counts digits on both sides of the point: "5." and ".5" pass, "." and "-" don't.
    size_t digits = 0;
    while (p < s.size() && isDigit(s[p])) ++p, ++digits;
    if (p < s.size() && s[p] == '.') {
        ++p;
        while (p < s.size() && isDigit(s[p])) ++p, ++digits;
    }
    if (digits == 0) return std::nullopt;
    if (p < s.size() && (s[p] == 'e' || s[p] == 'E')) {
        ++p;
        if (p < s.size() && (s[p] == '+' || s[p] == '-')) ++p;
        size_t exponentDigits = 0;
        while (p < s.size() && isDigit(s[p])) ++p, ++exponentDigits;
        if (exponentDigits == 0) return std::nullopt;
    }
    if (p != s.size()) return std::nullopt;

    // The copy supplies the terminating null that strtof needs and a string_view lacks.
    const float v = std::strtof(std::string(s).c_str(), nullptr);
    // "1e99" is well formed but overflows to infinity.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<int16_t> parseWholeNumber(std::string_view entry) {
    const auto v = parseNumber(entry);
    if (!v) return std::nullopt;
    const float r = std::round(*v);
    // Tested after rounding: 32767.5 becomes 32768 and is refused.
    if (r < -32768.0f || r > 32767.0f) return std::nullopt;
    return static_cast<int16_t>(r);
}
