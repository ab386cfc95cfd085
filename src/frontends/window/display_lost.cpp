#include "frontends/window/display_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include "frontends/status/last_words.h"

namespace window {

namespace {

// Xlib calls this when the connection is lost, and would end the program
// with a line of its own when it returns: it does not return.
int onConnectionLost(Display*) {
    status::doLastAct();
    status::writeAll(STDERR_FILENO, "kelvano: the display went away, and the game with it\n");
    status::sayLastWords();
    _exit(1);
}

}  // namespace

void endWhenTheXServerGoes() { XSetIOErrorHandler(onConnectionLost); }

}  // namespace window
