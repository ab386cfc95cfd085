/*
 * Opens the window with the library's messages held back, plays a game in it, and takes the ending
 * signals back when it closes.
 */
#include "app/window_in_use.h"

#include <vector>

#include "app/ending_signals.h"
#include "app/messages.h"
#include "app/stderr_capture.h"

WindowInUse::WindowInUse(const window::WindowModule& module, const window::WindowSettings& settings, std::string& why) {
    leaveClosingSignalsToTheWindow();
    signalsLeft_ = true;
    const std::vector<std::string> said = libraryLines([&] { window_ = module.open(settings, why); });
    if (!window_) {
        close();
        // On failure the held lines join the reason, as in "reason; line".
        for (const std::string& line : said) why += "; " + line;
        return;
    }
    for (const std::string& line : said) say(line);
}

int WindowInUse::play(Outputs& outputs, const std::function<int(Frontend&)>& game) {
    const FaultsShown shown(outputs, [this](const std::string& fault) { window_->tellFault(fault); });
    return game(window_->frontend());
}

void WindowInUse::close() {
    // The window goes first; a second call leaves the signals alone.
    window_.reset();
    if (!signalsLeft_) return;
    signalsLeft_ = false;
    handleEndingSignals();  // the window's library has given them back
}
