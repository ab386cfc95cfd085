/*
 * Checks how readPageOptions turns the query part of the page's address into a day, a speed and a
 * trace switch. A wrong value leaves its option at the default and puts a message in mistake,
 * which is otherwise empty.
 */
#include "frontends/web/page_options.h"

#include <gtest/gtest.h>

namespace {

using web::readPageOptions;

TEST(PageOptions, NoneIsTodayAtTheNormalPaceWithoutATrace) {
    for (const char* query : {"", "?"}) {
        const auto o = readPageOptions(query);
        EXPECT_FALSE(o.day);
        EXPECT_EQ(o.speed, 1.0);
        EXPECT_FALSE(o.keepTrace);
        EXPECT_EQ(o.mistake, "");
    }
}

TEST(PageOptions, TheDayThePaceAndTheTraceComeFromTheAddress) {
    const auto o = readPageOptions("?day=1234&speed=2.5&debug=trace");
    EXPECT_EQ(o.day, 1234u);
    EXPECT_EQ(o.speed, 2.5);
    EXPECT_TRUE(o.keepTrace);
    EXPECT_EQ(o.mistake, "");
    // The largest 32-bit number is still a day, and the query may come without its question mark.
    EXPECT_EQ(readPageOptions("day=4294967295").day, 4294967295u);
    EXPECT_EQ(readPageOptions("?speed=1000").speed, 1000.0);
    // Names a web host adds are left alone, escapes are read.
    const auto hosted = readPageOptions("?utm_source=x&d%61y=%37&ref");
    // %61 is 'a' and %37 is '7', so the pair reads day=7: names are unescaped as well as values.
    // The bare ref, without an equals sign, is no mistake.
    EXPECT_EQ(hosted.day, 7u);
    EXPECT_EQ(hosted.mistake, "");
}

TEST(PageOptions, AWrongValueIsNamedAndLeftOut) {
    struct Case {
        const char* query;
        const char* mistake;
    } cases[] = {
        {"?day=abc", "day needs a whole number from 0 to 4294967295"},
        {"?day=4294967296", "day needs a whole number from 0 to 4294967295"},
        {"?day=", "day needs a whole number from 0 to 4294967295"},
        {"?speed=0", "speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {"?speed=1001", "speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {"?speed=fast", "speed needs a number above 0 and at most 1000, such as 0.5 or 2"},
        {"?debug=everything", "debug knows only trace"},
    };
    // 4294967296 and 1001 are each one past the highest value taken, while speed=0 sits on the
    // excluded lower end.
    for (const auto& c : cases) {
        const auto o = readPageOptions(c.query);
        EXPECT_EQ(o.mistake, c.mistake) << c.query;
        EXPECT_FALSE(o.day) << c.query;
        EXPECT_EQ(o.speed, 1.0) << c.query;
        EXPECT_FALSE(o.keepTrace) << c.query;
    }
    // The first mistake is named; the right values still count.
    const auto o = readPageOptions("?speed=0&day=5&debug=x");
    // Both speed and debug are wrong here; speed comes first in the query, and the day between
    // them is still read.
    EXPECT_EQ(o.mistake, "speed needs a number above 0 and at most 1000, such as 0.5 or 2");
    EXPECT_EQ(o.day, 5u);
}

}  // namespace
