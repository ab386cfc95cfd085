#pragma once

#include "app/options.h"

// The game on the frontend the options choose: headless when asked; else the
// window when asked or when there is a display, and the terminal when asked
// or when no window could be opened. Its exit status; a fault of the
// surroundings or a mistake of the command line comes as a Fault or Mistake.
int runChosenFrontend(const Options& o);
