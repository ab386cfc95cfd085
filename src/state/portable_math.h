#pragma once

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// Every operation on floats must round to float, as it does in SSE2's and
// every other machine's registers but not in the x87's, which keep more
// bits and sail another race: an i386 build needs -msse2 -mfpmath=sse.
static_assert(FLT_EVAL_METHOD == 0, "float arithmetic is evaluated in excess precision (x87): build with -msse2 -mfpmath=sse");

// The sine, cosine and arc tangent the game computes with, our own, so that
// every build gives the same bits whatever its C library. Each gives the
// float nearest to the double nearest to the true value, which is what a C
// library's double function rounded to float gives (and what the game has
// always computed); the float functions of C libraries differ from that in
// the last bit for about one input in a hundred, enough for a day to sail
// differently. The other functions the game uses (sqrt, pow, fmod and the
// roundings) already give the same bits everywhere.
//
// Each is a polynomial evaluated in double on a reduced argument, good to
// a few hundred units in the double's last place at most, which settles the
// float for all but the rare double lying near halfway between two floats:
// those are evaluated again in double-double arithmetic (portable_math.cpp).
// The sine and cosine of arguments of 2^20 and over reduce there too.
// tests/exhaustive checks every float against the C library.
namespace portable_math {

// The long ways, out of line: arguments whose reduction needs the bits of
// 2/pi far down, and results close to halfway between two floats.
float sinOfLarge(float x);
float cosOfLarge(float x);
double sinCarefully(float x);
double cosCarefully(float x);
double atanCarefully(float x);

// pi/2 as three parts of 33 bits, whose products with a quadrant count below
// 2^20 are exact, and a double for the rest (the double-double reduction's).
inline constexpr double HALF_PI_1 = 0x1.921fb544p+0;
inline constexpr double HALF_PI_2 = 0x1.0b4611a6p-34;
inline constexpr double HALF_PI_3 = 0x1.3198a2ep-69;
inline constexpr double HALF_PI_4 = 0x1.b839a252049c1p-104;
// pi/2 less the first two parts, rounded.
inline constexpr double HALF_PI_REST = 0x1.3198a2e037073p-69;
inline constexpr double TWO_OVER_PI = 0x1.45f306dc9c883p-1;
// Adding and taking away 1.5 * 2^52 rounds a double of magnitude below 2^51
// to a whole number, whatever the rounding functions of the C library do.
inline constexpr double ROUNDER = 0x1.8p52;
inline constexpr float MEDIUM = 0x1p20f;
// Below this, sin x and atan x round to x and cos x to 1: the next term of
// each is below half a unit of the float.
inline constexpr float TINY = 0x1p-12f;

// The bits of a double and back (the browser's C++ library has no std::bit_cast).
inline uint64_t bitsOf(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

inline double doubleOf(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A quadrant count k and r = x - k pi/2, |r| <= pi/4 (and a little).
struct Reduced {
    double r;
    int quadrant;
};

inline Reduced reduceMedium(double x) {
    // The low bits of the shifted value are k's.
    const double shifted = x * TWO_OVER_PI + ROUNDER;
    const double k = shifted - ROUNDER;
    // x - k * HALF_PI_1 is exact; the rest is a small correction.
    const double r = (x - k * HALF_PI_1) - (k * HALF_PI_2 + k * HALF_PI_REST);
    return {r, static_cast<int>(bitsOf(shifted) & 3)};
}

// The kernels are interpolants at Chebyshev's points on |r| <= pi/4 (|t| <=
// tan pi/8 for the arc tangent), computed to 300 bits and rounded to double:
// sin r = r + r z S(z) within 2^-45 of sin r, cos r = 1 + z C(z) within
// 2^-51 of cos r, atan t = t + t z A(z) within 2^-48 of atan t, z = r^2 or
// t^2. Evaluated in pairs, for the multiplications to run side by side.
inline double sinKernel(double r) {
    const double z = r * r;
    const double z2 = z * z;
    const double r3 = r * z;
    return r + (r3 * (-0x1.555555555516bp-3 + z * 0x1.1111110fd3d36p-7) +
                r3 * z2 * ((-0x1.a019fd9b34043p-13 + z * 0x1.71d9a9f2a99dbp-19) + z2 * -0x1.aa2856dcf72e3p-26));
}

inline double cosKernel(double r) {
    const double z = r * r;
    const double z2 = z * z;
    return 1.0 + (z * (-0x1.ffffffffffffap-2 + z * 0x1.5555555554137p-5) +
                  z * z2 *
                      ((-0x1.6c16c1691d88cp-10 + z * 0x1.a019fc7b492c3p-16) +
                       z2 * (-0x1.27e0f57756e47p-22 + z * 0x1.1c06478beffbfp-29)));
}

// The sign of a result is the quadrant's second bit (of the quadrant's
// count plus one for the cosine).
inline double withSign(double v, int negative) {
    return doubleOf(bitsOf(v) ^ (static_cast<uint64_t>(negative) << 63));
}

inline double sinOfReduced(Reduced q) {
    return withSign((q.quadrant & 1) ? cosKernel(q.r) : sinKernel(q.r), (q.quadrant >> 1) & 1);
}

inline double cosOfReduced(Reduced q) {
    return withSign((q.quadrant & 1) ? sinKernel(q.r) : cosKernel(q.r), ((q.quadrant + 1) >> 1) & 1);
}

// Whether rounding v to float could go the other way from rounding the
// true value: v lies within 2^10 units of a double's last place of a point
// halfway between two floats, whose low 29 bits are 1 followed by zeros.
// The kernels are good to far fewer, and such a v comes about once in 2^18.
inline bool nearHalfway(double v) {
    constexpr uint64_t HALF = uint64_t{1} << 28;
    constexpr uint64_t SLACK = 1 << 10;
    const uint64_t low = bitsOf(v) & ((uint64_t{1} << 29) - 1);
    return low - (HALF - SLACK) <= 2 * SLACK;
}

inline double atanKernel(double t) {
    const double z = t * t;
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p = ((-0x1.55555555553a4p-2 + z * 0x1.99999998d178ep-3) +
                      z2 * (-0x1.249248aa79b52p-3 + z * 0x1.c71c382a3d675p-4)) +
                     z4 * (((-0x1.74563dfb8deabp-4 + z * 0x1.3a9d983d1717dp-4) +
                            z2 * (-0x1.0c533a6070b34p-4 + z * 0x1.a76e383b25b2fp-5)) +
                           z4 * -0x1.be2eaac939859p-6);
    return t + t * z * p;
}

// The arc tangent's reduction, a >= 0: atan a = atan c + atan((a - c) / (1 + a c))
// with c = 0 up to tan pi/8, 1 up to tan 3pi/8 and infinity beyond, so that
// |t| <= tan pi/8. Each numerator and denominator is exact.
inline constexpr double TAN_EIGHTH_PI = 0x1.a827999fcef34p-2;
inline constexpr double TAN_THREE_EIGHTHS_PI = 0x1.3504f333f9de6p+1;
struct AtanReduced {
    double numerator, denominator, baseHigh, baseLow;
};

inline AtanReduced reduceAtan(double a) {
    const bool beyond = a > TAN_THREE_EIGHTHS_PI;
    const bool middle = a > TAN_EIGHTH_PI;
    // pi/2 and pi/4 in two parts each.
    return {beyond ? -1.0 : (middle ? a - 1.0 : a), beyond ? a : (middle ? a + 1.0 : 1.0),
            beyond ? 0x1.921fb54442d18p+0 : (middle ? 0x1.921fb54442d18p-1 : 0.0),
            beyond ? 0x1.1a62633145c07p-54 : (middle ? 0x1.1a62633145c07p-55 : 0.0)};
}

inline double atanOfMagnitude(double a) {
    const AtanReduced q = reduceAtan(a);
    return q.baseHigh + (atanKernel(q.numerator / q.denominator) + q.baseLow);
}

}  // namespace portable_math

inline float portableSin(float x) {
    using namespace portable_math;
    if (std::fabs(x) < TINY) return x;
    if (!(std::fabs(x) < MEDIUM)) return sinOfLarge(x);
    const double v = sinOfReduced(reduceMedium(x));
    return static_cast<float>(nearHalfway(v) ? sinCarefully(x) : v);
}

inline float portableCos(float x) {
    using namespace portable_math;
    if (std::fabs(x) < TINY) return 1.0f;
    if (!(std::fabs(x) < MEDIUM)) return cosOfLarge(x);
    const double v = cosOfReduced(reduceMedium(x));
    return static_cast<float>(nearHalfway(v) ? cosCarefully(x) : v);
}

// The sine and cosine of one angle, for the price of one: the same bits as
// portableSin and portableCos.
struct SinCos {
    float sin, cos;
};

inline SinCos portableSinCos(float x) {
    using namespace portable_math;
    if (std::fabs(x) < TINY) return {x, 1.0f};
    if (!(std::fabs(x) < MEDIUM)) return {sinOfLarge(x), cosOfLarge(x)};
    const Reduced q = reduceMedium(x);
    const double s = sinKernel(q.r);
    const double c = cosKernel(q.r);
    const double sine = withSign((q.quadrant & 1) ? c : s, (q.quadrant >> 1) & 1);
    const double cosine = withSign((q.quadrant & 1) ? s : c, ((q.quadrant + 1) >> 1) & 1);
    return {static_cast<float>(nearHalfway(sine) ? sinCarefully(x) : sine),
            static_cast<float>(nearHalfway(cosine) ? cosCarefully(x) : cosine)};
}

inline float portableAtan(float x) {
    using namespace portable_math;
    // NaN too goes back as it came.
    if (!(std::fabs(x) >= TINY)) return x;
    double v = atanOfMagnitude(std::fabs(static_cast<double>(x)));
    if (nearHalfway(v)) v = atanCarefully(std::fabs(x));
    return static_cast<float>(x < 0.0f ? -v : v);
}
