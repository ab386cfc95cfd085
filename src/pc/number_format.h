#pragma once

#include <string>

// A number printed in running text: a sign position (blank or minus), the
// digits, one trailing blank: " 85 ", "-6 ", " 6.3 ".
std::string runningNumber(double v);
// The "####.#" field: right-aligned in six characters with one decimal, halves
// rounded away from zero: "   1.5", "  12.3".
std::string fieldNumber(float v);
