#pragma once

#include <string>

namespace window {

// How the window plays, from the command line; free of SDL, so that the
// program reads it without the window's module.
struct WindowSettings {
    bool mute = false;
    bool squarePixels = false;  // instead of the 4:3 monitor's tall pixels
    bool integerScale = false;  // whole multiples only, no smoothing
    // Real seconds the window waits for one second of the game's time.
    double realSecondsPerVirtualSecond = 1.0;
    std::string title = "KELVANO";  // the title bar, before the status line
    // Enter on the results asks for another day (see anotherDayAsked).
    bool anotherDay = false;
};

}  // namespace window
