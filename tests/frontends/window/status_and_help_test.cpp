#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "flow/title.h"
#include "frontends/picture/canvas.h"
#include "frontends/status/help_page.h"
#include "frontends/status/wait_hint.h"
#include "frontends/window/sdl_events.h"
#include "frontends/window/status_overlay.h"
#include "frontends/window/window_frontend.h"
#include "state/game.h"

namespace window {
namespace {

using namespace picture;
using Clock = std::chrono::steady_clock;

constexpr uint32_t MAGENTA = 0xAA00AA, STATUS_GREY = 0xAAAAAA;

// What the window shows, as drawn, read back without drawing anything.
std::vector<uint32_t> surfacePixels() {
    SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
    std::vector<uint32_t> pixels(static_cast<size_t>(surface->w * surface->h));
    SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                      SDL_PIXELFORMAT_RGB888, pixels.data(), surface->w * 4);
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// A window on SDL's dummy video and audio drivers, the game's time a
// thousand times faster, showing the title screen's key wait, day 5.
class WindowStatus : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<Game>();
        WindowSettings settings{.realSecondsPerVirtualSecond = 0.001, .title = "KELVANO - day 5"};
        std::string why;
        window_ = WindowFrontend::open(settings, why);
        ASSERT_TRUE(window_) << why;
        game_->pc.frontend = window_.get();
        game_->pc.text.setColours(7, 5, 5);
        showTitle(*game_);
        game_->pc.text.showCursor(false);  // no blinking: the picture stays one
        window_->show(pc(), Wait::key);
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
    Machine& pc() { return game_->pc; }

    // The window's own keys take effect in a wait: a moment of the game's time.
    void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
        SDL_Event e = keyEvent(sym, mod);
        SDL_PushEvent(&e);
        window_->pass(pc(), pc().clock.now() + 1000);
    }

    // Lets time pass in short waits until `done`; false after a generous while without.
    template <typename Done>
    bool passUntil(Done done) {
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < giveUp) {
            if (done()) return true;
            window_->pass(pc(), pc().clock.now() + 10 * MICROS_PER_SECOND);  // 10 ms of real time
        }
        return done();
    }

    struct Shot {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
    };
    Shot capture() {
        Shot s;
        s.pixels = window_->capture(pc(), s.width, s.height);
        return s;
    }
    // The window as the game's picture alone would fill it, with nothing over it.
    static std::vector<uint32_t> pictureAlone(const Picture& picture, int w, int h) {
        Canvas canvas;
        canvas.update(picture, w, h, {});
        return canvas.pixels();
    }
    std::vector<uint32_t> screenAlone(int w, int h) {
        Canvas canvas;
        canvas.update(pc(), true, w, h, {});
        return canvas.pixels();
    }

    // The window captured beside the picture alone, and the status line's
    // band: how many of its pixels differ from the picture, and how many
    // are the line's grey.
    struct BandShot {
        Shot shot;
        std::vector<uint32_t> alone;
        Rect band;
        int differ = 0, grey = 0;
    };
    // The band lies below the game's screen, and above it every pixel is
    // the game's picture: nothing covers the screen.
    void checkBand(BandShot& b) {
        b.shot = capture();
        b.alone = screenAlone(b.shot.width, b.shot.height);
        ASSERT_EQ(b.shot.pixels.size(), b.alone.size());
        const Scaling s = fitPicture(b.shot.width, b.shot.height, false, false);
        b.band = StatusOverlay::band(s.shown, b.shot.width, b.shot.height);
        const int screenBottom = s.shown.y + s.shown.h * (Picture::FRAME_Y + Picture::SCREEN_HEIGHT) / Picture::HEIGHT;
        EXPECT_GE(b.band.y, screenBottom);
        for (int y = 0; y < b.shot.height; ++y)
            for (int x = 0; x < b.shot.width; ++x) {
                const size_t k = static_cast<size_t>(y * b.shot.width + x);
                if (y < b.band.y) {
                    ASSERT_EQ(b.shot.pixels[k], b.alone[k]) << x << "," << y;
                } else {
                    b.differ += b.shot.pixels[k] != b.alone[k];
                    b.grey += b.shot.pixels[k] == STATUS_GREY;
                }
            }
    }

    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowFrontend> window_;
};

TEST_F(WindowStatus, CtrlMSaysSoundOffOrOnInTheTitleBarForAFewSeconds) {
    WindowFrontend& w = *window_;
    EXPECT_EQ(w.title(), "KELVANO - day 5 - any key goes on");
    press(SDLK_m, KMOD_LCTRL);
    EXPECT_TRUE(w.sound().muted());
    EXPECT_EQ(w.title(), "KELVANO - day 5 - sound off");
    press(SDLK_m, KMOD_LCTRL);
    EXPECT_FALSE(w.sound().muted());
    EXPECT_EQ(w.title(), "KELVANO - day 5 - sound on");
    // A few seconds on the hint is back; the keys never reached the game.
    const auto said = Clock::now();
    ASSERT_TRUE(passUntil([&] { return w.title() == "KELVANO - day 5 - any key goes on"; })) << w.title();
    EXPECT_GE(Clock::now() - said, std::chrono::milliseconds(static_cast<int>(status::StatusLine::NOTICE_MS) - 100));
    EXPECT_TRUE(pc().keyboard.empty());
}

// In a window, where no window manager may draw a title bar, as in fullscreen.
TEST_F(WindowStatus, InAWindowTheStatusLineShowsBelowTheScreenThenFades) {
    WindowFrontend& w = *window_;
    ASSERT_FALSE(w.fullscreen());
    EXPECT_EQ(w.lineBelowThePicture(), "day 5 - any key goes on");
    BandShot b;
    ASSERT_NO_FATAL_FAILURE(checkBand(b));
    // The words in light grey, in the monitor's font at the window's size.
    EXPECT_GT(b.grey, 200);
    ASSERT_TRUE(passUntil([&] { return capture().pixels == b.alone; }));
}

TEST_F(WindowStatus, InFullscreenTheStatusLineShowsBelowTheScreenThenFades) {
    WindowFrontend& w = *window_;
    // Until the window's own line has faded.
    ASSERT_TRUE(passUntil([&] {
        const Shot s = capture();
        return s.pixels == screenAlone(s.width, s.height);
    }));
    press(SDLK_F11);
    ASSERT_TRUE(w.fullscreen());
    EXPECT_EQ(w.lineBelowThePicture(), "day 5 - any key goes on");
    BandShot b;
    ASSERT_NO_FATAL_FAILURE(checkBand(b));
    const auto& [shot, alone, band, differ, grey] = b;
    EXPECT_GT(band.h, 0);
    // The words in light grey on a dark strip over the magenta border.
    EXPECT_GT(grey, 500);
    EXPECT_GT(differ, grey);
    // Other words are drawn there at once.
    press(SDLK_m, KMOD_LCTRL);
    EXPECT_EQ(w.lineBelowThePicture(), "day 5 - sound off");
    const std::vector<uint32_t> soundOff = surfacePixels();
    const size_t bandStart = static_cast<size_t>(band.y * shot.width);
    EXPECT_TRUE(std::equal(soundOff.begin(), soundOff.begin() + static_cast<long>(bandStart), alone.begin()));
    EXPECT_FALSE(std::equal(soundOff.begin() + static_cast<long>(bandStart), soundOff.end(), shot.pixels.begin() + static_cast<long>(bandStart)));
    // After a few seconds it is gone: the window shows the picture alone.
    ASSERT_TRUE(passUntil([&] { return capture().pixels == alone; }));
    // A new wait says its hint again.
    pc().text.print("?");
    w.show(pc(), Wait::line);
    EXPECT_EQ(w.lineBelowThePicture(), "day 5 - type your answer, then Enter");
    const Shot again = capture();
    EXPECT_NE(again.pixels, screenAlone(again.width, again.height));
    // Back in a window the title bar says it, and the line below the screen again for a few seconds.
    press(SDLK_RETURN, KMOD_LALT);
    ASSERT_FALSE(w.fullscreen());
    const Shot windowed = capture();
    EXPECT_NE(windowed.pixels, screenAlone(windowed.width, windowed.height));
    ASSERT_TRUE(passUntil([&] {
        const Shot s = capture();
        return s.pixels == screenAlone(s.width, s.height);
    }));
    EXPECT_EQ(w.title(), "KELVANO - day 5 - type your answer, then Enter");
}

TEST_F(WindowStatus, F1ShowsTheHelpsPagesWhichSpaceAndThePageKeysTurn) {
    WindowFrontend& w = *window_;
    int width = 0, height = 0;
    w.capture(pc(), width, height);
    std::vector<std::vector<uint32_t>> pages;
    for (int p = 0; p < status::HELP_PAGES; ++p) {
        Picture page;
        composeHelpScreen(status::helpScreen(p, WindowFrontend::helpKeys()), page);
        pages.push_back(pictureAlone(page, width, height));
    }
    std::vector<int> seen;
    std::thread player([&] {
        const auto shows = [&](int p) {
            const auto giveUp = Clock::now() + std::chrono::seconds(60);
            while (Clock::now() < giveUp) {
                if (surfacePixels() == pages[static_cast<size_t>(p)]) return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            return false;
        };
        SDL_Event f1 = keyEvent(SDLK_F1);
        SDL_PushEvent(&f1);
        // Each key turns to the page after it: Space, Page Down, Space round to
        // the first, then Page Up back to the last and the arrow left.
        const std::pair<SDL_Keycode, int> turns[] = {
            {SDLK_F1, 0}, {SDLK_SPACE, 1}, {SDLK_PAGEDOWN, 2}, {SDLK_SPACE, 0}, {SDLK_PAGEUP, 2}, {SDLK_LEFT, 1}};
        for (const auto& [key, page] : turns) {
            if (key != SDLK_F1) {
                SDL_Event e = keyEvent(key);
                SDL_PushEvent(&e);
            }
            if (shows(page)) seen.push_back(page);
        }
        for (SDL_Event e : {keyEvent(SDLK_ESCAPE), textEvent("a")}) SDL_PushEvent(&e);
    });
    w.awaitKey(pc());
    player.join();
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 2, 1}));
    // Only the key after the help reached the game.
    const auto stamp = pc().keyboard.nextStamp();
    ASSERT_TRUE(stamp.has_value());
    EXPECT_EQ(pc().keyboard.take(*stamp), 'a');
    EXPECT_TRUE(pc().keyboard.empty());
    EXPECT_EQ(w.title(), "KELVANO - day 5 - any key goes on");
}

TEST_F(WindowStatus, AReplayNamesItsDayInTheTitleBarAndInFullscreen) {
    WindowFrontend& w = *window_;
    // As main opens it for a replay: the title leaves the day to the status line.
    w.setTitle(status::dayTitle(4711, true));
    pc().daySeed = 4711;
    pc().keyboard.lock();
    w.show(pc(), Wait::key);
    EXPECT_EQ(w.title(), "KELVANO - replay of day 4711");
    press(SDLK_F11);
    ASSERT_TRUE(w.fullscreen());
    EXPECT_EQ(w.lineBelowThePicture(), "replay of day 4711");
    const Shot shot = capture();
    EXPECT_NE(shot.pixels, screenAlone(shot.width, shot.height)) << "the line shows below the screen";
}

TEST(StatusOverlay, ShowsForSecondsThenFadesInSteps) {
    StatusOverlay o;
    EXPECT_EQ(o.opacity(0), 0);
    EXPECT_EQ(o.untilChangeMs(0), -1);
    o.say("any key goes on", 1000);
    struct Case {
        double at, opacity;
        int until;
    } cases[] = {
        {1000, 1, 4000},
        {4999, 1, 1},
        {5000, 1, 50},
        {5001, 0.95, 49},
        {5500, 0.5, 50},
        {5999, 0, 1},
        {6000, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(o.opacity(c.at), c.opacity, 1e-9) << c.at;
        EXPECT_EQ(o.untilChangeMs(c.at), c.until) << c.at;
    }
    o.say("any key goes on", 7000);  // the same words: still gone
    EXPECT_EQ(o.opacity(7000), 0);
    o.say("any key goes on", 7000, true);  // again, as fullscreen begins
    EXPECT_EQ(o.opacity(7000), 1);
    o.say("sound off", 12000);
    EXPECT_EQ(o.opacity(12000), 1);
}

TEST(StatusOverlay, GoesInTheBlackBelowThePictureWhereThereIsRoomElseOverItsBorder) {
    StatusOverlay o;
    o.say("any key goes on", 0);
    struct Case {
        int w, h;
    } cases[] = {{1024, 768}, {1280, 1024}, {1920, 1080}, {1920, 1200}};
    for (const Case& c : cases) {
        const Scaling s = fitPicture(c.w, c.h, false, false);
        std::vector<uint32_t> canvas(static_cast<size_t>(c.w * c.h), MAGENTA);
        const Rect band = StatusOverlay::band(s.shown, c.w, c.h);
        EXPECT_EQ(band.y + band.h, c.h);
        const std::vector<uint32_t> drawn = o.drawn(canvas, c.w, c.h, s.shown, 1);
        ASSERT_EQ(drawn.size(), static_cast<size_t>(band.w * band.h));
        int top = band.h, bottom = -1;
        for (int y = 0; y < band.h; ++y)
            for (int x = 0; x < band.w; ++x)
                if (drawn[static_cast<size_t>(y * band.w + x)] != MAGENTA) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << c.w << "x" << c.h;
        const int below = c.h - (s.shown.y + s.shown.h);
        if (below >= bottom - top + 1) {
            EXPECT_GE(band.y + top, s.shown.y + s.shown.h) << c.w << "x" << c.h << ": in the black below";
        }
        // Nothing at all once it is gone.
        EXPECT_EQ(o.drawn(canvas, c.w, c.h, s.shown, 0), std::vector<uint32_t>(drawn.size(), MAGENTA));
    }
}

TEST(Picture, AHelpPageShowsTheChartsFiguresAtTheirOwnPixelsInTheirBoxes) {
    const status::HelpScreen help = status::helpScreen(1, WindowFrontend::helpKeys());
    Picture page;
    composeHelpScreen(help, page);
    ASSERT_FALSE(help.figures.empty());
    for (const status::HelpFigure& f : help.figures) {
        const int boxX = Picture::FRAME_X + (f.column - 1) * 8, boxY = Picture::FRAME_Y + (f.row - 1) * 8;
        const int left = boxX + (f.columns * 8 - f.width) / 2, top = boxY + (f.rows * 8 - f.height) / 2;
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x)
                ASSERT_EQ(page.pixels[static_cast<size_t>((top + y) * Picture::WIDTH + left + x)], f.colours[f.at(x, y)])
                    << x << "," << y;
    }
}

}  // namespace
}  // namespace window
