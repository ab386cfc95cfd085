/*
 * Converts between Unix seconds, day numbers counted from 2000-01-01 and UTC text by integer
 * arithmetic alone, so the machine's own time zone plays no part. Going out, clockOf splits a time
 * into whole days and seconds of the day, civilFromDays turns the days into a date, and the text
 * functions print it. Coming in, parseIsoTime checks the digits and goes back through
 * daysFromCivil. No state is kept, so calls may come in any order.
 */
#include "board/days.h"

#include <cstdio>

namespace board {

namespace {

constexpr int64_t HOURS = 3600;
constexpr int64_t EARLIEST_ZONE = 14 * HOURS, LATEST_ZONE = 12 * HOURS;

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March, which puts a leap day at the end of its year. 2000-01-01
    // becomes month 10 of 1999: era 4, yoe 399, doy 306, doe 146037, and the result is 10957,
    // which times 86400 is DAY_ZERO.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    int64_t year, month, day;
};
Civil civilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, doe 146096, this
    // is (146096 - 100 + 4 - 1) / 365 = 399; without the last term it would be year 400, outside
    // the era.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Rounds down where `/` rounds toward zero: one second before 1970 is day -1 at 23:59:59, not day
// 0 with a negative clock.
int64_t floorDiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

struct Clock {
    Civil date;
    int64_t hour, minute, second;
};
Clock clockOf(int64_t when) {
    const int64_t days = floorDiv(when, SECONDS_PER_DAY);
    const int64_t s = when - days * SECONDS_PER_DAY;
    return {civilFromDays(days), s / 3600, s / 60 % 60, s % 60};
}

// YYYY-MM-DD
std::string dateText(const Civil& c) {
    char text[64];  // room for any three numbers, as the compiler counts them
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld", static_cast<long long>(c.year),
                  static_cast<long long>(c.month), static_cast<long long>(c.day));
    return text;
}

// HH:MM
std::string hoursAndMinutes(const Clock& c) {
    char text[16];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(c.hour), static_cast<long long>(c.minute));
    return text;
}

}  // namespace

uint32_t utcDay(int64_t now) { return static_cast<uint32_t>(floorDiv(now - DAY_ZERO, SECONDS_PER_DAY)); }

std::string dateOfDay(uint32_t day) { return dateText(civilFromDays(DAY_ZERO / SECONDS_PER_DAY + day)); }

std::string timeText(int64_t when) {
    const Clock c = clockOf(when);
    return dateText(c.date) + " " + hoursAndMinutes(c) + " UTC";
}

std::string isoTime(int64_t when) {
    const Clock c = clockOf(when);
    char seconds[8];
    std::snprintf(seconds, sizeof seconds, ":%02lld", static_cast<long long>(c.second));
    return dateText(c.date) + "T" + hoursAndMinutes(c) + seconds + "Z";
}

std::optional<int64_t> parseIsoTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ, each field its digits.
    if (text.size() != 20) return std::nullopt;
    // Does not check the length of `text` itself; the test for 20 characters has to come first.
    const auto number = [&](size_t at, size_t length) -> std::optional<int64_t> {
        int64_t n = 0;
        for (size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
               s = number(17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    if (*mo < 1 || *mo > 12 || *d < 1 || *h > 23 || *mi > 59 || *s > 59) return std::nullopt;
    const int64_t days = daysFromCivil(*y, *mo, *d);
    // Days up to 99 get this far. One past the month's end rolls into the next month and comes
    // back as another number: 30 February 2023 returns as 2 March.
    if (civilFromDays(days).day != *d) return std::nullopt;  // 30 February
    return days * SECONDS_PER_DAY + *h * 3600 + *mi * 60 + *s;
}

// A day's board is open for 14 + 24 + 12 = 50 hours, from 10:00 UTC the day before until 12:00 UTC
// the day after. Between 10:00 and 12:00 UTC three days are therefore open at once.
int64_t postsOpen(uint32_t day) { return DAY_ZERO + static_cast<int64_t>(day) * SECONDS_PER_DAY - EARLIEST_ZONE; }
int64_t postsClose(uint32_t day) {
    return DAY_ZERO + static_cast<int64_t>(day) * SECONDS_PER_DAY + SECONDS_PER_DAY + LATEST_ZONE;
}

bool isTodaySomewhere(uint32_t day, int64_t now) { return now >= postsOpen(day) && now < postsClose(day); }

std::optional<uint32_t> parseDay(std::string_view text) {
    // Ten digits are enough for UINT32_MAX and cannot overflow the 64-bit sum. "0" passes, "007"
    // does not, so a day has one spelling.
    if (text.empty() || text.size() > 10 || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    uint64_t n = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<uint64_t>(c - '0');
    }
    if (n > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(n);
}

}  // namespace board
