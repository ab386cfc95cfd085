#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace board {

// Day N is the race --today sails on the date N days after 2000-01-01;
// times are Unix seconds, UTC.
constexpr int64_t DAY_ZERO = 946'684'800;  // 2000-01-01T00:00:00Z
constexpr int64_t SECONDS_PER_DAY = 86'400;

// The day of the UTC date at `now`.
uint32_t utcDay(int64_t now);
// "2026-12-25": the date of day N.
std::string dateOfDay(uint32_t day);
// "2026-12-25 10:02 UTC".
std::string timeText(int64_t when);
// "2026-12-25T10:02:07Z".
std::string isoTime(int64_t when);
// A time as isoTime writes it; nullopt for anything else.
std::optional<int64_t> parseIsoTime(std::string_view text);

// Whether day N is today somewhere on Earth at `now`: from 14 hours before
// it begins in UTC (the first time zones, UTC+14) until 12 hours after it
// ends there (the last, UTC-12).
bool isTodaySomewhere(uint32_t day, int64_t now);
// The first time day N's board takes posts, and the first time it no longer does.
int64_t postsOpen(uint32_t day);
int64_t postsClose(uint32_t day);

// A day as a path names it: digits, no sign or leading zero, within range.
std::optional<uint32_t> parseDay(std::string_view text);

}  // namespace board
