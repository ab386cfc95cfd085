#pragma once

#include "frontends/terminal/terminal_module.h"
#include "frontends/window/window_module.h"

// The window and the terminal are modules of their own, loaded the first
// time they are asked for, so that a headless run, --help and --version load
// none of SDL, X11 and libsixel. A module is looked for in the installed
// module folder (KELVANO_MODULE_DIR, relative to the program's own folder),
// then beside the program, as it sits in the build tree. One that is missing
// or will not load throws a std::runtime_error that names it and why.
const window::WindowModule& windowModule();
const terminal::TerminalModule& terminalModule();
