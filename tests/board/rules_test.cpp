// The board's rules that need no server: the window of days, names, the
// rate limit, and the page's policy.
#include <gtest/gtest.h>

#include "board/days.h"
#include "board/game_page.h"
#include "board/names.h"
#include "board/rate_limit.h"
#include "board/text.h"

namespace {

using namespace board;

TEST(BoardDays, ADayIsTakenFrom14HoursBeforeItBeginsUntil12HoursAfterItEnds) {
    const int64_t begins = *parseIsoTime("2026-12-25T00:00:00Z");
    struct Case {
        int64_t now;
        bool taken;
    } cases[] = {{begins - 14 * 3600 - 1, false}, {begins - 14 * 3600, true}, {begins, true},
                 {begins + 86400 + 12 * 3600 - 1, true}, {begins + 86400 + 12 * 3600, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(isoTime(c.now));
        EXPECT_EQ(isTodaySomewhere(9855, c.now), c.taken);
    }
    EXPECT_EQ(utcDay(begins), 9855u);
    EXPECT_EQ(utcDay(begins - 1), 9854u);
    EXPECT_EQ(utcDay(DAY_ZERO), 0u);
    EXPECT_EQ(dateOfDay(9855), "2026-12-25");
    EXPECT_EQ(dateOfDay(0), "2000-01-01");
    EXPECT_EQ(dateOfDay(59), "2000-02-29");
}

TEST(BoardDays, TimesAndDaysAreReadExactly) {
    EXPECT_EQ(parseIsoTime("2000-01-01T00:00:00Z"), DAY_ZERO);
    EXPECT_EQ(isoTime(*parseIsoTime("2026-12-25T10:02:07Z")), "2026-12-25T10:02:07Z");
    EXPECT_EQ(timeText(*parseIsoTime("2026-12-25T10:02:07Z")), "2026-12-25 10:02 UTC");
    for (const char* bad : {"", "2026-12-25", "2026-12-25 10:00:00Z", "2026-02-30T10:00:00Z", "2026-12-25T24:00:00Z",
                            "2026-13-01T00:00:00Z", "2026-12-25T10:00:00+01"})
        EXPECT_FALSE(parseIsoTime(bad)) << bad;
    EXPECT_EQ(parseDay("9855"), 9855u);
    EXPECT_EQ(parseDay("0"), 0u);
    EXPECT_EQ(parseDay("4294967295"), 4294967295u);
    for (const char* bad : {"", "-1", "+5", "09855", "4294967296", "12a", "1e3", " 5"}) EXPECT_FALSE(parseDay(bad)) << bad;
}

TEST(BoardNames, ANameIsOneTo24CharactersOfUtf8WithoutControls) {
    struct Case {
        std::string name;
        const char* fault;  // a part of the reason; empty: taken
    } cases[] = {
        {"Ann", ""},
        {"Ann Bonny-Read (Cork)", ""},
        {std::string(24, 'x'), ""},
        {"\xC3\xA9" "lise \xE2\x9B\xB5 \xF0\x9F\x8C\x8A", ""},  // é, ⛵, 🌊
        {"", "a name is needed"},
        {std::string(25, 'x'), "longer than 24"},
        {"Ann\tB", "control"},
        {"Ann\x7F", "control"},
        {"Ann\xC2\x9B", "control"},
        {std::string("A\0B", 3), "control"},
        {"\xC3", "UTF-8"},
        {"\xC0\xAF", "UTF-8"},          // overlong /
        {"\xED\xA0\x80", "UTF-8"},      // a surrogate
        {"\xF4\x90\x80\x80", "UTF-8"},  // beyond U+10FFFF
        {"\xFF", "UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fault = nameFault(c.name);
        if (*c.fault == '\0')
            EXPECT_EQ(fault, "");
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
    std::string boats;
    for (int i = 0; i < 24; ++i) boats += "\xE2\x9B\xB5";
    EXPECT_EQ(nameFault(boats), "");
    EXPECT_NE(nameFault(boats + "x"), "");
}

TEST(BoardRateLimit, EachAddressHasItsOwnMinute) {
    RateLimit limit(2);
    const auto t = RateLimit::Clock::time_point() + std::chrono::hours(1);
    using std::chrono::seconds;
    EXPECT_EQ(limit.take("10.0.0.1", t), 0);
    EXPECT_EQ(limit.take("10.0.0.1", t + seconds(10)), 0);
    EXPECT_EQ(limit.take("10.0.0.1", t + seconds(20)), 40);
    EXPECT_EQ(limit.take("10.0.0.2", t + seconds(20)), 0);
    EXPECT_EQ(limit.take("10.0.0.1", t + seconds(60)), 0);  // the first post's minute is over
    EXPECT_EQ(limit.take("10.0.0.1", t + seconds(61)), 9);
    RateLimit none(0);
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(none.take("10.0.0.1", t), 0);
}

// A wrong token's delete asks how long its address waits without counting a
// post; the minute's sweep later must pass over such an address unharmed.
TEST(BoardRateLimit, AnAddressThatOnlyAskedIsSweptWithTheRest) {
    RateLimit limit(1);
    const auto t = RateLimit::Clock::time_point() + std::chrono::hours(1);
    using std::chrono::seconds;
    EXPECT_EQ(limit.waiting("10.0.0.3", t), 0);
    EXPECT_EQ(limit.take("10.0.0.4", t + seconds(61)), 0);
    EXPECT_EQ(limit.take("10.0.0.4", t + seconds(62)), 59);
    EXPECT_EQ(limit.take("10.0.0.3", t + seconds(62)), 0);
}

// An IPv6 client has a /64 at least: every address of it is one client.
TEST(BoardRateLimit, AnIpv6ClientIsCountedByItsSlash64) {
    RateLimit limit(2);
    const auto t = RateLimit::Clock::time_point() + std::chrono::hours(1);
    EXPECT_EQ(limit.take("2001:db8:1:2::1", t), 0);
    EXPECT_EQ(limit.take("2001:db8:1:2:ffff:ffff:ffff:ffff", t), 0);
    EXPECT_GT(limit.take("2001:db8:1:2:abcd::9", t), 0);
    EXPECT_EQ(limit.take("2001:db8:1:3::1", t), 0);
    // An IPv4 client seen through an IPv6 socket is that IPv4 address.
    EXPECT_EQ(limit.take("::ffff:192.0.2.1", t), 0);
    EXPECT_EQ(limit.take("192.0.2.1", t), 0);
    EXPECT_GT(limit.take("::ffff:192.0.2.1", t), 0);
}

TEST(BoardGamePage, ThePageIsMarkedAndItsPolicyNamesItsInlineScriptAndStyle) {
    const std::string html = "<!doctype html>\n<html>\n<head>\n<style>body{}</style>\n</head>\n<body>\n"
                             "<script>\nvar a = '<b>';</script>\n</body>\n</html>\n";
    const GamePage page = servedPage(html);
    // The mark holds the board's clock as the page is served.
    EXPECT_NE(pageAt(page, 1798192800).find("<head>\n<meta name=\"kelvano-board\" content=\"1798192800\">\n"),
              std::string::npos);
    EXPECT_EQ(page.contentSecurityPolicy,
              "default-src 'none'; script-src 'sha256-" + sha256Base64("\nvar a = '<b>';") +
                  "' 'wasm-unsafe-eval'; style-src 'sha256-" + sha256Base64("body{}") +
                  "'; img-src data: blob:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                  "frame-ancestors 'none'");
}

TEST(BoardText, EscapingAndDigests) {
    EXPECT_EQ(escapeHtml("<img src=x onerror=1> & \"'"), "&lt;img src=x onerror=1&gt; &amp; &quot;&#39;");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256Base64(""), "47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_TRUE(sameSecret("token", "token"));
    EXPECT_FALSE(sameSecret("token", "tokem"));
    EXPECT_FALSE(sameSecret("token", "token2"));
    EXPECT_FALSE(sameSecret("", "token"));
}

}  // namespace
