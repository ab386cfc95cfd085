#pragma once

namespace window {

// When the X server goes away under the window, the game cannot go on: the
// program ends at once with status 1, one line of its own on stderr (not
// Xlib's) and the files that failed (status::setLastWords). The recording is
// written key by key, so it is complete up to the last key.
void endWhenTheXServerGoes();

}  // namespace window
