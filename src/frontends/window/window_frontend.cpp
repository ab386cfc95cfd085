/*
 * Runs the game in an SDL window. The game's waits come in through show, pass and awaitKey, which
 * sleep in pump; happening turns each SDL event into a Happening, and the wait's callback puts its
 * keys into the PC's buffer. Between pumps, refresh sends the changed part of the picture, then
 * the status overlay. Real time is counted in microseconds from opened_, and one settings ratio
 * turns it into virtual time for pauses and key stamps. open hands out an object only once create
 * has succeeded, so the methods rely on the window being there. Closing the window leaves a pause
 * by the RunEnded exception, but ends the results screen by setting closed_.
 */
#include "frontends/window/window_frontend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>

#include "frontends/status/help_page.h"
#include "frontends/status/wait_hint.h"
#include "frontends/window/display_lost.h"
#include "frontends/window/window_module.h"
#include "frontends/window/window_icon.h"
#include "frontends/window/window_manager.h"
#include "pc/machine.h"

namespace window {

namespace {

// Maps the keys that SDL does not report as typed text; happening adds Space itself. Both Enter
// keys become one.
std::optional<KeyCode> specialKey(SDL_Keycode sym) {
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return keys::Enter;
    case SDLK_BACKSPACE: return keys::Backspace;
    case SDLK_TAB: return keys::Tab;
    case SDLK_ESCAPE: return keys::Escape;
    case SDLK_UP: return keys::Up;
    case SDLK_DOWN: return keys::Down;
    case SDLK_LEFT: return keys::Left;
    case SDLK_RIGHT: return keys::Right;
    case SDLK_HOME: return keys::Home;
    case SDLK_END: return keys::End;
    case SDLK_PAGEUP: return keys::PageUp;
    case SDLK_PAGEDOWN: return keys::PageDown;
    case SDLK_INSERT: return keys::Insert;
    case SDLK_DELETE: return keys::Delete;
    default: break;
    }
    // This relies on both key ranges being consecutive: F3 is SDLK_F1 + 2 and becomes keys::F1 +
    // 2.
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return keys::F1 + (sym - SDLK_F1);
    return std::nullopt;
}

// happening asks this before it looks up the key's code, so Alt+Enter never reaches the game as
// Enter. KMOD_ALT matches either Alt key.
bool isFullscreenKey(const SDL_Keysym& k) {
    return k.sym == SDLK_F11 || ((k.sym == SDLK_RETURN || k.sym == SDLK_KP_ENTER) && (k.mod & KMOD_ALT));
}

bool isMuteKey(const SDL_Keysym& k) { return k.sym == SDLK_m && (k.mod & KMOD_CTRL); }

// The window's own keys, on the help page after F1 and Escape.
constexpr status::HelpKey WINDOW_KEYS[] = {{"F11, Alt+Enter", "fullscreen or a window"}, {"Ctrl+M", "sound off or on"}};

// Each wait below wakes at the first of two times, -1 meaning never.
int sooner(int a, int b) { return a < 0 ? b : b < 0 ? a : std::min(a, b); }

}  // namespace

WindowFrontend::WindowFrontend(const WindowSettings& settings)
    : settings_(settings), opened_(std::chrono::steady_clock::now()) {}

// Microseconds since the frontend was constructed. The steady clock does not jump when the
// system's time is set, so pauses keep their length.
Micros WindowFrontend::realNow() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - opened_).count();
}

double WindowFrontend::realMs() const { return static_cast<double>(realNow()) / 1000; }

std::span<const status::HelpKey> WindowFrontend::helpKeys() { return WINDOW_KEYS; }

// When create fails, why holds the reason and the half-built object is destroyed on return; the
// destructor undoes just the steps that were reached.
std::unique_ptr<WindowFrontend> WindowFrontend::open(const WindowSettings& settings, std::string& why) {
    std::unique_ptr<WindowFrontend> w(new WindowFrontend(settings));
    if (!w->create(why)) return nullptr;
    return w;
}

bool WindowFrontend::create(std::string& why) {
    // A test may name SDL's video driver of its own instead.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    // An empty SDL_VIDEODRIVER counts as not set. This comes before SDL starts, so the message can
    // name the variables that are missing.
    if (!displayNamed() && !(asked && *asked)) {
        why = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return false;
    }
    // The picture is scaled on the processor and only changed pixels are
    // sent: the window system's own framebuffer does that best.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = SDL_GetError();
        return false;
    }
    // Set as soon as SDL's video runs, so that each later failure still has the destructor shut it
    // down.
    videoStarted_ = true;
    // SDL falls back on a driver without a screen when there is no display;
    // only a test asks for one of those on purpose.
    const char* driver = SDL_GetCurrentVideoDriver();
    // With SDL_VIDEODRIVER=dummy the dummy driver is accepted; with the variable unset, or naming
    // another driver, ending up on dummy is an error.
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        !(asked && std::strcmp(asked, driver) == 0)) {
        why = std::string("no display (SDL found only its ") + driver + " driver)";
        return false;
    }
    // The result of the call below is not checked: 1024 x 768 is the size assumed when SDL cannot
    // tell the desktop's.
    SDL_Rect desktop{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const picture::Rect size = picture::initialWindow(desktop.w, desktop.h, settings_.squarePixels, settings_.integerScale);
    window_ = SDL_CreateWindow(settings_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The surface is asked for here so that a window that cannot be drawn to fails now, with SDL's
    // reason, rather than at the first refresh.
    if (!window_ || !SDL_GetWindowSurface(window_)) {
        why = SDL_GetError();
        return false;
    }
    shownTitle_ = settings_.title;
    // The handler deals with a lost Xlib connection, so it is set only when SDL draws through X11.
    if (driver && std::strcmp(driver, "x11") == 0) endWhenTheXServerGoes();
    SDL_SetWindowMinimumSize(window_, picture::Picture::SCREEN_WIDTH, picture::Picture::SCREEN_HEIGHT);
    // SDL copies the pixels into the window system's icon; the surface only lends them.
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(WINDOW_ICON), WINDOW_ICON_SIZE,
                                                               WINDOW_ICON_SIZE, 32, WINDOW_ICON_SIZE * 4,
                                                               SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    // The game has no use for the mouse: moving it over the window wakes nothing.
    for (const Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL})
        SDL_EventState(type, SDL_IGNORE);
    // Without this SDL may send no SDL_TEXTINPUT events, and happening takes letters, digits and
    // Space for the game from those alone.
    SDL_StartTextInput();
    blinksFrom_ = realNow();
    sound_ = std::make_unique<audio::ToneOutput>(settings_.mute, settings_.realSecondsPerVirtualSecond);
    return true;
}

// Undone in the reverse order of create: sound, window, then the video subsystem the window
// belongs to. The checks matter after a create that failed halfway.
WindowFrontend::~WindowFrontend() {
    sound_.reset();
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool WindowFrontend::fullscreen() const { return fullscreen_ != Fullscreen::no; }

// Called from happening, in the middle of a pump, so it draws nothing itself: needsRedraw_ makes
// the wait's next refresh send the whole window at its new size.
void WindowFrontend::toggleFullscreen() {
    if (fullscreen()) leaveFullscreen();
    else enterFullscreen();
    needsRedraw_ = true;
    // The status line shows what it said, now at the new size.
    overlay_.say(overlay_.text(), realMs(), true);
}

void WindowFrontend::toggleMute() {
    sound_->toggleMute();
    status_.notify(std::string(status::soundNotice(sound_->muted())), realMs());
    showStatus();
}

// The window's place and size are saved first, because leaveFullscreen gives them back. If SDL
// refuses, or the display's bounds are unknown, fullscreen_ stays as it was and the next toggle
// tries again.
void WindowFrontend::enterFullscreen() {
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    if (windowManagerRuns(window_)) {
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = Fullscreen::bySdl;
        return;
    }
    // With no window manager to carry out a fullscreen request, the window is moved and sized to
    // cover its display. A negative index, SDL's sign of failure, becomes display 0.
    SDL_Rect screen;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) return;
    SDL_SetWindowPosition(window_, screen.x, screen.y);
    SDL_SetWindowSize(window_, screen.w, screen.h);
    fullscreen_ = Fullscreen::byHand;
}

void WindowFrontend::leaveFullscreen() {
    if (fullscreen_ == Fullscreen::bySdl) SDL_SetWindowFullscreen(window_, 0);
    else SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
    fullscreen_ = Fullscreen::no;
    // SDL may keep the screen's size for the window it gave back: the
    // window's own size again, so that the picture is drawn for what shows.
    SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
}

double WindowFrontend::blinkingMs() const { return static_cast<double>(realNow() - blinksFrom_) / 1000; }

bool WindowFrontend::blinkPhase() const { return picture::cursorLitAfter(blinkingMs()); }

int WindowFrontend::untilBlinkMs(const Machine& pc) const {
    if (!picture::cursorVisible(pc)) return -1;
    return picture::untilCursorBlinksMs(blinkingMs());
}

// How long a wait may sleep before something on the window changes by itself: the status expires,
// the overlay fades or the cursor blinks. With 3000, 50 and -1 it is 50. The help page passes
// null, as it has no blinking cursor.
int WindowFrontend::untilChangeMs(const Machine* pc) const {
    const double now = realMs();
    int until = status_.untilExpiryMs(now);
    until = sooner(until, overlay_.untilChangeMs(now));
    return pc ? sooner(until, untilBlinkMs(*pc)) : until;
}

// At a ratio of 0.5, one real second gives 2,000,000 virtual microseconds. A ratio of zero or less
// would divide by zero or run backwards, so no virtual time passes and keys are stamped at the
// wait's start.
Micros WindowFrontend::virtualSince(Micros realStart) const {
    const double real = static_cast<double>(realNow() - realStart);
    if (settings_.realSecondsPerVirtualSecond <= 0) return 0;
    return static_cast<Micros>(real / settings_.realSecondsPerVirtualSecond);
}

// closed_ is set before the throw, so that a show called afterwards returns at once instead of
// waiting on a window the player has closed.
void WindowFrontend::quit() {
    closed_ = true;
    if (sound_) sound_->setMuted(true);
    throw RunEnded{0, ""};
}

// Fullscreen and mute are carried out right here, so they work in every wait, the help page
// included. The rest is only reported: keys holds what goes into the buffer, pressed the physical
// key that the help page looks at.
WindowFrontend::Happening WindowFrontend::happening(const SDL_Event& e) {
    Happening h;
    switch (e.type) {
    case SDL_QUIT: h.what = Happening::quit; break;
    case SDL_WINDOWEVENT:
        // Any other window event, such as being uncovered or resized, may have cost the window its
        // pixels, so all of it is sent again.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) h.what = Happening::quit;
        else needsRedraw_ = true;
        break;
    case SDL_TEXTINPUT:
        // Typed characters come as text, so every keyboard layout types what
        // its keys show; only printable ASCII is on the PC's keyboard.
        for (const char* c = e.text.text; *c; ++c)
            if (keys::isPrintable(static_cast<unsigned char>(*c))) h.keys.push_back(static_cast<unsigned char>(*c));
        // Text without a single printable ASCII character gives no keys and is not reported as a
        // key, so it ends no wait.
        if (!h.keys.empty()) h.what = Happening::key;
        break;
    case SDL_KEYDOWN: {
        const SDL_Keysym& k = e.key.keysym;
        // A held F11, Ctrl+M or F1 would otherwise flip its state with each repeat. Repeats of the
        // game's keys do go into the buffer, so holding an arrow key keeps steering.
        const bool repeat = e.key.repeat != 0;
        if (isFullscreenKey(k)) {
            if (!repeat) toggleFullscreen();
            break;
        }
        if (isMuteKey(k)) {
            if (!repeat) toggleMute();
            break;
        }
        if (k.sym == SDLK_F1) {
            if (!repeat) h.what = Happening::help;
            break;
        }
        // Space is looked up for the help page, which turns pages by pressed and drops text. It
        // stays out of keys below, since its text event brings it to the game.
        const std::optional<KeyCode> code = k.sym == SDLK_SPACE ? keys::Space : specialKey(k.sym);
        if (code && !repeat) h.pressed = code;
        // A key that types a character arrives again as text: only the
        // keys without one enter the buffer here.
        if (code && !keys::isPrintable(*code)) {
            h.what = Happening::key;
            h.keys.push_back(*code);
            h.enter = *code == keys::Enter && !(k.mod & KMOD_ALT);
        }
        break;
    }
    default: break;
    }
    return h;
}

// Sleeps until an event comes or the time is up; -1 sleeps without limit, 0 only looks. It then
// hands over all that is queued. When the callback returns false, the events behind stay in SDL's
// queue for the next pump. False means that no event came.
bool WindowFrontend::pump(int timeoutMs, const std::function<bool(const Happening&)>& on) {
    SDL_Event e;
    if (!SDL_WaitEventTimeout(&e, timeoutMs)) return false;
    do {
        if (!on(happening(e))) break;
    } while (SDL_PollEvent(&e));
    return true;
}

// What pass and awaitKey do with an event. Quitting throws and does not return. For the help page,
// the result carries the real microseconds it showed, which the caller adds to its start so that
// they do not count as game time.
WindowFrontend::Taken WindowFrontend::take(const Happening& h, Machine& pc, Micros stamp) {
    if (h.what == Happening::quit) quit();
    if (h.what == Happening::help) {
        const Micros spent = showHelp(pc);
        if (spent < 0) quit();
        return {false, spent};
    }
    for (const KeyCode key : h.keys) pc.keyboard.press(key, stamp);
    return {h.what == Happening::key, 0};
}

// An expired status is dealt with first, because it changes the overlay sent at the end. The
// surface is fetched anew each time, since SDL replaces it when the window is resized. Without
// one, needsRedraw_ stays set for the next call.
void WindowFrontend::refresh(const Machine& pc, bool whole, const picture::Picture* helpPage) {
    if (status_.expire(realMs())) showStatus();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    const int w = surface->w, h = surface->h;
    const picture::CanvasFit fit{settings_.squarePixels, settings_.integerScale};
    picture::Rect region = helpPage ? canvas_.update(*helpPage, w, h, fit) : canvas_.update(pc, blinkPhase(), w, h, fit);
    if (whole || needsRedraw_) region = {0, 0, w, h};
    needsRedraw_ = false;
    const std::vector<uint32_t>& pixels = canvas_.pixels();
    if (region.w > 0 && region.h > 0)
        send(surface, region, pixels.data() + static_cast<size_t>(region.y) * static_cast<size_t>(w) + region.x, w);
    sendOverlay(surface, region);
}

void WindowFrontend::sendOverlay(SDL_Surface* surface, picture::Rect drawn) {
    const int w = surface->w, h = surface->h;
    // The overlay is mixed over the canvas's pixels, read as w x h; a canvas of another size would
    // be read at the wrong places or past its end.
    if (canvas_.width() != w || canvas_.height() != h) return;
    // In a window too: a title bar may not show, or not be read.
    const double opacity = overlay_.opacity(realMs());
    const picture::Rect shown = picture::fitPicture(w, h, settings_.squarePixels, settings_.integerScale).shown;
    const picture::Rect band = StatusOverlay::band(shown, w, h);
    // A region from row 690, 20 rows high, ends at 710 and so has painted over a band that starts
    // at 700.
    const bool overDrawn = drawn.w > 0 && drawn.y + drawn.h > band.y;
    // Drawn once more only when it changed or the picture under it did.
    const bool same = opacity == overlayShown_ && (opacity == 0 || overlay_.text() == overlayTextShown_);
    // The last step of the fade, from 0.05 to 0, still counts as a change: the band is sent once
    // more without text, which wipes the line away. After that, an opacity of 0 sends nothing.
    if (band.h <= 0 || (same && !(overDrawn && opacity > 0))) return;
    overlayShown_ = opacity;
    overlayTextShown_ = overlay_.text();
    const std::vector<uint32_t> pixels = overlay_.drawn(canvas_.pixels(), w, h, shown, opacity);
    send(surface, band, pixels.data(), band.w);
}

// pitch is the source's row length in pixels of four bytes, while the surface's own pitch is in
// bytes. With four bytes a pixel and a surface pitch of 2560, the place x 10, y 2 is byte 5160.
// Only this rectangle is passed on to the window system.
void WindowFrontend::send(SDL_Surface* surface, picture::Rect at, const uint32_t* pixels, int pitch) {
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_ConvertPixels(at.w, at.h, SDL_PIXELFORMAT_RGB888, pixels, pitch * 4, surface->format->format,
                      static_cast<Uint8*>(surface->pixels) + at.y * surface->pitch + at.x * surface->format->BytesPerPixel,
                      surface->pitch);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    const SDL_Rect r{at.x, at.y, at.w, at.h};
    SDL_UpdateWindowSurfaceRects(window_, &r, 1);
}

std::string WindowFrontend::title() const { return SDL_GetWindowTitle(window_); }

// The new title starts a new round at the results, so the last request for another day is
// forgotten. showStatus puts the current status line behind the title again.
void WindowFrontend::setTitle(std::string title) {
    settings_.title = std::move(title);
    anotherDayAsked_ = false;
    showStatus();
}

void WindowFrontend::tellFault(std::string text) {
    status_.set(status::StatusLine::Level::Fault, std::move(text));
    showStatus();
}

void WindowFrontend::showStatus() {
    const std::string& line = status_.shown();
    std::string title = line.empty() ? settings_.title : settings_.title + " - " + line;
    // An unchanged title stops here, so calling this after every event neither troubles the window
    // system nor keeps the overlay from fading.
    if (title == shownTitle_) return;
    SDL_SetWindowTitle(window_, title.c_str());
    shownTitle_ = std::move(title);
    // The words after the program's name, for fullscreen.
    std::string_view words = shownTitle_;
    // Taken off in this order, "KELVANO - Enter: another day" becomes "Enter: another day". A
    // title of just "KELVANO" leaves nothing, and the overlay stays hidden.
    for (const std::string_view part : {std::string_view("KELVANO"), std::string_view(" - ")})
        if (words.starts_with(part)) words.remove_prefix(part.size());
    overlay_.say(words, realMs());
}

// The wait is remembered because pass calls this again after events, when the hint for the same
// wait may have changed.
void WindowFrontend::noteWait(const Machine& pc, Wait wait) {
    wait_ = wait;
    hints_.note(status_, pc, {.tapped = false, .atTheEnd = status::resultsHint(settings_.anotherDay)});
    showStatus();
}

// Holds the game and its sound while the help shows. Returns the real microseconds that took, or
// -1 if the window was closed meanwhile; the caller then has to end the run, as nothing is thrown
// here.
Micros WindowFrontend::showHelp(const Machine& pc) {
    const Micros begun = realNow();
    sound_->hold(true);
    status_.set(status::StatusLine::Level::Help, std::string(status::HELP_SHOWN));
    showStatus();
    int pageShown = 0;
    auto page = std::make_unique<picture::Picture>();
    picture::composeHelpScreen(status::helpScreen(pageShown, WINDOW_KEYS), *page);
    bool shown = true, closed = false;
    needsRedraw_ = true;
    while (shown) {
        refresh(pc, false, page.get());
        // Only the window's own keys act here; typed text is dropped, and
        // what comes after the help is the game's.
        pump(untilChangeMs(nullptr), [&](const Happening& h) {
            if (h.what == Happening::quit) closed = true;
            if (h.what == Happening::quit || h.what == Happening::help || h.pressed == keys::Escape) {
                shown = false;
            } else if (const auto turned = h.pressed ? status::turnHelpPage(pageShown, *h.pressed) : std::nullopt) {
                pageShown = *turned;
                picture::composeHelpScreen(status::helpScreen(pageShown, WINDOW_KEYS), *page);
            }
            // False once the help is closed, which stops the pump and leaves the events behind it
            // to the wait that opened the help.
            return shown;
        });
    }
    status_.clear(status::StatusLine::Level::Help);
    showStatus();
    sound_->hold(false);
    // The window still holds the help page, so the game's picture is sent whole.
    refresh(pc, true);
    return closed ? -1 : realNow() - begun;
}

// Reads the pixels back from the window's surface after a full refresh, so the overlay is in them
// as well. Without a surface the size is 0 x 0 and the result empty.
std::vector<uint32_t> WindowFrontend::capture(const Machine& pc, int& width, int& height) {
    refresh(pc, true);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    width = surface ? surface->w : 0;
    height = surface ? surface->h : 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    if (!surface) return pixels;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    SDL_ConvertPixels(width, height, surface->format->format, surface->pixels, surface->pitch, SDL_PIXELFORMAT_RGB888,
                      pixels.data(), width * 4);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // Clears the unused top byte, so that pixels compare as plain 0xRRGGBB.
    for (auto& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Draws a new screen and returns at once, except at the end of the game, where it holds the
// results itself.
void WindowFrontend::show(Machine& pc, Wait wait) {
    if (closed_) return;
    blinksFrom_ = realNow();  // a screen starts with the cursor lit
    hints_.begin(pc, wait);
    noteWait(pc, wait);
    refresh(pc, false);
    if (wait != Wait::end) return;
    // The results stay until Escape or Q, or the window is closed; Enter may
    // ask for another day. Any other key only says again what the keys do,
    // so that the key that moved on through every screen before ends nothing.
    bool ended = false;
    while (!ended) {
        pump(untilChangeMs(&pc), [&](const Happening& h) {
            if (h.what == Happening::help) {
                if (showHelp(pc) >= 0) return true;
                // Closing the window here just ends the loop, without the exception that take
                // throws: the game is already over.
                closed_ = ended = true;
                return false;
            }
            if (h.what == Happening::quit) {
                closed_ = ended = true;
                return false;
            }
            if (h.what != Happening::key) return true;
            const bool closes = std::any_of(h.keys.begin(), h.keys.end(), status::closesTheResults);
            anotherDayAsked_ = settings_.anotherDay && h.enter;
            ended = closes || anotherDayAsked_;
            if (ended) {
                // The key that ends the results goes into the buffer too, stamped with the current
                // virtual time, so it can be read from there like any other.
                for (const KeyCode key : h.keys) pc.keyboard.press(key, pc.clock.now());
                return false;
            }
            // Passing true starts the overlay's time again, though its text is the same.
            overlay_.say(overlay_.text(), realMs(), true);
            return true;
        });
        if (!ended) refresh(pc, needsRedraw_);
    }
}

void WindowFrontend::pass(Machine& pc, Micros until) {
    const Micros start = pc.clock.now();
    refresh(pc, false);
    Micros realStart = realNow();
    // A pause of 500,000 virtual microseconds at a ratio of 0.5 lasts 250,000 real ones. At a
    // ratio of 0 it lasts none: the loop looks at the queued events once and returns.
    const double realLength = static_cast<double>(until - start) * std::max(0.0, settings_.realSecondsPerVirtualSecond);
    for (;;) {
        const double elapsed = static_cast<double>(realNow() - realStart);
        int timeout = 0;
        // Rounded up to whole milliseconds: 249,500 microseconds left sleep 250 ms. Rounding down
        // would make the last fraction a timeout of 0 and spin.
        if (elapsed < realLength) timeout = static_cast<int>(std::ceil((realLength - elapsed) / 1000));
        if (const int change = untilChangeMs(&pc); change >= 0) timeout = std::min(timeout, change);
        const bool came = pump(timeout, [&](const Happening& h) {
            // Inside the pause: after its start, before its end.
            const Micros stamp = std::min(std::max(start + virtualSince(realStart), start + 1), until - 1);
            realStart += take(h, pc, stamp).helpShown;  // the pause goes on where it was
            return true;
        });
        if (came) noteWait(pc, wait_);  // a key typed in the race waits for the helm
        refresh(pc, needsRedraw_);
        if (static_cast<double>(realNow() - realStart) >= realLength) return;
    }
}

// Waits without limit for a key that reaches the buffer. Its stamp is the virtual time at the
// start plus the real time waited, converted.
void WindowFrontend::awaitKey(Machine& pc) {
    const Micros start = pc.clock.now();
    refresh(pc, false);
    Micros realStart = realNow();
    for (;;) {
        bool typed = false;
        pump(untilChangeMs(&pc), [&](const Happening& h) {
            const Taken taken = take(h, pc, start + virtualSince(realStart));
            realStart += taken.helpShown;  // the wait goes on where it was
            typed = typed || taken.key;
            return true;
        });
        // Checked after the pump, so all keys that were queued together are in the buffer before
        // the game goes on.
        if (typed) return;
        refresh(pc, needsRedraw_);
    }
}

void WindowFrontend::tone(const Tone& tone) { sound_->play(tone); }

}  // namespace window
