/*
 * Pins sine, cosine and arc tangent to exact float bit patterns over a fixed table of inputs, so a
 * result that is off by even the last bit fails. Each row goes through the three separate
 * functions and then the combined sine and cosine, which must meet the same expected bits.
 */
#include "state/portable_math.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

// One x serves as an angle in radians for sin and cos and as a plain ratio for atan: at 1.0 the
// atan bits 0x3F490FDB are pi/4, about 0.7853982.
struct Bits {
    float x;
    uint32_t sin, cos, atan;  // the float results' bits
};

// The bits every build must give: double precision rounded to float. The
// last three are inputs where glibc's float functions give another bit.
constexpr Bits TABLE[] = {
    {0.0f, 0x00000000, 0x3F800000, 0x00000000},
    {9.99999975e-05f, 0x38D1B717, 0x3F800000, 0x38D1B717},
    {0.100000001f, 0x3DCC7577, 0x3F7EB898, 0x3DCC1F14},
    {0.5f, 0x3EF57744, 0x3F60A940, 0x3EED6338},
    {0.785398185f, 0x3F3504F3, 0x3F3504F3, 0x3F2A7026},
    {1.0f, 0x3F576AA4, 0x3F0A5140, 0x3F490FDB},
    {1.57079637f, 0x3F800000, 0xB33BBD2E, 0x3F807F4C},
    {2.0f, 0x3F68C7B7, 0xBED51133, 0x3F8DB70D},
    {2.5f, 0x3F193578, 0xBF4D17BF, 0x3F985B6C},
    {3.14159274f, 0xB3BBBD2E, 0xBF800000, 0x3FA19DC5},
    {-0.300000012f, 0xBE974E6D, 0x3F7490EF, 0xBE9539D4},
    {-1.20000005f, 0xBF6E9A1D, 0x3EB986F3, 0xBF604557},
    {-2.75f, 0xBEC36912, 0xBF6C9F15, 0xBF9C6B53},
    {4.71238899f, 0xBF800000, 0x324CDE2E, 0x3FAE4BEA},
    {6.28318548f, 0x343BBD2E, 0x3F800000, 0x3FB4DC0B},
    {7.5f, 0x3F7020C4, 0x3EB17A2F, 0x3FB81868},
    {12.3450003f, 0xBE60D61A, 0x3F79C0C2, 0x3FBEB748},
    {-20.0f, 0xBF69B6C8, 0x3ED0F022, 0xBFC2AAD1},
    {100.0f, 0xBF01A12E, 0x3F5CC0EE, 0x3FC7C82F},
    {1000.5f, 0x3F7ECA46, 0x3DC6DFFC, 0x3FC8EF1A},
    {0.027777778f, 0x3CE386BB, 0x3F7FE6B8, 0x3CE37F3F},
    {5.29023695f, 0xBF566F94, 0x3F0BD53E, 0x3FB12609},
    {2.52473211f, 0x3F141714, 0xBF50D19F, 0x3F98CA42},
    {0.768000007f, 0x3F31D7BB, 0x3F382425, 0x3F27A8F7},
    {0.104649998f, 0x3DD5EEA5, 0x3F7E9977, 0x3DD58BC0},
    {0.790400028f, 0x3F35EC29, 0x3F341C95, 0x3F2B3A66},
    {0.157164991f, 0x3E204675, 0x3F7CD845, 0x3E1FA194},
};

TEST(PortableMath, SineCosineAndArcTangentGiveTheSameBitsOnEveryPlatform) {
    // Bits are compared as integers because float equality would let -0.0 pass for 0.0. Near a
    // zero crossing the sign matters too: 1.57079637f lies just above pi/2, so its cosine is a
    // tiny negative number, 0xB33BBD2E.
    for (const Bits& b : TABLE) {
        EXPECT_EQ(std::bit_cast<uint32_t>(portableSin(b.x)), b.sin) << "sin " << b.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(portableCos(b.x)), b.cos) << "cos " << b.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(portableAtan(b.x)), b.atan) << "atan " << b.x;
        const SinCos both = portableSinCos(b.x);
        EXPECT_EQ(std::bit_cast<uint32_t>(both.sin), b.sin) << "sincos " << b.x;
        EXPECT_EQ(std::bit_cast<uint32_t>(both.cos), b.cos) << "sincos " << b.x;
    }
}

}  // namespace
