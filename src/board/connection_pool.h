#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace board {

// The connections a store keeps for the threads that serve requests, at
// most `most` of them: a thread takes one kept idle, or the right to make
// one, and waits while all are out.
template <typename Connection>
class ConnectionPool {
public:
    explicit ConnectionPool(unsigned most) : free_(most) {}

    // An idle connection, or none: then the caller makes one in its place.
    std::unique_ptr<Connection> take() {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || free_ > 0; });
        if (idle_.empty()) {
            --free_;
            return nullptr;
        }
        auto c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }

    // A connection to keep for the next, or none for one never made or lost,
    // whose place another may then take.
    void giveBack(std::unique_ptr<Connection> c) {
        {
            const std::lock_guard lock(mutex_);
            if (c) idle_.push_back(std::move(c));
            else ++free_;
        }
        returned_.notify_one();
    }

private:
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_;
    unsigned free_;
};

}  // namespace board
