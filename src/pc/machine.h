#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/frontend.h"
#include "pc/graphics.h"
#include "pc/keyboard.h"
#include "pc/random.h"
#include "pc/speaker.h"
#include "pc/text_screen.h"

class ChartOverlay;
class TextSink;
class Transcript;

// Thrown through the game to end a run early: the player quit, the script was
// used up, the step limit was reached. runGame catches it and returns status.
struct RunEnded {
    int status;
    std::string message;
};

// The emulated PC. Every screen, key, tone and pause of the game goes through
// it; waiting happens only inside its operations.
class Machine {
public:
    TextScreen text;
    Graphics graphics;
    Keyboard keyboard;
    Speaker speaker;
    Clock clock;
    Random random;

    Frontend* frontend = nullptr;      // none: nothing is shown, time jumps, no key ever comes
    Transcript* transcript = nullptr;  // none: no transcript is written
    TextSink* trace = nullptr;         // none: no trace of the game state is written
    uint32_t daySeed = 0;              // the seed the game starts with: the time of day, or chosen
    int32_t stepLimit = 0;             // race steps before the run ends with status 4; 0: no limit
    std::string endMessage;            // why a run ended early, for the player
    // The keys come from a recording cut short: a game that ends with status
    // 0 still ends the run with 3, and the transcript's end says so.
    bool keysCut = false;
    // Where the chart shows the player's own yacht, kept as the program draws
    // its marker: a frontend that draws the chart too coarsely for the marker
    // to be made out may make that place stand out. None before the race.
    struct Pixel {
        int x = 0, y = 0;
        bool operator==(const Pixel&) const = default;
    };
    std::optional<Pixel> playerMarker;
    // Drawn over the graphics screen where it is shown, never into it; none: nothing.
    const ChartOverlay* overlay = nullptr;

    // Screens.
    // Once, as a run starts: when nothing sees the screens (the frontend
    // shows none and there is no transcript), the screens are left undrawn
    // for the run. The game's state reads nothing drawn but the text cursor,
    // which moves as ever.
    void drawOnlyWhatIsSeen();
    void selectText();      // shows the text screen
    void selectGraphics();  // shows the graphics screen, cleared when coming from the text screen
    // Shows the graphics screen holding this picture. Every pixel is replaced,
    // so the clearing a switch from the text screen does is left out.
    void selectGraphics(const Graphics::Snapshot& picture);
    bool graphicsShown() const { return graphicsShown_; }
    // The graphics screen as it is shown: its pixels with the overlay, if any, over them.
    const Graphics::Image& shownGraphics() const;

    // Time passes only here.
    void pause(Passes passes);
    void wait(Micros duration);

    // Keys.
    std::optional<KeyCode> pollKey();  // a key due now, without waiting or echo
    // The program has read a key without waiting (the race does, at the
    // player's turns): from then on a key typed meanwhile waits for the next look.
    bool pollsKeys() const { return polled_; }
    KeyCode waitKey();                 // the next key, consumed, not echoed
    // The prompt printed, then an entry echoed up to Enter (at most 255
    // characters, Backspace edits); the cursor ends on the next line.
    std::string readLine(std::string_view prompt);
    // A number entry: a malformed one prints "?Redo from start" and asks again.
    float readNumber(std::string_view prompt);
    int16_t readWholeNumber(std::string_view prompt);

    // Sound.
    void playTone(Hertz hz, Ticks ticks);  // queued, without waiting
    void waitForSpeaker();                 // until the queue has sounded

    // The last screen of a run, written once.
    void finish(int status);

    // What the program is waiting for: the prompt of the entry being read, or "a key".
    const std::string& awaitedInput() const { return prompt_; }

    // Sees every key the program takes, with the number of reads before it
    // (each wait for a key and each look without waiting, counted from the
    // start): what a replay consumed, and where.
    std::function<void(KeyCode key, int64_t read)> onTake;

private:
    void startWait(Wait wait);
    void passUntil(Micros until);
    KeyCode nextKey();  // waits until a key is due, then takes it

    bool graphicsShown_ = false;
    bool polled_ = false;
    int64_t reads_ = 0;
    std::string prompt_;  // of the entry being read, for the message when the script runs out
};
