#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/picture/canvas.h"
#include "frontends/status/game_hints.h"
#include "frontends/status/status_line.h"
#include "frontends/web/dom_keys.h"
#include "frontends/web/tone_times.h"
#include "pc/frontend.h"

namespace web {

// The game in a web page: the window's picture on a canvas, the speaker
// through Web Audio, the page's key events into the key buffer. Waits
// sleep in the browser's event loop (ASYNCIFY), never spinning. The page's
// own keys (F11 fullscreen, Ctrl+M the sound, F1 the help page) never reach
// the game. Below the picture the status line says what the game waits for,
// a touch screen's row of keys lights the keys that fit it, and a text
// screen's words go to the page for screen readers.
class WebFrontend : public Frontend {
public:
    // `speed`: virtual seconds a real second, as --speed gives them.
    explicit WebFrontend(double speed);

    void show(Machine& pc, Wait wait) override;
    void pass(Machine& pc, Micros until) override;
    void awaitKey(Machine& pc) override;
    void tone(const Tone& tone) override;

    // The page's events, handed over while the game sleeps. `realMs` is the
    // event's time on the page's clock. Returns whether the page takes the
    // key, so that the browser does nothing more with it: once a game is
    // over, the game's keys are the browser's again, to scroll to the debrief;
    // Enter alone sails another day.
    bool keyDown(std::string_view key, Modifiers held, double realMs);
    void typed(std::string_view text, double realMs);  // the hidden entry of a touch screen
    void resized();
    // A recording opened on the page ends the game being played; it plays next.
    void openRecording(std::string text);
    // The game shown, read only, for what the status line says of it beyond its wait.
    void watch(const Game* g) { hints_.watch(g); }
    // A fault of the page's surroundings, on the status line until the next one.
    void fault(std::string text);
    // The game's pace from now on; paused, its time stands still.
    void setSpeed(double speed, bool paused = false);

    // After a game: the screen held, blinking, until a recording is opened
    // (its text) or Enter asks for another day (nothing).
    std::optional<std::string> awaitNext(const Machine& pc);
    std::optional<std::string> takeRecording();

private:
    struct Typed {
        KeyCode key;
        double realMs;
    };
    // Keys typed since the last look into the buffer, stamped at the virtual
    // time of their real time, within [first, last].
    bool pressTyped(Machine& pc, Micros first, Micros last);
    // Virtual time runs in real time from the anchor on, so that the time the
    // game takes between its pauses is taken from the pauses, not added.
    void anchor(Micros virtualNow, double realNow);
    double realAt(Micros virtualTime) const;
    Micros virtualAt(double realMs) const;
    void refresh(const Machine& pc);
    void showStatus();
    // Once the page is played by touch, the hints and the help name the keys
    // it taps; true when that began now.
    bool noticeTouch();
    void composeHelp();
    void hint(const Machine& pc);
    void showKeyRow(const Machine& pc);
    void sayText(const Machine& pc);
    // F1 shows the help page over the game and F1 or Escape takes it away;
    // meanwhile the game's time stands still.
    void toggleHelp(double realMs);
    void endIfRecordingOpened();
    int untilBlinkMs(const Machine& pc) const;  // -1: nothing blinks
    bool blinkPhase() const;

    double stretch_;  // real seconds per virtual second
    picture::Canvas canvas_;
    std::vector<uint32_t> rgba_;  // the canvas region being sent, as the page's image bytes
    ToneTimes toneTimes_;
    std::deque<Typed> typed_;
    std::optional<std::string> recording_;
    const Machine* shown_ = nullptr;  // the machine whose screen the canvas shows
    status::StatusLine status_;
    status::GameHints hints_;
    bool touch_ = false;
    std::string statusShown_;
    std::string keyRowShown_, textSaid_;
    Wait wait_ = Wait::pause;
    bool helpShown_ = false;
    bool paused_ = false;
    double pausedSince_ = 0;  // real milliseconds
    bool over_ = false;  // the game ended; the page waits for a recording or Enter
    bool anotherDay_ = false;
    double helpSince_ = 0;  // real milliseconds
    std::vector<std::unique_ptr<picture::Picture>> helpPages_;  // composed once
    int helpPage_ = 0;  // the page shown, from 0; Space and PgDn turn them
    double epoch_ = 0;                // real milliseconds the cursor blinks from
    bool anchored_ = false;
    Micros anchorVirtual_ = 0;
    double anchorReal_ = 0;  // milliseconds
};

}  // namespace web
