#pragma once

// The game in a terminal that draws images (an xterm of sixels, kitty), on
// an X server of its own (Xvfb), and what the screen shows, read back pixel
// by pixel.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tmux_pane.h"

extern char** environ;

namespace terminal {

// What the screen shows: 0xRRGGBB pixels.
struct ScreenShot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    bool operator==(const ScreenShot&) const = default;
};

// The box around the pixels of a screen that `wanted` picks, and how many they are.
struct Region {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // inclusive
    long count = 0;
};

inline Region where(const ScreenShot& s, bool (*wanted)(uint32_t)) {
    Region r;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            if (wanted(s.at(x, y))) {
                r.left = std::min(r.left, x), r.right = std::max(r.right, x);
                r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
                ++r.count;
            }
    return r;
}

// Any pixel of the terminal's window that is not black.
inline bool lit(uint32_t rgb) { return rgb != 0; }

// Into the race, where the chart and the observations and instruments take turns.
constexpr char INTO_THE_RACE[] =
    "seed 99\nwait 0.5\nkey 5\nkey Enter\nwait 0.3\nkey Space\nwait 0.3\nkey Space\nwait 0.3\nkey Space\n"
    "wait 1.5\nkey Space\nwait 1.5\nkey B\nkey Enter\nwait 1.5\nkey 4\nkey 5\nkey Enter\nwait 1.5\n"
    "key 1\nkey Enter\nwait 300\nkey x\n";

// An X window dump (xwd) of a 24-bit screen, read into pixels.
inline ScreenShot readWindowDump(const std::string& dump) {
    auto card = [&](size_t field) {
        const auto* p = reinterpret_cast<const unsigned char*>(dump.data()) + 4 * field;
        return static_cast<uint32_t>(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
    };
    ScreenShot shot;
    if (dump.size() < 100) return shot;
    // The header's fields: its size, ..., the width and height (4, 5), the
    // byte order (7), bits per pixel (11), bytes per line (12), and the
    // number of colours (19) whose entries follow the header.
    const size_t start = card(0) + 12 * size_t{card(19)};
    const int width = static_cast<int>(card(4)), height = static_cast<int>(card(5));
    const size_t line = card(12);
    const size_t bytes = card(11) / 8;  // 4, or 3 where the server packs its pixels
    if ((bytes != 3 && bytes != 4) || dump.size() < start + line * static_cast<size_t>(height)) return shot;
    const bool lowFirst = card(7) == 0;
    shot.width = width;
    shot.height = height;
    shot.pixels.resize(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const unsigned char*>(dump.data()) + start + y * line + bytes * x;
            shot.pixels[static_cast<size_t>(y * width + x)] =
                lowFirst ? static_cast<uint32_t>(p[2] << 16 | p[1] << 8 | p[0])
                         : static_cast<uint32_t>(p[bytes - 3] << 16 | p[bytes - 2] << 8 | p[bytes - 1]);
        }
    return shot;
}

class TerminalScreen {
public:
    // `terminal`, the program and its arguments up to the command it runs,
    // runs `command` (through sh) on an X server of 1024 x 768 pixels.
    TerminalScreen(std::vector<std::string> terminal, const std::string& command) {
        for (const char* part : {"sh", "-c"}) terminal.emplace_back(part);
        terminal.push_back(command);
        // A server or terminal that a busy machine lost on the way (a terminal
        // that could not open its display) is started again, three times at the most.
        for (int attempt = 0; attempt < 3 && display_.empty(); ++attempt) {
            launch(terminal);
            if (!windowShown()) stop();
        }
    }
    ~TerminalScreen() { stop(); }
    bool started() const { return !display_.empty() && terminal_ > 0; }

    ScreenShot shot() const {
        return readWindowDump(commandOutput("DISPLAY=" + display_ + " xwd -root -silent 2>/dev/null"));
    }

    // Looks at the screen every 150 ms until `done` or `limit`, and hands
    // `look` each screen that stood still between two looks: none half drawn.
    void watchStill(std::chrono::seconds limit, const std::function<bool()>& done,
                    const std::function<void(const ScreenShot&)>& look) const {
        ScreenShot before = shot();
        const auto until = std::chrono::steady_clock::now() + limit;
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const ScreenShot now = shot();
            const bool still = now == before && now.width > 0;
            before = now;
            if (still) look(now);
        }
    }

private:
    void launch(const std::vector<std::string>& terminal) {
        int ends[2];
        if (pipe(ends) != 0) return;
        const std::string fd = std::to_string(ends[1]);
        server_ = spawn({"Xvfb", "-displayfd", fd, "-screen", "0", "1024x768x24", "-nolisten", "tcp"}, {});
        close(ends[1]);
        // The server writes its display's number once it is ready: two minutes at the most.
        std::string number;
        char c;
        pollfd ready{ends[0], POLLIN, 0};
        while (poll(&ready, 1, 120'000) == 1 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (number.empty()) return;
        display_ = ":" + number;
        terminal_ = spawn(terminal, {"DISPLAY=" + display_});
    }

    // The terminal's window on the screen, within two minutes; false when
    // the terminal ended first, or never came.
    bool windowShown() {
        if (!started()) return false;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (waitpid(terminal_, nullptr, WNOHANG) == terminal_) {
                terminal_ = -1;
                return false;
            }
            const std::string tree = commandOutput("DISPLAY=" + display_ + " xwininfo -root -children 2>/dev/null");
            if (tree.find(" child") != std::string::npos && tree.find(" 0 children") == std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    void stop() {
        for (pid_t* p : {&terminal_, &server_}) {
            if (*p <= 0) continue;
            kill(*p, SIGTERM);
            // Killed outright if it has not ended after a generous while.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (waitpid(*p, nullptr, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() >= giveUp) {
                    kill(*p, SIGKILL);
                    waitpid(*p, nullptr, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            *p = -1;
        }
        display_.clear();
    }

    static pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& extraEnvironment) {
        std::vector<std::string> environment(extraEnvironment);
        for (char** e = environ; *e; ++e)
            if (std::string(*e).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*e);
        std::vector<char*> argv, envp;
        for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
        return pid;
    }

    std::string display_;
    pid_t server_ = -1, terminal_ = -1;
};

// An xterm of `columns` x `rows` that draws sixels, at the screen's top left.
class XtermScreen : public TerminalScreen {
public:
    XtermScreen(int columns, int rows, const std::string& command)
        : TerminalScreen({"xterm", "-ti", "vt340", "-geometry",
                          std::to_string(columns) + "x" + std::to_string(rows) + "+0+0", "-e"},
                         command) {}
};

// Kitty of `columns` x `rows`, on its defaults, at the screen's top left.
class KittyScreen : public TerminalScreen {
public:
    KittyScreen(int columns, int rows, const std::string& command)
        : TerminalScreen({"kitty", "--config", "NONE", "-o", "linux_display_server=x11", "-o", "remember_window_size=no",
                          "-o", "initial_window_width=" + std::to_string(columns) + "c", "-o",
                          "initial_window_height=" + std::to_string(rows) + "c"},
                         command) {}
};

}  // namespace terminal
