#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace board {

// At most `perMinute` posts from one client address (an IPv6 /64, as
// addressKey counts it) in any 60 seconds; 0 for no limit. Kept in memory: a restart forgets it.
class RateLimit {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimit(int perMinute) : perMinute_(perMinute) {}

    // Counts a post from `client` at `now`: 0 when it may go ahead, else the
    // whole seconds until it may (at least 1), and the post is not counted.
    int take(const std::string& client, Clock::time_point now);
    // The same, without counting anything.
    int waiting(const std::string& client, Clock::time_point now);

private:
    int check(const std::string& client, Clock::time_point now, bool count);

    int perMinute_;
    std::mutex mutex_;
    std::unordered_map<std::string, std::deque<Clock::time_point>> posts_;
    Clock::time_point lastSweep_{};
};

}  // namespace board
