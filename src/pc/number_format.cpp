/*
 * Formats numbers for running text and for fixed fields.
 */
#include "pc/number_format.h"

#include <cmath>
#include <cstdio>
#include <string>

std::string runningNumber(double v) {
    std::string digits;
    const double a = std::fabs(v);
    // Whole values below 1e9 keep all their digits; "%.7g" would make 12345678 into
    // "1.234568e+07".
    if (a == std::floor(a) && a < 1e9) {
        digits = std::to_string(static_cast<long long>(a));
    } else {
        // Seven significant digits as single precision holds them, no leading zero.
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", a);
        digits = buf;
        if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
    }
    return (v < 0 ? "-" : " ") + digits + " ";
}

std::string fieldNumber(float v) {
    // 12.25 gives 123 tenths, hence "12.3". The sign is taken from the rounded tenths, so -0.04
    // prints as 0.0 without a minus.
    const long long tenths = std::llround(static_cast<double>(v) * 10.0);
    const long long whole = std::llabs(tenths) / 10, tenth = std::llabs(tenths) % 10;
    std::string s = (tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth);
    // Longer text is not cut: 12345.6 takes seven characters.
    if (s.size() < 6) s.insert(0, 6 - s.size(), ' ');
    return s;
}
