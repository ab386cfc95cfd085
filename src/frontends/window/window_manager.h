#pragma once

#include <SDL.h>

namespace window {

// Whether something makes the window fullscreen when SDL asks for it: a
// window manager on X (one that says so on the root window), the compositor
// elsewhere. With none, SDL would think the window as large as the screen
// while it stays as it was.
bool windowManagerRuns(SDL_Window* window);

}  // namespace window
