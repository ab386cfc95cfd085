// The terminal frontend on a pseudo-terminal: the test types on the other side.

#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "pc/machine.h"

namespace terminal {

namespace {

using namespace std::chrono_literals;

// A pseudo-terminal of 80 x 25 whose output is read (and kept) all the time,
// so that writing to it never blocks.
class Pty {
public:
    // Cells of `cellWidth` x `cellHeight` pixels when both are given.
    explicit Pty(unsigned short cellWidth = 0, unsigned short cellHeight = 0) {
        winsize size{25, 80, static_cast<unsigned short>(80 * cellWidth), static_cast<unsigned short>(25 * cellHeight)};
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
        reader_ = std::thread([this] {
            char buffer[4096];
            while (!stop_) {
                pollfd p{master_, POLLIN, 0};
                if (poll(&p, 1, 20) <= 0) continue;
                const ssize_t n = read(master_, buffer, sizeof buffer);
                if (n <= 0) break;
                const std::lock_guard<std::mutex> lock(mutex_);
                output_.append(buffer, static_cast<size_t>(n));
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
    // Typed on the keyboard after `delay`, from another thread.
    void typeLater(std::string bytes, std::chrono::milliseconds delay) {
        typists_.emplace_back([this, bytes, delay] {
            std::this_thread::sleep_for(delay);
            [[maybe_unused]] const ssize_t n = write(master_, bytes.data(), bytes.size());
        });
    }
    void finishTyping() {
        for (auto& t : typists_) t.join();
        typists_.clear();
    }
    std::string output() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return output_;
    }

private:
    int master_ = -1, slave_ = -1;
    std::thread reader_;
    std::vector<std::thread> typists_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

struct Stamped {
    KeyCode key;
    Micros stamp;
};

std::vector<Stamped> drain(Keyboard& k) {
    std::vector<Stamped> keys;
    while (const auto stamp = k.nextStamp()) keys.push_back({*k.take(*stamp), *stamp});
    return keys;
}

// A key typed just as a pause begins is stamped after the pause's first
// microsecond: a look at the keyboard made at that microsecond, before the
// pause, must not find it in a replay.
TEST(TerminalFrontend, AKeyWaitingAsAPauseBeginsIsStampedJustAfterItsStart) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    // Slowed a thousandfold: the time the key takes to be read is far below
    // a microsecond of the game's.
    TerminalFrontend frontend(session, nullptr, ColourMode::none, false, 1000.0);
    Machine pc;
    pc.frontend = &frontend;
    pc.clock.advanceTo(5'000'000);
    pty.typeLater("a", 0ms);
    pty.finishTyping();
    std::this_thread::sleep_for(50ms);
    pc.pause(1);
    EXPECT_EQ(pc.clock.now(), 5'001'000);
    EXPECT_EQ(pc.keyboard.nextStamp(), 5'000'001);
    EXPECT_EQ(pc.keyboard.take(pc.clock.now()), 'a');
}

TEST(TerminalFrontend, KeysTypedInAPauseAreStampedInsideIt) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    // Ten times faster than real time: 50 ms typed in are half a virtual second.
    TerminalFrontend frontend(session, nullptr, ColourMode::trueColour, false, 0.1);
    Machine pc;
    pc.frontend = &frontend;
    pty.typeLater("a\x1b[A", 50ms);
    const auto started = std::chrono::steady_clock::now();
    pc.pause(2000);
    const auto took = std::chrono::steady_clock::now() - started;
    pty.finishTyping();
    EXPECT_EQ(pc.clock.now(), 2'000'000);
    EXPECT_GE(took, 200ms) << "the pause is slept through";
    const auto keys = drain(pc.keyboard);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 'a');
    EXPECT_EQ(keys[1].key, keys::Up);
    for (const Stamped& k : keys) {
        EXPECT_GE(k.stamp, 400'000);
        EXPECT_LT(k.stamp, 2'000'000);
    }
}

// F1 shows the help over the game and F1 or Escape closes it; meanwhile the
// game's time stands still and no key reaches it.
TEST(TerminalFrontend, WhileTheHelpShowsThePauseStandsStill) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::trueColour, false);
    Machine pc;
    pc.frontend = &frontend;
    pty.typeLater("\x1bOP", 100ms);   // F1: 100 ms into the pause of 1000
    pty.typeLater("q", 600ms);         // for the help, not the game
    pty.typeLater("\x1bOP", 1600ms);  // closed 1500 ms later
    pty.typeLater("a", 1900ms);
    const auto started = std::chrono::steady_clock::now();
    pc.pause(1000);
    const auto took = std::chrono::steady_clock::now() - started;
    pty.finishTyping();
    EXPECT_GE(took, 2400ms);
    EXPECT_NE(pty.output().find("HOW TO PLAY"), std::string::npos);
    const auto keys = drain(pc.keyboard);
    ASSERT_EQ(keys.size(), 1u) << "F1 and what was typed for the help are not the game's";
    EXPECT_EQ(keys[0].key, 'a');
    // 1900 ms after the start, 1500 of them under the help.
    EXPECT_GE(keys[0].stamp, 250'000);
    EXPECT_LT(keys[0].stamp, 1'000'000);
}

TEST(TerminalFrontend, AtAKeyWaitTheTimeOfTheHelpIsNotThePlayers) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::sixteen, false);
    Machine pc;
    pc.frontend = &frontend;
    pty.typeLater("\x1bOP", 20ms);
    pty.typeLater("\x1b", 1520ms);  // Escape closes it too
    pty.typeLater("z", 1900ms);
    EXPECT_EQ(pc.waitKey(), 'z');
    pty.finishTyping();
    EXPECT_GE(pc.clock.now(), 250'000);
    EXPECT_LT(pc.clock.now(), 1'000'000) << "about 1900 ms less the 1500 of the help";
    EXPECT_TRUE(pc.keyboard.empty());
}

TEST(TerminalFrontend, AKeyWaitTakesOneKeyForASequenceAndForALoneEscape) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::sixteen, false);
    Machine pc;
    pc.frontend = &frontend;
    pty.typeLater("\x1b[15~", 20ms);
    EXPECT_EQ(pc.waitKey(), keys::F1 + 4);
    pty.typeLater("\x1b", 20ms);
    EXPECT_EQ(pc.waitKey(), keys::Escape);
    pty.finishTyping();
    EXPECT_TRUE(pc.keyboard.empty());
}

TEST(TerminalFrontend, AnEntryIsEchoedAndEdited) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::trueColour, false);
    Machine pc;
    pc.frontend = &frontend;
    pc.text.clear();
    pty.typeLater(
        "4X\x7f"
        "5\r",
        20ms);
    EXPECT_EQ(pc.readLine("ENTER A NUMBER FROM 40 TO 50:"), "45");
    pty.finishTyping();
    EXPECT_NE(pty.output().find("ENTER A NUMBER FROM 40 TO 50:"), std::string::npos);
}

TEST(TerminalFrontend, TheLastScreenIsKeptForTheNormalScreen) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    for (const ColourMode mode : {ColourMode::trueColour, ColourMode::none}) {
        TerminalFrontend frontend(session, nullptr, mode, false);
        Machine pc;
        pc.frontend = &frontend;
        EXPECT_EQ(frontend.finalScreen(), "");
        pc.text.clear();
        pc.text.locate(3, 5);
        pc.text.printLine("YOU WON");
        pc.finish(0);
        const std::string shown = frontend.finalScreen();
        const std::string row3 =
            mode == ColourMode::none ? "    YOU WON\n" : "    YOU WON                             \x1b[0m\n";
        EXPECT_NE(shown.find(row3), std::string::npos);
        EXPECT_EQ(shown.find("\x1b[") == std::string::npos, mode == ColourMode::none);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3) << "up to the last row with text";
    }
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits until the terminal has been sent `count` sixel images.
std::string outputWithImages(Pty& pty, size_t count) {
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (occurrences(pty.output(), "\x1b\\") < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    return pty.output();
}

TEST(TerminalFrontend, TheChartAsASixelImageIsSentWhenItChanges) {
    Pty pty(10, 20);  // 800 x 500 pixels: the chart at twice its size
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::trueColour, true);
    Machine pc;
    pc.frontend = &frontend;
    pc.selectGraphics();
    pc.graphics.line(0, 0, 319, 199, 3);
    pc.pause(10);
    pc.pause(10);
    pc.graphics.setPixel(5, 100, 3);
    pc.pause(10);
    const std::string out = outputWithImages(pty, 2);
    EXPECT_EQ(occurrences(out, "\x1bP"), 2u) << "once, and again after a pixel changed";
    // One image over every row but the last, the margin in it.
    EXPECT_EQ(occurrences(out, "\x1b[1;1H\x1bP"), 2u);

    pc.selectText();
    pc.text.clear();
    pc.text.print("INSTRUMENTS");
    pc.pause(10);
    const auto later = std::chrono::steady_clock::now() + 2s;
    while (pty.output().find("INSTRUMENTS") == std::string::npos && std::chrono::steady_clock::now() < later)
        std::this_thread::sleep_for(10ms);
    const std::string text = pty.output().substr(out.size());
    ASSERT_NE(text.find("INSTRUMENTS"), std::string::npos);
    EXPECT_LT(text.find("\x1b[2J"), text.find("INSTRUMENTS")) << "the image is erased before the text is written";
}

TEST(TerminalFrontend, ALargePictureGoesInPartsAndOnlyThoseThatChangeAreSentAgain) {
    Pty pty(16, 32);  // 1280 x 768 pixels above the last row: two parts side by side
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    TerminalFrontend frontend(session, nullptr, ColourMode::sixteen, true);
    Machine pc;
    pc.frontend = &frontend;
    pc.selectGraphics();
    pc.graphics.line(0, 0, 319, 199, 3);
    pc.pause(10);
    const std::string first = outputWithImages(pty, 2);
    EXPECT_EQ(occurrences(first, "\x1bP"), 2u);
    EXPECT_EQ(occurrences(first, "\x1b[1;1H\x1bP"), 1u);
    EXPECT_EQ(occurrences(first, "\x1b[1;63H\x1bP"), 1u) << "62 cells of 16 pixels are the most below 1000";
    pc.graphics.setPixel(5, 100, 3);  // on the left part
    pc.pause(10);
    const std::string then = outputWithImages(pty, 3).substr(first.size());
    EXPECT_EQ(occurrences(then, "\x1bP"), 1u);
    EXPECT_EQ(occurrences(then, "\x1b[1;1H\x1bP"), 1u);
}

TEST(TerminalSession, MessagesToStderrWaitUntilTheTerminalIsRestored) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    const int stderrBefore = dup(STDERR_FILENO);
    dup2(pty.slave(), STDERR_FILENO);
    {
        TerminalSession session(pty.slave(), pty.slave());
        session.write("PICTURE");
        std::fputs("a message\n", stderr);
        session.restore();
    }
    dup2(stderrBefore, STDERR_FILENO);
    close(stderrBefore);
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (pty.output().find("a message") == std::string::npos && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    const std::string out = pty.output();
    const size_t left = out.find("\x1b[?1049l"), message = out.find("a message");
    ASSERT_NE(message, std::string::npos);
    EXPECT_LT(out.find("PICTURE"), left);
    EXPECT_GT(message, left) << "after the normal screen is back";
}

TEST(TerminalSession, TheDeviceAttributesTellWhetherSixelsAreDrawn) {
    struct Case {
        const char* answer;
        bool sixels;
        const char* typeahead;
    };
    const Case cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;16;22;28c", true, ""},
        {"7\x1b[?62;4c", true, "7"},
        {"\x1b[?1;2c", false, ""},
        {"\x1b[?64;14;4c", true, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        Pty pty;
        ASSERT_TRUE(pty.open());
        TerminalSession session(pty.slave(), pty.slave());
        if (*c.answer) pty.typeLater(c.answer, 20ms);
        std::string typeahead;
        EXPECT_EQ(session.drawsSixels(typeahead), c.sixels) << c.answer;
        EXPECT_EQ(typeahead, c.typeahead);
        pty.finishTyping();
    }
}

}  // namespace

}  // namespace terminal
