/*
 * Takes minutes and seconds from the local wall clock: 10:02:05 gives 125.
 */
#include "pc/clock.h"

#include <ctime>

uint32_t secondsIntoHour() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<uint32_t>(local.tm_min * 60 + local.tm_sec);
}
