#include "frontends/web/web_frontend.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "frontends/status/help_page.h"
#include "frontends/status/wait_hint.h"
#include "frontends/web/key_row.h"
#include "pc/machine.h"

namespace web {

namespace {

// The page's side, in page.js.
// The canvas sized to the page's pixels: its width times 65536 plus its height.
EM_JS(int, pageFitCanvas, (), { return kelvanoPage.fitCanvas(); });
EM_JS(void, pageDraw, (const uint32_t* rgba, int x, int y, int w, int h), {
    kelvanoPage.draw(HEAPU8.subarray(rgba, rgba + w * h * 4), x, y, w, h);
});
EM_JS(double, pageAudioNow, (), { return kelvanoPage.audioNow(); });
EM_JS(void, pageTone, (float hz, double start, double end, bool joined), {
    kelvanoPage.tone(hz, start, end, joined);
});
EM_JS(void, pageToggleFullscreen, (), { kelvanoPage.toggleFullscreen(); });
EM_JS(void, pageToggleMute, (), { kelvanoPage.toggleMute(); });
EM_JS(void, pageWake, (), { kelvanoPage.wake(); });
EM_JS(void, pageStatus, (const char* text), { kelvanoPage.status(UTF8ToString(text)); });
EM_JS(void, pageKeyRow, (const char* fits), { kelvanoPage.keyRow(UTF8ToString(fits)); });
EM_JS(void, pageSay, (const char* text), { kelvanoPage.say(UTF8ToString(text)); });
EM_JS(int, pageTouched, (), { return kelvanoPage.touched() ? 1 : 0; });
// Sleeps until the page has an event for the game or `ms` have passed (-1: no limit).
EM_ASYNC_JS(void, pageSleep, (int ms), { await kelvanoPage.sleep(ms); });

constexpr double MAX_LATE_MS = 250;

// The page's own keys, on the help page after F1 and Escape.
constexpr status::HelpKey PAGE_KEYS[] = {{"F11", "fullscreen or the page"}, {"Ctrl+M", "sound off or on"}};
// On a touch screen, the page's buttons.
constexpr status::HelpKey PAGE_BUTTONS[] = {{"Fullscreen", "fullscreen or the page"}, {"Sound", "sound off or on"}};

// After a game the keys are the browser's, but for Enter and F1.
constexpr std::string_view RESULTS_HINT = "Enter: another day \xC2\xB7 F1: help \xC2\xB7 Page Down: the debrief";
constexpr std::string_view RESULTS_HINT_TAPPED = "Enter: another day \xC2\xB7 Help: help \xC2\xB7 below: the debrief";

// A text screen's rows with something on them, without their trailing blanks.
std::string wordsOf(const TextScreen& text) {
    std::string words;
    for (int row = 1; row <= TextScreen::ROWS; ++row) {
        const std::string line = text.rowText(row);
        const size_t end = line.find_last_not_of(' ');
        if (end == std::string::npos) continue;
        if (!words.empty()) words.push_back('\n');
        words.append(line, 0, end + 1);
    }
    return words;
}

}  // namespace

WebFrontend::WebFrontend(double speed)
    : stretch_(1.0 / speed),
      toneTimes_(stretch_),
      epoch_(emscripten_get_now()) {
    composeHelp();
}

void WebFrontend::composeHelp() {
    helpPages_.clear();
    const auto names = touch_ ? status::KeyNames::touch : status::KeyNames::keyboard;
    for (int page = 0; page < status::HELP_PAGES; ++page) {
        helpPages_.push_back(std::make_unique<picture::Picture>());
        picture::composeHelpScreen(status::helpScreen(page, touch_ ? std::span<const status::HelpKey>(PAGE_BUTTONS) : std::span<const status::HelpKey>(PAGE_KEYS), names),
                                   *helpPages_.back());
    }
}

bool WebFrontend::noticeTouch() {
    if (touch_ || !pageTouched()) return false;
    touch_ = true;
    composeHelp();
    if (helpShown_) status_.set(status::StatusLine::Level::Help, std::string(status::HELP_SHOWN_TAPPED));
    return true;
}

bool WebFrontend::blinkPhase() const { return picture::cursorLitAfter(emscripten_get_now() - epoch_); }

int WebFrontend::untilBlinkMs(const Machine& pc) const {
    if (helpShown_ || !picture::cursorVisible(pc)) return -1;
    return picture::untilCursorBlinksMs(emscripten_get_now() - epoch_);
}

void WebFrontend::refresh(const Machine& pc) {
    shown_ = &pc;
    const int size = pageFitCanvas();
    const int w = size / 65536, h = size % 65536;
    if (w <= 0 || h <= 0) return;
    const picture::Rect r = helpShown_ ? canvas_.update(*helpPages_[static_cast<size_t>(helpPage_)], w, h, {}) : canvas_.update(pc, blinkPhase(), w, h, {});
    if (r.w <= 0 || r.h <= 0) return;
    // The page's image bytes are red, green, blue, opaque alpha: 0xAABBGGRR read as a little-endian word.
    rgba_.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
    const auto& pixels = canvas_.pixels();
    for (int y = 0; y < r.h; ++y) {
        const uint32_t* from = pixels.data() + static_cast<size_t>(r.y + y) * static_cast<size_t>(w) + r.x;
        uint32_t* to = rgba_.data() + static_cast<size_t>(y) * static_cast<size_t>(r.w);
        for (int x = 0; x < r.w; ++x) {
            const uint32_t p = from[x];
            to[x] = 0xFF000000u | ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
        }
    }
    pageDraw(rgba_.data(), r.x, r.y, r.w, r.h);
}

void WebFrontend::endIfRecordingOpened() {
    if (recording_) throw RunEnded{0, "a recording was opened"};
}

void WebFrontend::showStatus() {
    if (status_.shown() == statusShown_) return;
    statusShown_ = status_.shown();
    pageStatus(statusShown_.c_str());
}

void WebFrontend::hint(const Machine& pc) {
    noticeTouch();
    hints_.note(status_, pc, {.tapped = touch_, .atTheEnd = touch_ ? RESULTS_HINT_TAPPED : RESULTS_HINT});
    showStatus();
    showKeyRow(pc);
}

void WebFrontend::showKeyRow(const Machine& pc) {
    std::string fits = fittingKeys({.wait = wait_,
                                    .prompt = pc.awaitedInput(),
                                    .helm = pc.pollsKeys(),
                                    .replay = pc.keyboard.locked(),
                                    .helpShown = helpShown_});
    if (fits == keyRowShown_) return;
    keyRowShown_ = std::move(fits);
    pageKeyRow(keyRowShown_.c_str());
}

// Each new text screen once: an entry's echo or the same screen shown again says nothing new.
void WebFrontend::sayText(const Machine& pc) {
    if (pc.graphicsShown()) return;
    std::string words = wordsOf(pc.text);
    if (words == textSaid_) return;
    textSaid_ = std::move(words);
    pageSay(textSaid_.c_str());
}

void WebFrontend::fault(std::string text) {
    status_.set(status::StatusLine::Level::Fault, std::move(text));
    showStatus();
}

void WebFrontend::toggleHelp(double realMs) {
    noticeTouch();
    helpShown_ = !helpShown_;
    helpPage_ = 0;
    if (helpShown_) {
        helpSince_ = realMs;
        status_.set(status::StatusLine::Level::Help, std::string(touch_ ? status::HELP_SHOWN_TAPPED : status::HELP_SHOWN));
    } else {
        // The time the help showed is not the game's: its clock goes on from where it stood.
        anchorReal_ += std::max(0.0, realMs - helpSince_);
        status_.clear(status::StatusLine::Level::Help);
    }
    showStatus();
    if (shown_) {
        showKeyRow(*shown_);
        refresh(*shown_);
    }
    pageWake();
}

void WebFrontend::setSpeed(double speed, bool paused) {
    const double now = emscripten_get_now();
    // The game's time goes on from where it stands, at the new pace: a pause's
    // real time is not the game's.
    if (anchored_) {
        const double at = paused_ ? pausedSince_ : now;
        anchor(virtualAt(at), paused_ && !paused ? now : at);
    }
    if (paused && !paused_) pausedSince_ = now;
    paused_ = paused;
    stretch_ = 1.0 / speed;
    toneTimes_.setStretch(stretch_);
    pageWake();
}

void WebFrontend::anchor(Micros virtualNow, double realNow) {
    anchored_ = true;
    anchorVirtual_ = virtualNow;
    anchorReal_ = realNow;
}

double WebFrontend::realAt(Micros virtualTime) const {
    return anchorReal_ + static_cast<double>(virtualTime - anchorVirtual_) / 1000 * stretch_;
}

Micros WebFrontend::virtualAt(double realMs) const {
    if (stretch_ <= 0) return anchorVirtual_;
    return anchorVirtual_ + static_cast<Micros>(std::max(0.0, realMs - anchorReal_) * 1000 / stretch_);
}

bool WebFrontend::pressTyped(Machine& pc, Micros first, Micros last) {
    const bool any = !typed_.empty();
    for (const Typed& t : typed_) pc.keyboard.press(t.key, std::clamp(virtualAt(t.realMs), first, std::max(first, last)));
    typed_.clear();
    return any;
}

void WebFrontend::show(Machine& pc, Wait wait) {
    epoch_ = emscripten_get_now();  // a screen starts with the cursor lit
    wait_ = wait;
    hints_.begin(pc, wait);
    hint(pc);
    sayText(pc);
    refresh(pc);
}

void WebFrontend::pass(Machine& pc, Micros until) {
    const Micros start = pc.clock.now();
    refresh(pc);
    // A replay's keys are all in hand: the time its player took over a
    // question is not spent again, only the race's own pauses are.
    if (pc.keyboard.locked() && (wait_ == Wait::key || wait_ == Wait::line)) return;
    // Running late by more than a moment (a busy machine, a hidden tab), the
    // game starts its real time again from here rather than hurry to catch up.
    const double now = emscripten_get_now();
    if (!anchored_ || realAt(start) > now || realAt(start) < now - MAX_LATE_MS) anchor(start, now);
    for (;;) {
        endIfRecordingOpened();
        // Inside the pause: after its start, before its end.
        if (pressTyped(pc, start + 1, until - 1)) hint(pc);
        refresh(pc);
        if (helpShown_ || paused_) {
            pageSleep(-1);
            continue;
        }
        const double left = realAt(until) - emscripten_get_now();
        if (left <= 0) return;
        double sleep = left;
        if (const int blink = untilBlinkMs(pc); blink >= 0) sleep = std::min(sleep, static_cast<double>(blink));
        // Woken early by the page's events: a key, the help, a change of pace.
        pageSleep(static_cast<int>(std::ceil(sleep)));
    }
}

void WebFrontend::awaitKey(Machine& pc) {
    const Micros start = pc.clock.now();
    refresh(pc);
    anchor(start, emscripten_get_now());
    for (;;) {
        endIfRecordingOpened();
        if (pressTyped(pc, start, INT64_MAX)) return;
        if (noticeTouch()) hint(pc);
        refresh(pc);
        pageSleep(untilBlinkMs(pc));
    }
}

void WebFrontend::tone(const Tone& tone) {
    const double now = pageAudioNow();
    if (now < 0) return;  // no sound before the player's first key: browsers allow none
    const Sounding s = toneTimes_.place(tone, now);
    pageTone(s.hz, s.start, s.end, s.joined);
}

bool WebFrontend::keyDown(std::string_view key, Modifiers held, double realMs) {
    const PageKey k = pageKey(key, held, true);
    switch (k.kind) {
    case PageKey::Kind::browser: return false;
    case PageKey::Kind::fullscreen: pageToggleFullscreen(); return true;
    case PageKey::Kind::mute: pageToggleMute(); return true;
    case PageKey::Kind::help: toggleHelp(realMs); return true;
    case PageKey::Kind::game:
        if (over_ && !helpShown_) {
            if (k.key != keys::Enter) return false;
            anotherDay_ = true;
            pageWake();
            return true;
        }
        break;
    }
    // While the help shows, the keys are for it alone: Escape closes it,
    // Space and the page keys turn its pages.
    if (helpShown_) {
        if (k.key == keys::Escape) {
            toggleHelp(realMs);
        } else if (const auto page = status::turnHelpPage(helpPage_, k.key)) {
            helpPage_ = *page;
            if (shown_) refresh(*shown_);
        }
        return true;
    }
    typed_.push_back({k.key, realMs});
    pageWake();
    return true;
}

void WebFrontend::typed(std::string_view text, double realMs) {
    if (helpShown_) return;
    for (const char c : text)
        if (keys::isPrintable(static_cast<unsigned char>(c))) typed_.push_back({static_cast<unsigned char>(c), realMs});
    pageWake();
}

void WebFrontend::resized() {
    if (shown_) refresh(*shown_);
}

void WebFrontend::openRecording(std::string text) {
    recording_ = std::move(text);
    pageWake();
}

std::optional<std::string> WebFrontend::takeRecording() { return std::exchange(recording_, std::nullopt); }

std::optional<std::string> WebFrontend::awaitNext(const Machine& pc) {
    over_ = true;
    anotherDay_ = false;
    for (;;) {
        typed_.clear();  // what a touch screen types after the game goes nowhere
        if (auto r = takeRecording()) {
            over_ = false;
            return r;
        }
        if (anotherDay_) {
            over_ = false;
            return std::nullopt;
        }
        if (noticeTouch()) hint(pc);
        refresh(pc);
        pageSleep(untilBlinkMs(pc));
    }
}

}  // namespace web
