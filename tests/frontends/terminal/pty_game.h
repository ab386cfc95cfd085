#pragma once

// The terminal frontend on a pseudo-terminal in the test's own process: the
// test reads what the frontend writes and types on the other side.

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontends/terminal/terminal_frontend.h"
#include "pc/machine.h"

namespace terminal {

// The terminal's size in cells, and in pixels of a cell where both are given.
struct PtySize {
    unsigned short columns = 80, rows = 25;
    unsigned short cellWidth = 0, cellHeight = 0;
};

// A pseudo-terminal whose output is read (and kept) all the time, so that
// writing to it never blocks.
class Pty {
public:
    explicit Pty(PtySize s = {}) {
        winsize size{s.rows, s.columns, static_cast<unsigned short>(s.columns * s.cellWidth),
                     static_cast<unsigned short>(s.rows * s.cellHeight)};
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        reader_ = std::thread([this] {
            char buffer[65536];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                const std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buffer, static_cast<size_t>(n));
                arrived_.notify_all();
            }
        });
    }
    ~Pty() {
        finishTyping();  // a test that ends early still waits for its typists
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        close(master_);
        close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool open() const { return slave_ >= 0; }
    int slave() const { return slave_; }
    // Typed on the keyboard after `delay`, from another thread.
    void typeLater(std::string bytes, std::chrono::milliseconds delay) {
        typists_.emplace_back([this, bytes, delay] {
            std::this_thread::sleep_for(delay);
            [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
        });
    }
    // Typed on the keyboard now.
    void type(const std::string& bytes) {
        [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
    }
    void finishTyping() {
        for (auto& t : typists_) t.join();
        typists_.clear();
    }
    std::string output() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }
    // The output once `done` holds for it, or as it is after `limit`: by
    // default a cap that only a frontend that has stopped reaches.
    std::string outputWhen(const std::function<bool(const std::string&)>& done,
                           std::chrono::milliseconds limit = std::chrono::seconds(120)) {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait_for(lock, limit, [&] { return done(output_); });
        return output_;
    }
    std::string outputWith(const std::string& part) {
        return outputWhen([&](const std::string& out) { return out.find(part) != std::string::npos; });
    }

private:
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::vector<std::thread> typists_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::string output_;
};

// The frontend on a pseudo-terminal, and the PC whose game it shows.
struct PtyGame {
    explicit PtyGame(ColourMode colours, ImageProtocol images, double realSecondsPerVirtualSecond = 1.0,
                     PtySize size = {})
        : pty(size), session(pty.slave(), pty.slave()), frontend(session, nullptr, colours, images,
                                                                 realSecondsPerVirtualSecond) {
        pc.frontend = &frontend;
    }
    Pty pty;
    TerminalSession session;
    TerminalFrontend frontend;
    Machine pc;
};

}  // namespace terminal
