#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/outputs.h"
#include "frontends/window/window_module.h"

// A window open for the program's games, and the order in which it ends.
// From before it opens until it is closed, Ctrl+C and SIGTERM are left to the
// window's library, which closes the window on them; while a game plays, the
// files' faults show on its status line. The window is closed before the
// signals are taken back, as the library gives them back only then; its
// end does both, however the run leaves.
class WindowInUse {
public:
    // Opens the window. When none can be opened, open() is false and `why`
    // says why, with what the libraries wrote while it failed; else what
    // they wrote is said.
    WindowInUse(const window::WindowModule& module, const window::WindowSettings& settings, std::string& why);
    ~WindowInUse() { close(); }
    WindowInUse(const WindowInUse&) = delete;
    WindowInUse& operator=(const WindowInUse&) = delete;

    bool open() const { return window_ != nullptr; }
    window::Window& window() { return *window_; }
    // A game on the window's frontend, the files' faults on its status line while it plays.
    int play(Outputs& outputs, const std::function<int(Frontend&)>& game);
    // The window closed, then the signals taken back: what comes after is
    // told on the normal screen.
    void close();

private:
    std::unique_ptr<window::Window> window_;
    bool signalsLeft_ = false;
};
