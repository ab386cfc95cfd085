#pragma once

#include "frontends/terminal/terminal_module.h"
#include "frontends/window/window_module.h"
#include "pc/png_module.h"

// The window, the terminal and the PNG writer are modules of their own,
// loaded the first time they are asked for, so that a run loads the
// libraries only of what it uses: --help, --version and a headless race
// none of SDL, X11, libsixel and libpng. A module is looked for in the
// installed module folder (KELVANO_MODULE_DIR, relative to the program's own
// folder), then beside the program, as it sits in the build tree. One that
// is missing or will not load throws a std::runtime_error that names it and
// why.
const window::WindowModule& windowModule();
const terminal::TerminalModule& terminalModule();
// The program's indexedPng and rgbPng (pc/png.h) write through it.
const PngModule& pngModule();
