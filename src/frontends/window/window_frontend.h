#pragma once

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontends/audio/tone_output.h"
#include "pc/frontend.h"
#include "frontends/picture/canvas.h"
#include "frontends/status/game_hints.h"
#include "frontends/status/help_page.h"
#include "frontends/status/status_line.h"
#include "frontends/window/status_overlay.h"
#include "frontends/window/window_settings.h"

namespace window {

// The game in a desktop window: the emulated screen scaled sharply, the
// speaker as a square wave, typed keys into the key buffer. Alt+Enter and F11
// switch fullscreen, Ctrl+M the sound (the status line says which for a few
// seconds) and F1 shows the help's pages, while which the game's time stands
// still; these never reach the game. The title bar holds the day and the
// status line: what the game waits for, the help, the sound. The status
// line also shows below the picture, in a window as in fullscreen (where no
// title bar shows, or none is read), for a few seconds after each change.
// Closing the window ends the run at once with status 0.
class WindowFrontend : public Frontend {
public:
    // The window, or nullptr with the reason in `why` when none can be opened.
    static std::unique_ptr<WindowFrontend> open(const WindowSettings& settings, std::string& why);
    ~WindowFrontend() override;
    WindowFrontend(const WindowFrontend&) = delete;
    WindowFrontend& operator=(const WindowFrontend&) = delete;

    void show(Machine& pc, Wait wait) override;
    void pass(Machine& pc, Micros until) override;
    void awaitKey(Machine& pc) override;
    void tone(const Tone& tone) override;

    // The window's pixels as 0xRRGGBB, read back after drawing the machine's screen.
    std::vector<uint32_t> capture(const Machine& pc, int& width, int& height);
    bool fullscreen() const;
    std::string title() const;  // what the title bar says now
    void setTitle(std::string title);  // the part before the status line: a new day
    // The game shown, read only, for what the status line says of it beyond its wait.
    void watch(const Game* g) { hints_.watch(g); }
    // A file that failed, on the status line at once; it outranks the rest.
    void tellFault(std::string text);
    // What the status line below the picture shows: the title bar's words after the name.
    const std::string& lineBelowThePicture() const { return overlay_.text(); }
    // The window's own keys, on the help's first page after F1 and Escape.
    static std::span<const status::HelpKey> helpKeys();
    // The results ended with Enter, and another day may be sailed.
    bool anotherDayAsked() const { return anotherDayAsked_; }
    audio::ToneOutput& sound() { return *sound_; }

private:
    explicit WindowFrontend(const WindowSettings& settings);
    bool create(std::string& why);

    // One event of the window, as each wait takes it, once the window's own
    // keys (fullscreen, sound) have acted and a window uncovered or resized
    // is marked for redrawing.
    struct Happening {
        enum What { nothing, key, help, quit } what = nothing;
        std::vector<KeyCode> keys;       // key: what it puts in the buffer, in order
        std::optional<KeyCode> pressed;  // a key pressed, not held: Space and the keys that type nothing
        bool enter = false;              // key: Enter, without Alt
    };
    Happening happening(const SDL_Event& e);
    // The one event pump: waits up to `timeoutMs` (-1: until one comes) for
    // the window's events, then gives `on` each one that came, in order,
    // until it returns false; the rest stay for the next wait. False when
    // none came in time.
    bool pump(int timeoutMs, const std::function<bool(const Happening&)>& on);
    // What a wait in the game does with a happening: the keys go into the
    // buffer stamped `stamp`, F1 shows the help, and closing the window ends the run.
    struct Taken {
        bool key = false;       // a key went into the buffer
        Micros helpShown = 0;   // the real microseconds the help showed, which the game's time leaves out
    };
    Taken take(const Happening& h, Machine& pc, Micros stamp);
    // Shows the machine's screen, or the help page when one is given, where
    // it differs from the one shown; all of it when `whole`. The status line
    // below the screen, and a notice gone when its time is up.
    void refresh(const Machine& pc, bool whole, const picture::Picture* helpPage = nullptr);
    // Sends `region` of the w x h `pixels` (0xRRGGBB) to the window's `at`.
    void send(SDL_Surface* surface, picture::Rect at, const uint32_t* pixels, int pitch);
    // The status line over the band below the screen, or the canvas's own
    // pixels again where it showed before.
    void sendOverlay(SDL_Surface* surface, picture::Rect drawn);
    void toggleMute();
    // The status line's hint for the wait the game is in, and the title bar.
    void noteWait(const Machine& pc, Wait wait);
    void showStatus();
    // The help page over the picture until F1 or Escape: the real
    // microseconds it showed, or -1 when the window was closed meanwhile.
    Micros showHelp(const Machine& pc);
    void toggleFullscreen();
    void enterFullscreen();
    void leaveFullscreen();
    bool blinkPhase() const;
    int untilBlinkMs(const Machine& pc) const;  // -1: nothing blinks
    // Until the cursor blinks, a notice ends or the status line fades; -1: never.
    int untilChangeMs(const Machine* pc) const;
    [[noreturn]] void quit();
    // The window's one real clock: microseconds since it was made.
    Micros realNow() const;
    double realMs() const;
    double blinkingMs() const;  // real milliseconds since the cursor began to blink
    Micros virtualSince(Micros realStart) const;  // virtual microseconds since then, on the real clock

    WindowSettings settings_;
    std::unique_ptr<audio::ToneOutput> sound_;
    SDL_Window* window_ = nullptr;
    bool videoStarted_ = false;
    bool closed_ = false;
    bool needsRedraw_ = false;  // the window was uncovered or resized
    // Fullscreen as SDL makes it, where a window manager runs; else the
    // window moved and sized over the screen here, where SDL would only
    // think it so.
    enum class Fullscreen { no, bySdl, byHand } fullscreen_ = Fullscreen::no;
    SDL_Rect windowed_{};  // where the window was before
    std::chrono::steady_clock::time_point opened_;
    Micros blinksFrom_ = 0;  // on the real clock: the cursor blinks from then
    // The window's picture, scaled on the processor: a blinking cursor or a
    // typed character redraws and sends only its own few pixels.
    picture::Canvas canvas_;
    status::StatusLine status_;
    status::GameHints hints_;
    Wait wait_ = Wait::pause;  // the wait the game is in
    std::string shownTitle_;
    StatusOverlay overlay_;
    double overlayShown_ = 0;  // how strongly the band shows the status line now
    std::string overlayTextShown_;
    bool anotherDayAsked_ = false;
};

}  // namespace window
