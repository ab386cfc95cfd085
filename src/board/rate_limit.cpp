#include "board/rate_limit.h"

#include <algorithm>

#include "board/client_address.h"

namespace board {

namespace {

constexpr auto WINDOW = std::chrono::seconds(60);

}  // namespace

int RateLimit::take(const std::string& client, Clock::time_point now) { return check(client, now, true); }

int RateLimit::waiting(const std::string& client, Clock::time_point now) { return check(client, now, false); }

int RateLimit::check(const std::string& client, Clock::time_point now, bool count) {
    if (perMinute_ <= 0) return 0;
    const std::lock_guard lock(mutex_);
    // Now and then the addresses that posted nothing for a minute go, so
    // that many addresses cannot fill the memory; one that only asked how
    // long it waits holds no post at all.
    if (now - lastSweep_ >= WINDOW) {
        std::erase_if(posts_,
                      [&](const auto& kept) { return kept.second.empty() || now - kept.second.back() >= WINDOW; });
        lastSweep_ = now;
    }
    std::deque<Clock::time_point>& times = posts_[addressKey(client)];
    while (!times.empty() && now - times.front() >= WINDOW) times.pop_front();
    if (static_cast<int>(times.size()) >= perMinute_) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(times.front() + WINDOW - now);
        return std::max(1, static_cast<int>(wait.count()));
    }
    if (count) times.push_back(now);
    return 0;
}

}  // namespace board
