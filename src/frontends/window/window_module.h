#pragma once

#include <cstdlib>
#include <memory>
#include <string>

#include "frontends/window/window_settings.h"
#include "pc/frontend.h"

struct Game;

namespace window {

// A window open for play, as the program sees it: all it asks of the window
// beyond the frontend, so that nothing of SDL shows outside the module.
class Window {
public:
    virtual ~Window() = default;
    virtual Frontend& frontend() = 0;
    // A file that failed, on the status line at once.
    virtual void tellFault(std::string text) = 0;
    // The results ended with Enter, and another day may be sailed.
    virtual bool anotherDayAsked() const = 0;
    virtual void setTitle(std::string title) = 0;  // a new day
    // The game the window shows, read only, for what its status line says of it.
    virtual void watch(const Game* g) = 0;
};

// What the window's module (kelvano-window.so) gives the program, under the
// name WINDOW_MODULE_ENTRY.
struct WindowModule {
    // The window, or nullptr with the reason in `why` when none can be opened.
    std::unique_ptr<Window> (*open)(const WindowSettings& settings, std::string& why);
};

inline constexpr const char* WINDOW_MODULE_ENTRY = "kelvano_window_module";

// A display named where a window can open (DISPLAY or WAYLAND_DISPLAY): the
// program asks before it loads the module, and the window before it starts SDL.
inline bool displayNamed() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace window
