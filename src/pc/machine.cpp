/*
 * Runs the game's screens, keys and tones against a virtual clock that moves only in passUntil and
 * nextKey. Pauses, key waits, line entries and the end of a run go through startWait first, which
 * hands the current screen to the transcript and the frontend before time moves. Keys leave the
 * keyboard buffer once their stamp is due; when it is empty, the frontend is asked for one, and
 * without a frontend RunEnded is thrown. The number readers repeat readLine until the entry
 * parses.
 */
#include "pc/machine.h"

#include "pc/chart_overlay.h"
#include "pc/number_entry.h"
#include "pc/transcript.h"

namespace {

constexpr size_t MAX_ENTRY = 255;  // characters of one line entry

}  // namespace

// The transcript must be attached before this call to count. Without a frontend the screens are
// drawn even when there is no transcript.
void Machine::drawOnlyWhatIsSeen() {
    const bool seen = !frontend || frontend->showsScreens() || transcript;
    graphics.setDrawn(seen);
    text.setDrawn(seen);
}

const Graphics::Image& Machine::shownGraphics() const {
    return overlay ? overlay->over(graphics.pixels()) : graphics.pixels();
}

void Machine::selectText() { graphicsShown_ = false; }

void Machine::selectGraphics() {
    if (!graphicsShown_) graphics.clear();
    graphicsShown_ = true;
}

void Machine::selectGraphics(const Graphics::Snapshot& picture) {
    graphics.copyIn(picture);
    graphicsShown_ = true;
}

void Machine::startWait(Wait wait) {
    if (transcript) {
        if (graphicsShown_)
            transcript->graphicsScreen(clock.now(), wait, graphics, shownGraphics());
        else
            transcript->textScreen(clock.now(), wait, text);
    }
    if (frontend) frontend->show(*this, wait);
}

void Machine::passUntil(Micros until) {
    // A time already reached is skipped, so waiting for a speaker that has fallen silent takes no
    // time and the clock is never asked to go back.
    if (until <= clock.now()) return;
    if (frontend) frontend->pass(*this, until);
    clock.advanceTo(until);
}

void Machine::pause(Passes passes) {
    startWait(Wait::pause);
    passUntil(clock.now() + static_cast<Micros>(passes) * MICROS_PER_PASS);
}

void Machine::wait(Micros duration) { passUntil(clock.now() + duration); }

std::optional<KeyCode> Machine::pollKey() {
    polled_ = true;
    const int64_t read = reads_++;
    const auto k = keyboard.take(clock.now());
    if (k && onTake) onTake(*k, read);
    return k;
}

KeyCode Machine::nextKey() {
    // Counted once per wait, outside the loop: if a run starts with two polls, the waitKey after
    // them reports its key as read 2.
    const int64_t read = reads_++;
    for (;;) {
        if (const auto k = keyboard.take(clock.now())) {
            if (onTake) onTake(*k, read);
            return *k;
        }
        // A key stamped ahead of the clock is not yet visible to take, so time passes up to its
        // stamp and the loop tries again.
        if (const auto due = keyboard.nextStamp()) {
            passUntil(*due);
            continue;
        }
        if (!frontend) throw RunEnded{3, "no key came while waiting for " + prompt_};
        frontend->awaitKey(*this);
        const auto due = keyboard.nextStamp();
        if (!due) throw RunEnded{1, "the frontend handed no key while waiting for " + prompt_};
        // The frontend has already waited for the key in real time.
        clock.advanceTo(*due);
    }
}

KeyCode Machine::waitKey() {
    prompt_ = "a key";
    startWait(Wait::key);
    return nextKey();
}

std::string Machine::readLine(std::string_view prompt) {
    text.print(prompt);
    text.showCursor(true);
    prompt_ = prompt.empty() ? std::string("an entry") : "the prompt \"" + std::string(prompt) + "\"";
    startWait(Wait::line);
    std::string entry;
    for (;;) {
        const KeyCode k = nextKey();
        if (k == keys::Enter) {
            text.newLine();
            return entry;
        }
        if (k == keys::Backspace) {
            // An empty entry ignores Backspace, which would otherwise erase the prompt's last
            // character.
            if (!entry.empty()) {
                entry.pop_back();
                text.backspace();
            }
        } else if (keys::isPrintable(k) && entry.size() < MAX_ENTRY) {
            entry.push_back(static_cast<char>(k));
            text.print(std::string_view(&entry.back(), 1));
        }
    }
}

float Machine::readNumber(std::string_view prompt) {
    for (;;) {
        if (const auto v = parseNumber(readLine(prompt))) return *v;
        text.printLine("?Redo from start");
    }
}

int16_t Machine::readWholeNumber(std::string_view prompt) {
    for (;;) {
        if (const auto v = parseWholeNumber(readLine(prompt))) return *v;
        text.printLine("?Redo from start");
    }
}

void Machine::playTone(Hertz hz, Ticks ticks) {
    // The reference points into the speaker's vector, so it holds only until the next play.
    const Tone& t = speaker.play(hz, ticks, clock.now());
    if (transcript) transcript->tone(clock.now(), t);
    if (frontend) frontend->tone(t);
}

void Machine::waitForSpeaker() { passUntil(speaker.busyUntil()); }

void Machine::finish(int status) {
    prompt_ = "nothing";
    startWait(Wait::end);
    // A status other than 0 is kept even when the keys were cut.
    if (transcript) transcript->end(clock.now(), keysCut && status == 0 ? 3 : status);
}
