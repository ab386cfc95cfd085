#pragma once

#include <SDL.h>
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace window {

// An X server of the test's own, with no window manager, on a display it
// picks itself; gone with the object. (X's own headers stay in xvfb.cpp:
// they name a type KeyCode, as the emulated keyboard does.)
class Xvfb {
public:
    static constexpr int WIDTH = 1280, HEIGHT = 1024;

    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& name() const { return name_; }  // ":N", for DISPLAY
    // The server ended, as when a display goes away under its windows.
    void stop();

    struct Geometry {
        int x = 0, y = 0, w = 0, h = 0;
        bool operator==(const Geometry&) const = default;
    };
    // Where SDL's window is and how large, as the server has it.
    Geometry geometry(SDL_Window* window) const;
    // A window manager has put SDL's window in a frame of its own: its parent is not the root.
    bool framed(SDL_Window* window) const;
    // A window manager has taken the root's windows to manage, and, when it
    // is one that names itself there, has named itself: it is past its start.
    bool managed(bool namesItself) const;

    // What the screen shows, 0xRRGGBB row by row.
    std::vector<uint32_t> screen() const;

private:
    pid_t pid_ = -1;
    std::string name_;
    void* display_ = nullptr;
};

}  // namespace window
