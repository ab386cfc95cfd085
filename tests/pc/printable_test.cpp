/*
 * Checks that printable() turns bytes outside printable ASCII into four-character escapes and cuts
 * long results with three dots.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/printable.h"

namespace {

TEST(Printable, PrintableAsciiStaysEveryOtherByteIsEscaped) {
    // A backslash in the input stays single. The case with a zero byte passes its length, since
    // the literal would otherwise end at that byte.
    const struct {
        std::string bytes, shown;
    } cases[] = {
        {"race.txt", "race.txt"},
        {"a b~\\", "a b~\\"},
        {"\x1b[2J", "\\x1b[2J"},
        {"caf\xc3\xa9", "caf\\xc3\\xa9"},
        {std::string("a\0b", 3), "a\\x00b"},
        {"tab\there\nnew", "tab\\x09here\\x0anew"},
        {"\x7f\xff", "\\x7f\\xff"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.bytes), c.shown) << c.shown;
}

TEST(Printable, LongTextIsCutAtSixtyCharactersWithoutSplittingAnEscape) {
    EXPECT_EQ(printable(std::string(60, 'x')), std::string(60, 'x'));
    EXPECT_EQ(printable(std::string(61, 'x')), std::string(60, 'x') + "...");
    EXPECT_EQ(printable(std::string(10'000, 'x')), std::string(60, 'x') + "...");
    // 58 characters, then an escape of four that would end past 60.
    EXPECT_EQ(printable(std::string(58, 'x') + "\x1b"), std::string(58, 'x') + "...");
    // Fifteen escapes of four characters make exactly 60 and stay whole; the sixteenth brings the
    // dots, which come on top of the 60.
    std::string fifteen;
    for (int i = 0; i < 15; ++i) fifteen += "\\x1b";
    EXPECT_EQ(printable(std::string(15, '\x1b')), fifteen);
    EXPECT_EQ(printable(std::string(16, '\x1b')), fifteen + "...");
    // Passing npos as the limit switches the cut off.
    EXPECT_EQ(printable(std::string(10'000, 'x'), std::string::npos), std::string(10'000, 'x'));
}

}  // namespace
