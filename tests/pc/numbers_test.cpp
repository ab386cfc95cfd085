/*
 * Checks both directions between numbers and text with tables of cases: runningNumber and
 * fieldNumber write a number, parseNumber and parseWholeNumber read one as typed. The parsers
 * return an optional that is empty when the text is refused, so the loops assert has_value()
 * before they dereference it. Whole numbers follow the same rounding as the one-decimal field:
 * halves go away from zero.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pc/number_entry.h"
#include "pc/number_format.h"

namespace {

TEST(NumberFormat, RunningTextHasASignPositionAndATrailingBlank) {
    const struct {
        // Held as a double, 6.3f is about 6.3000002, yet it must show as 6.3.
        double v;
        const char* shown;
    } cases[] = {
        {85, " 85 "}, {-6, "-6 "}, {0, " 0 "}, {6.3f, " 6.3 "}, {-0.5f, "-.5 "}, {0.25f, " .25 "}, {32767, " 32767 "},
    };
    for (const auto& c : cases) EXPECT_EQ(runningNumber(c.v), c.shown) << c.v;
}

TEST(NumberFormat, FieldIsSixCharactersWithOneDecimalHalvesAwayFromZero) {
    // 1.25 is exact in binary and so a true half. 999.95f lies slightly above 999.95 and carries
    // into 1000.0, which fills all six characters.
    const struct {
        float v;
        const char* shown;
    } cases[] = {
        {1.5f, "   1.5"}, {12.3f, "  12.3"}, {0, "   0.0"},   {1.25f, "   1.3"},  {-1.25f, "  -1.3"},
        {0.04f, "   0.0"}, {999.95f, "1000.0"}, {-12.3f, " -12.3"}, {1234.5f, "1234.5"},
    };
    for (const auto& c : cases) EXPECT_EQ(fieldNumber(c.v), c.shown) << c.v;
}

TEST(NumberEntry, GoodEntries) {
    const struct {
        const char* typed;
        float v;
    } cases[] = {
        {"5", 5},       {"+5", 5},         {"-5", -5},     {".5", 0.5f},   {"5.", 5},      {"1e1", 10},
        {"1E+2", 100},  {"2.5e-1", 0.25f}, {"  7  ", 7},   {"-0", 0},      {"007", 7},     {"45.25", 45.25f},
    };
    for (const auto& c : cases) {
        const auto v = parseNumber(c.typed);
        ASSERT_TRUE(v.has_value()) << '"' << c.typed << '"';
        // Negative zero compares equal to 0, so "-0" passes with either sign.
        EXPECT_EQ(*v, c.v) << '"' << c.typed << '"';
    }
}

TEST(NumberEntry, MalformedEntries) {
    // 1e99 is well formed but beyond the range of a float. Blanks are accepted around a number,
    // not inside it.
    for (const char* typed : {"", "   ", "4 5", "1,2", "5x", "x5", "abc", ".", "+", "-", "1e", "1e+", "e5", "--5",
                              "5..", "1.2.3", "0x10", "1e99", "- 5"})
        EXPECT_FALSE(parseNumber(typed).has_value()) << '"' << typed << '"';
}

TEST(WholeNumberEntry, FractionsRoundHalvesAwayFromZero) {
    const struct {
        const char* typed;
        int16_t v;
    } cases[] = {
        {"7.5", 8}, {"7.49", 7}, {"-7.5", -8}, {"0.5", 1}, {"-0.4", 0}, {"10", 10},
        {"32767", 32767}, {"-32768", -32768}, {"32767.4", 32767}, {"-32768.4", -32768}, {"1e3", 1000},
    };
    for (const auto& c : cases) {
        const auto v = parseWholeNumber(c.typed);
        ASSERT_TRUE(v.has_value()) << '"' << c.typed << '"';
        EXPECT_EQ(*v, c.v) << '"' << c.typed << '"';
    }
}

TEST(WholeNumberEntry, OutsideSixteenBitsOrMalformedIsRefused) {
    // The range applies after rounding: 32767.4 becomes 32767 and is accepted, while 32767.5 would
    // become 32768.
    for (const char* typed : {"32768", "-32769", "32767.5", "-32768.5", "1e5", "abc", "", "4 5"})
        EXPECT_FALSE(parseWholeNumber(typed).has_value()) << '"' << typed << '"';
}

}  // namespace
