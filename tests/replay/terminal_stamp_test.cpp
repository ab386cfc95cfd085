// A key typed in the terminal just as a pause begins is stamped after the
// pause's first microsecond: a look at the keyboard made at that microsecond,
// before the pause, must not find it in a replay.

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/machine.h"
#include "platform/terminal/terminal_frontend.h"

namespace {

// A pseudo-terminal whose output is read away all the time, so that drawing
// on it never blocks.
class Pty {
public:
    Pty() {
        winsize size{25, 80, 0, 0};
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) break;
            }
        });
    }
    ~Pty() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        close(master_);
        close(slave_);
    }
    bool open() const { return slave_ >= 0; }
    int slave() const { return slave_; }
    void type(const std::string& bytes) const { [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size()); }

private:
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
};

TEST(TerminalStamps, AKeyWaitingAsAPauseBeginsIsStampedJustAfterItsStart) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    // Slowed a thousandfold: the time the key takes to be read is far below
    // a microsecond of the game's.
    TerminalFrontend frontend(session, nullptr, ColourMode::none, false, 1000.0);
    Machine pc;
    pc.frontend = &frontend;
    pc.clock.advanceTo(5'000'000);
    pty.type("a");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pc.pause(1);
    EXPECT_EQ(pc.clock.now(), 5'001'000);
    EXPECT_EQ(pc.keyboard.nextStamp(), 5'000'001);
    EXPECT_EQ(pc.keyboard.take(pc.clock.now()), 'a');
}

}  // namespace
