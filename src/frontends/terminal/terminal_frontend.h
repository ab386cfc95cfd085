#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/graphics.h"
#include "frontends/status/game_hints.h"
#include "frontends/status/help_page.h"
#include "frontends/status/status_line.h"
#include "frontends/terminal/colours.h"
#include "frontends/terminal/key_decoder.h"
#include "frontends/terminal/picture.h"
#include "frontends/terminal/screen_image.h"
#include "frontends/terminal/terminal_session.h"
#include "pc/text_screen.h"

namespace audio {
class ToneOutput;
}

namespace terminal {

// Play in a terminal: the text screen as coloured text, the chart as an
// image (kitty's or sixels) or in character cells, keys in raw mode, virtual
// time passing as real time.
class TerminalFrontend : public Frontend {
public:
    // `sound` may be null: silent. `realSecondsPerVirtualSecond` slows the
    // game down above 1 and speeds it up below.
    // The chart is drawn as an image where the terminal draws `images`,
    // else in braille where `braille`, else in half-blocks.
    TerminalFrontend(TerminalSession& session, audio::ToneOutput* sound, ColourMode colours, ImageProtocol images,
                     double realSecondsPerVirtualSecond = 1.0, bool braille = true);

    void show(Machine& pc, Wait wait) override;
    void pass(Machine& pc, Micros until) override;
    void awaitKey(Machine& pc) override;
    void tone(const Tone& tone) override;

    void typeAhead(const std::string& bytes);  // input that came before the game began
    // The results stay until Escape or Q (the program's game; a test's ends
    // with them): other keys change nothing, and with `anotherDay` Enter sails another day.
    void holdResults(bool anotherDay) {
        holdsResults_ = true;
        anotherDay_ = anotherDay;
    }
    // The results ended with Enter, and another day may be sailed.
    bool anotherDayAsked() const { return anotherDayAsked_; }
    // The line below the picture, shown at the next screen; a fault set on it outranks the rest.
    status::StatusLine& statusLine() { return status_; }
    // The game shown, read only, for what the status line says of it beyond its wait.
    void watch(const Game* g) { hints_.watch(g); }
    // The results screen as it stood at the end of the game, for the normal
    // screen; empty when the game did not reach its end.
    std::string finalScreen() const;

    // Where the chart in cells keeps every row (only so does it show whole),
    // the status line shows over its bottom row for this long after each
    // change, then gives the row back.
    static constexpr std::chrono::milliseconds STATUS_OVER_CHART{3000};
    // The clock that times it: the real one, or a test's.
    void setClock(std::function<std::chrono::steady_clock::time_point()> now) { now_ = std::move(now); }

private:
    using RealClock = std::chrono::steady_clock;

    void present(Machine& pc);
    // The chart as sixels over the screen, when the cells are large enough for it.
    bool presentSixels(Machine& pc);
    // The chart as kitty's image, over the cells it takes at the monitor's proportions.
    void presentKitty(Machine& pc);
    // The cells under an image: its water, and the status line below.
    std::string imageMargin(const std::array<uint32_t, 4>& colours, bool known);
    // What drops the images shown, when there are any, and forgets them.
    std::string dropImages();
    bool roomEnough() const;
    // While the terminal is too small or the help shows, the game's time
    // stands still and its keys are dropped.
    bool held() const;
    void waitWhileHeld(Machine& pc);
    RealClock::duration realFor(Micros virtualMicros) const;
    // Decodes what came in; keys go to the buffer stamped `stamp`.
    void receive(Machine& pc, const TerminalSession::Events& events, Micros stamp);
    int escapeWaitMs() const;
    // The status line over the chart's bottom row, while its time lasts:
    // whether it shows now, as `text` changed or not.
    bool statusOverChart(const std::string& text);
    // The milliseconds until the status line over the chart goes; -1: none shows.
    int untilStatusGoesMs() const;
    // A wait's timeout, shortened to wake when the status line over the chart goes.
    int waking(int timeoutMs) const;
    // What comes in within `timeoutMs` (-1: until something does); the status
    // line over the chart goes once its time is up.
    TerminalSession::Events waitForEvents(Machine& pc, int timeoutMs);
    // The status line's hint for the wait and the keyboard as they stand.
    void noteHints(const Machine& pc);
    // The results held until Escape, Q or, where another day may be sailed, Enter.
    void awaitTheEnd(Machine& pc);
    Micros virtualSince(RealClock::time_point start) const;

    TerminalSession& session_;
    audio::ToneOutput* sound_;
    ColourMode colours_;
    ImageProtocol images_;
    bool braille_;
    double stretch_;
    TerminalSession::Size size_;
    KeyDecoder decoder_;
    std::string typeahead_;
    RealClock::time_point lastByte_{};
    std::optional<Picture> shown_;               // what the terminal shows, when it is known cell by cell
    std::optional<ScreenImage> image_;  // the sixel picture last drawn,
    bool kittyShown_ = false;           // or kitty's image shown,
    std::array<uint32_t, 4> imageColours_{};  // in these colours
    Graphics::Image imageChart_{};            // and of this chart
    bool tooSmallShown_ = false;
    Wait wait_ = Wait::pause;  // what the game waits for
    status::StatusLine status_;
    status::GameHints hints_;
    std::string shownStatus_;  // the status line as last drawn
    std::function<RealClock::time_point()> now_ = RealClock::now;
    std::string overChart_;               // the status line last shown over the chart
    RealClock::time_point overChartFrom_{};  // since when
    bool overChartShown_ = false;
    bool holdsResults_ = false, anotherDay_ = false, anotherDayAsked_ = false;
    bool atTheEnd_ = false;          // the results are held: the keys typed are the frontend's
    std::vector<KeyCode> endKeys_;   // typed there, to be looked at
    bool helpShown_ = false;   // F1 shows the help over the game, until F1 or Escape
    int helpPage_ = 0;         // the page shown, from 0; Space and PgDn turn them
    std::vector<status::HelpScreen> helpScreens_;
    std::optional<TextScreen> finalText_;
};

}  // namespace terminal
