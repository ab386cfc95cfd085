#include "state/portable_math.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

// The long ways of the sine, cosine and arc tangent: the reduction of large
// arguments by the bits of 2/pi, and double-double arithmetic (a value as
// the unevaluated sum of two doubles, about 106 bits) for the results that
// lie close to halfway between two floats, where the double nearest to the
// true value is wanted exactly.
namespace portable_math {
namespace {

struct Double2 {
    double high, low;
};

Double2 twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    return {s, (a - (s - bb)) + (b - bb)};
}

// Needs |a| >= |b|.
Double2 fastTwoSum(double a, double b) {
    const double s = a + b;
    return {s, b - (s - a)};
}

// Veltkamp's split of a double into two halves of 26 bits, whose products are exact.
Double2 split(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double high = c - (c - a);
    return {high, a - high};
}

Double2 twoProduct(double a, double b) {
    const double p = a * b;
    const Double2 x = split(a);
    const Double2 y = split(b);
    return {p, ((x.high * y.high - p) + x.high * y.low + x.low * y.high) + x.low * y.low};
}

Double2 operator+(Double2 a, Double2 b) {
    Double2 s = twoSum(a.high, b.high);
    const Double2 t = twoSum(a.low, b.low);
    s = fastTwoSum(s.high, s.low + t.high);
    return fastTwoSum(s.high, s.low + t.low);
}

Double2 operator-(Double2 a) { return {-a.high, -a.low}; }

Double2 operator*(Double2 a, Double2 b) {
    const Double2 p = twoProduct(a.high, b.high);
    return fastTwoSum(p.high, p.low + (a.high * b.low + a.low * b.high));
}

// By a whole number small enough to be exact.
Double2 operator/(Double2 a, double d) {
    const double q = a.high / d;
    const Double2 p = twoProduct(q, d);
    return fastTwoSum(q, (((a.high - p.high) - p.low) + a.low) / d);
}

Double2 quotient(double n, double d) {
    const double q = n / d;
    const Double2 p = twoProduct(q, d);
    return fastTwoSum(q, ((n - p.high) - p.low) / d);
}

constexpr Double2 HALF_PI{0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

struct Reduced2 {
    Double2 r;
    int quadrant;
};

// As reduceMedium, keeping what each step rounds away.
Reduced2 reduceMediumCarefully(double x) {
    const double k = (x * TWO_OVER_PI + ROUNDER) - ROUNDER;
    const Double2 a = twoSum(x - k * HALF_PI_1, -k * HALF_PI_2);
    const Double2 b = twoSum(a.high, -k * HALF_PI_3);
    return {twoSum(b.high, (a.low + b.low) - k * HALF_PI_4), static_cast<int>(k) & 3};
}

// floor(2^320 * 2/pi), its most significant 32 bits first.
constexpr uint32_t TWO_OVER_PI_BITS[10] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0, 0xDB629599,
                                           0x3C439041, 0xFE5163AB, 0xDEBBC561, 0xB7246E3A, 0x424DD2E0};

// Bits from..from+31 of those 320 (bit 0 the least significant; above 319, none).
uint32_t twoOverPiBits(int from) {
    const auto word = [](int n) { return n < 10 ? TWO_OVER_PI_BITS[9 - n] : uint32_t{0}; };
    const int n = from / 32;
    const int shift = from % 32;
    return shift == 0 ? word(n) : (word(n) >> shift) | (word(n + 1) << (32 - shift));
}

// Payne and Hanek's reduction of a finite |x| >= 2^20, x = m 2^e with m a
// whole number of 24 bits and e >= -3: of x 2/pi only the part below 4 is
// wanted, which takes the 192 bits of 2/pi from 2^(2-e) down.
Reduced2 reduceLarge(float x) {
    const float magnitude = std::fabs(x);
    uint32_t bits;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const uint64_t m = (bits & 0x7FFFFF) | 0x800000;
    const int e = static_cast<int>(bits >> 23) - 150;
    // y = x 2/pi mod 4, as a fixed-point number of 192 bits, 190 of them below the point.
    uint32_t y[6];
    uint64_t carry = 0;
    for (int i = 0; i < 6; ++i) {
        const uint64_t product = m * twoOverPiBits(130 - e + 32 * i) + carry;
        y[i] = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    int quadrant = static_cast<int>(y[5] >> 30);
    y[5] &= 0x3FFFFFFF;
    // The nearest quadrant: a fraction of a half or more counts from the next one, negatively.
    const bool negative = (y[5] & 0x20000000) != 0;
    if (negative) {
        ++quadrant;
        uint64_t borrow = 1;  // 2^190 - y, as the complement plus one
        for (uint32_t& w : y) {
            const uint64_t v = uint64_t{~w} + borrow;
            w = static_cast<uint32_t>(v);
            borrow = v >> 32;
        }
        y[5] &= 0x3FFFFFFF;
    }
    int top = 5;
    while (top > 0 && y[top] == 0) --top;
    const auto word = [&](int n) { return n >= 0 ? uint64_t{y[n]} : uint64_t{0}; };
    // The 128 bits from the leading one, as a double-double.
    uint64_t upper = (word(top) << 32) | word(top - 1);
    uint64_t lower = (word(top - 2) << 32) | word(top - 3);
    const int shift = std::countl_zero(upper);
    if (shift > 0 && shift < 64) {
        upper = (upper << shift) | (lower >> (64 - shift));
        lower <<= shift;
    }
    const int scale = 32 * (top - 3) - shift - 190;
    const double high = std::ldexp(static_cast<double>(upper >> 11), 11 + 64 + scale);
    const double low = std::ldexp(static_cast<double>(upper & 0x7FF) * 0x1p64 + static_cast<double>(lower), scale);
    Double2 r = fastTwoSum(high, low) * HALF_PI;
    if (negative) r = -r;
    return {r, quadrant & 3};
}

// Taylor's series to well below 2^-106 of the result, |r| <= pi/4.
Double2 sinSeries(Double2 r) {
    const Double2 z = r * r;
    Double2 term = r;
    Double2 sum = r;
    for (int n = 1; n <= 15; ++n) {
        term = term * z / static_cast<double>((2 * n) * (2 * n + 1));
        sum = sum + (n % 2 ? -term : term);
    }
    return sum;
}

Double2 cosSeries(Double2 r) {
    const Double2 z = r * r;
    Double2 term{1.0, 0.0};
    Double2 sum{1.0, 0.0};
    for (int n = 1; n <= 15; ++n) {
        term = term * z / static_cast<double>((2 * n - 1) * (2 * n));
        sum = sum + (n % 2 ? -term : term);
    }
    return sum;
}

Double2 sinOf(Reduced2 q) {
    const Double2 v = (q.quadrant & 1) ? cosSeries(q.r) : sinSeries(q.r);
    return (q.quadrant & 2) ? -v : v;
}

Double2 cosOf(Reduced2 q) {
    const Double2 v = (q.quadrant & 1) ? sinSeries(q.r) : cosSeries(q.r);
    return ((q.quadrant + 1) & 2) ? -v : v;
}

Reduced2 reduceCarefully(float x) {
    return std::fabs(x) < MEDIUM ? reduceMediumCarefully(x) : reduceLarge(x);
}

// The sine or cosine of a large x: the double evaluation on the reduced
// argument, and the double-double one close to halfway between two floats.
template <Double2 (*of)(Reduced2), double (*ofReduced)(Reduced)>
float ofLarge(float x) {
    if (!std::isfinite(x)) return x - x;
    const Reduced2 q = reduceLarge(x);
    const double v = ofReduced({q.r.high, q.quadrant});
    return static_cast<float>(nearHalfway(v) ? of(q).high : v);
}

}  // namespace

float sinOfLarge(float x) {
    const float s = ofLarge<sinOf, sinOfReduced>(x);
    return x < 0.0f ? -s : s;
}

float cosOfLarge(float x) { return ofLarge<cosOf, cosOfReduced>(x); }

double sinCarefully(float x) { return sinOf(reduceCarefully(x)).high; }

double cosCarefully(float x) { return cosOf(reduceCarefully(x)).high; }

// atan a for a >= 0, as atanOfMagnitude, in double-double: Taylor's series
// on |t| <= tan pi/8, to well below 2^-106.
double atanCarefully(float x) {
    const AtanReduced q = reduceAtan(x);
    const Double2 t = quotient(q.numerator, q.denominator);
    const Double2 z = t * t;
    Double2 power = t;
    Double2 sum = t;
    for (int n = 1; n <= 45; ++n) {
        power = power * z;
        const Double2 term = power / static_cast<double>(2 * n + 1);
        sum = sum + (n % 2 ? -term : term);
    }
    return (Double2{q.baseHigh, q.baseLow} + sum).high;
}

}  // namespace portable_math
