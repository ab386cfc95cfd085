#include "frontends/window/window_frontend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "chart/chart_screen.h"
#include "geometry/shore.h"
#include "flow/race.h"
#include "flow/title.h"
#include "frontends/window/sdl_events.h"
#include "frontends/window/status_overlay.h"
#include "state/game.h"

namespace window {

// The monitor's picture the window shows, composed and scaled outside it.
using namespace picture;

namespace {

// Colour 7, the text screen's white, is the light grey of the RGBI monitor.
constexpr uint32_t MAGENTA = 0xAA00AA, TEXT_WHITE = 0xAAAAAA, BLUE = 0x0000AA, BLACK = 0x000000;

// A window with no display: SDL's dummy video driver, its framebuffer
// and its dummy audio driver. The game's time runs a thousand times faster.
class Window : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<Game>();
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }

    WindowFrontend& open(WindowSettings settings = {}) {
        settings.realSecondsPerVirtualSecond = 0.001;
        std::string why;
        window_ = WindowFrontend::open(settings, why);
        if (!window_) throw std::runtime_error("no window: " + why);
        game_->pc.frontend = window_.get();
        return *window_;
    }

    void resize(int w, int h) {
        SDL_SetWindowSize(SDL_GetWindowFromID(1), w, h);
        SDL_PumpEvents();
    }

    // What the window shows of the title screen, white on magenta, at w x h.
    struct Shot {
        std::vector<uint32_t> pixels;
        int width = 0, height = 0;
    };
    Shot titleShown(WindowFrontend& w, int width, int height) {
        game_->pc.text.setColours(7, 5, 5);
        showTitle(*game_);
        resize(width, height);
        Shot shot;
        shot.pixels = w.capture(game_->pc, shot.width, shot.height);
        return shot;
    }

    // Every pixel of the picture whose eight neighbours have its colour shows
    // exactly that colour at its centre in the window, but in the band below
    // the screen where the status line shows; returns how many of each
    // colour were seen.
    std::map<uint32_t, int> checkPicture(const std::vector<uint32_t>& window, int w, int h, const Scaling& s) {
        Picture picture;
        composePicture(game_->pc, true, picture);
        const Rect band = StatusOverlay::band(s.shown, w, h);
        std::map<uint32_t, int> seen;
        for (int y = 1; y + 1 < Picture::HEIGHT; ++y) {
            for (int x = 1; x + 1 < Picture::WIDTH; ++x) {
                const uint32_t c = picture.pixels[static_cast<size_t>(y * Picture::WIDTH + x)];
                bool uniform = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        uniform = uniform && picture.pixels[static_cast<size_t>((y + dy) * Picture::WIDTH + x + dx)] == c;
                if (!uniform) continue;
                const int wx = s.shown.x + static_cast<int>((x + 0.5) * s.shown.w / Picture::WIDTH);
                const int wy = s.shown.y + static_cast<int>((y + 0.5) * s.shown.h / Picture::HEIGHT);
                EXPECT_LT(wx, w);
                EXPECT_LT(wy, h);
                if (wy >= band.y) continue;
                EXPECT_EQ(window[static_cast<size_t>(wy * w + wx)], c) << "picture pixel " << x << "," << y;
                ++seen[c];
            }
        }
        return seen;
    }

    void expectBarsBlack(const std::vector<uint32_t>& window, int w, int h, const Scaling& s) {
        int bar = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool inside = x >= s.shown.x && x < s.shown.x + s.shown.w && y >= s.shown.y && y < s.shown.y + s.shown.h;
                if (inside) continue;
                ++bar;
                ASSERT_EQ(window[static_cast<size_t>(y * w + x)], BLACK) << "window pixel " << x << "," << y;
            }
        EXPECT_GT(bar, 0);
    }

    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowFrontend> window_;
};

TEST_F(Window, TheTitleShowsWhiteLettersOnMagentaInsideItsBorder) {
    const auto [pixels, width, height] = titleShown(open(), 1000, 600);
    ASSERT_EQ(width, 1000);
    ASSERT_EQ(height, 600);
    const Scaling s = fitPicture(width, height, false, false);
    EXPECT_GT(s.shown.x, 0);  // bars left and right of a picture as tall as the window
    auto seen = checkPicture(pixels, width, height, s);
    EXPECT_GT(seen[MAGENTA], 50000);
    EXPECT_GT(seen[TEXT_WHITE], 5);  // a letter of this font has few solid blocks
    expectBarsBlack(pixels, width, height, s);
    // The first letter of the title, "*" in row 10, column 5: its middle line is lit.
    const int x = s.shown.x + (Picture::FRAME_X + 4 * 8 + 3) * s.shown.w / Picture::WIDTH;
    const int y = s.shown.y + static_cast<int>((Picture::FRAME_Y + 9 * 8 + 3.5) * s.shown.h / Picture::HEIGHT);
    EXPECT_EQ(pixels[static_cast<size_t>(y * width + x)] & 0xF0F0F0, TEXT_WHITE & 0xF0F0F0);
}

TEST_F(Window, TheChartShowsBlueWaterInItsWhiteBorder) {
    WindowFrontend& w = open();
    Game& g = *game_;
    g.pc.random.seed(1);
    chooseShore(g);
    drawChart(g);
    resize(800, 800);
    int width = 0, height = 0;
    const auto pixels = w.capture(g.pc, width, height);
    const Scaling s = fitPicture(width, height, false, false);
    EXPECT_GT(s.shown.y, 0);  // bars above and below
    auto seen = checkPicture(pixels, width, height, s);
    EXPECT_GT(seen[BLUE], 30000);
    expectBarsBlack(pixels, width, height, s);
    // The chart's white edge, one pixel wide, in the middle of its left side,
    // between the blue overscan and the blue water.
    const int y = s.shown.y + s.shown.h / 2;
    const auto at = [&](float px) {
        return pixels[static_cast<size_t>(y * width + s.shown.x + static_cast<int>(px * s.shown.w / Picture::WIDTH))];
    };
    EXPECT_EQ(at(Picture::FRAME_X - 4), BLUE);
    const uint32_t edge = at(Picture::FRAME_X + 0.5f);
    EXPECT_GE(edge & 0xFF, 0xF0u);
    EXPECT_GE(edge >> 16, 0xC0u);
}

TEST_F(Window, SquarePixelsAndWholeMultiples) {
    const auto [pixels, width, height] = titleShown(open({.squarePixels = true, .integerScale = true}), 1100, 900);
    const Scaling s = fitPicture(width, height, true, true);
    EXPECT_EQ(s.shown.w, 3 * Picture::WIDTH);
    EXPECT_EQ(s.shown.h, 3 * Picture::HEIGHT);
    checkPicture(pixels, width, height, s);
    expectBarsBlack(pixels, width, height, s);
}

TEST_F(Window, WholeMultiplesNearestTheMonitorsTallPixels) {
    const auto [pixels, width, height] = titleShown(open({.integerScale = true}), 1100, 1000);
    const Scaling s = fitPicture(width, height, false, true);
    // 3:4, a third taller than wide, where 3:3 and 2:3 fit too.
    EXPECT_EQ(s.shown.w, 3 * Picture::WIDTH);
    EXPECT_EQ(s.shown.h, 4 * Picture::HEIGHT);
    checkPicture(pixels, width, height, s);
    expectBarsBlack(pixels, width, height, s);
}

TEST_F(Window, TypedKeysEnterTheBufferOnceAndWindowKeysNever) {
    WindowFrontend& w = open();
    Machine& pc = game_->pc;
    // A typed letter comes both as a key and as text, as SDL reports it.
    std::vector<SDL_Event> events = {keyEvent(SDLK_a), textEvent("a"), keyEvent(SDLK_7), textEvent("7"),
                                     keyEvent(SDLK_BACKSPACE), keyEvent(SDLK_RETURN), keyEvent(SDLK_F5),
                                     keyEvent(SDLK_UP), keyEvent(SDLK_HOME), keyEvent(SDLK_DELETE),
                                     keyEvent(SDLK_F11), keyEvent(SDLK_RETURN, KMOD_LALT),
                                     keyEvent(SDLK_m, KMOD_LCTRL), textEvent("\xc3\xa9")};
    for (SDL_Event& e : events) SDL_PushEvent(&e);
    const Micros start = pc.clock.now(), end = start + 50'000;
    w.pass(pc, end);
    std::vector<KeyCode> got;
    std::vector<Micros> stamps;
    while (const auto stamp = pc.keyboard.nextStamp()) {
        stamps.push_back(*stamp);
        got.push_back(*pc.keyboard.take(*stamp));
    }
    EXPECT_EQ(got, (std::vector<KeyCode>{'a', '7', keys::Backspace, keys::Enter, keys::F1 + 4, keys::Up,
                                                 keys::Home, keys::Delete}));
    for (Micros s : stamps) {
        EXPECT_GT(s, start);
        EXPECT_LT(s, end);
    }
    EXPECT_TRUE(w.sound().muted());
}

TEST_F(Window, MutedItOpensNoAudioDeviceUntilCtrlMTurnsTheSoundOn) {
    WindowFrontend& w = open({.mute = true});
    EXPECT_FALSE(w.sound().isOpen());
    SDL_Event e = keyEvent(SDLK_m, KMOD_LCTRL);
    SDL_PushEvent(&e);
    w.pass(game_->pc, game_->pc.clock.now() + 10'000);
    EXPECT_TRUE(w.sound().isOpen()) << w.sound().failure();
    EXPECT_FALSE(w.sound().muted());
}

TEST_F(Window, AnyKeyEndsAKeyWait) {
    WindowFrontend& w = open();
    Machine& pc = game_->pc;
    SDL_Event e = keyEvent(SDLK_ESCAPE);
    SDL_PushEvent(&e);
    w.awaitKey(pc);
    const auto stamp = pc.keyboard.nextStamp();
    ASSERT_TRUE(stamp.has_value());
    EXPECT_GE(*stamp, pc.clock.now());
    EXPECT_EQ(pc.keyboard.take(*stamp), keys::Escape);
}

TEST_F(Window, TheLastScreenStaysUntilAKey) {
    WindowFrontend& w = open();
    Machine& pc = game_->pc;
    pc.text.printLine("YOUR SCORE IS:  20");
    std::thread typist([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_Event e = keyEvent(SDLK_ESCAPE);
        SDL_PushEvent(&e);
    });
    w.show(pc, Wait::end);
    typist.join();
    // The wait took the key: had it ended at once, the key would still be queued.
    SDL_PumpEvents();
    EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
}

TEST_F(Window, TheTitleBarKeepsTheDayAndSaysWhatTheGameWaitsFor) {
    WindowFrontend& w = open({.title = "KELVANO - day 1234"});
    Machine& pc = game_->pc;
    EXPECT_EQ(w.title(), "KELVANO - day 1234");
    w.show(pc, Wait::key);
    EXPECT_EQ(w.title(), "KELVANO - day 1234 - any key goes on");
    w.show(pc, Wait::line);
    EXPECT_EQ(w.title(), "KELVANO - day 1234 - type your answer, then Enter");
    w.show(pc, Wait::pause);
    EXPECT_EQ(w.title(), "KELVANO - day 1234");
    // In the race a key typed in a pause is taken at the player's next turn.
    EXPECT_FALSE(pc.pollKey());
    SDL_Event e = textEvent("x");
    SDL_PushEvent(&e);
    w.pass(pc, pc.clock.now() + 20'000);
    EXPECT_EQ(w.title(), "KELVANO - day 1234 - the helm is yours at your next turn");
    pc.clock.advanceTo(pc.clock.now() + 20'000);
    EXPECT_EQ(pc.pollKey(), 'x');
    w.show(pc, Wait::line);  // the helm dialog
    EXPECT_EQ(w.title(), "KELVANO - day 1234 - type your answer, then Enter");
}

// The results with a key pushed after a moment: what the title bar said
// meanwhile and whether another day was asked for.
struct ResultsEnd {
    std::string title;
    bool anotherDay;
};

// A key pressed, with the text Q types beside it.
void pushKey(SDL_Keycode key) {
    SDL_Event e = keyEvent(key);
    SDL_PushEvent(&e);
    if (key == SDLK_q) {
        SDL_Event t = textEvent("q");
        SDL_PushEvent(&t);
    }
}

ResultsEnd endTheResults(WindowFrontend& w, Machine& pc, SDL_Keycode key) {
    std::string title;
    std::thread typist([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        title = SDL_GetWindowTitle(SDL_GetWindowFromID(1));
        pushKey(key);
    });
    w.show(pc, Wait::end);
    typist.join();
    return {title, w.anotherDayAsked()};
}

TEST_F(Window, OnTheResultsEnterSailsAnotherDayWhereThatIsAllowed) {
    WindowFrontend& w = open({.title = "KELVANO - day 7", .anotherDay = true});
    Machine& pc = game_->pc;
    const ResultsEnd enter = endTheResults(w, pc, SDLK_RETURN);
    EXPECT_EQ(enter.title, "KELVANO - day 7 - Enter: another day \xC2\xB7 Escape or Q: close");
    EXPECT_TRUE(enter.anotherDay);
    const ResultsEnd other = endTheResults(w, pc, SDLK_q);
    EXPECT_FALSE(other.anotherDay);
    w.setTitle("KELVANO - day 8");
    EXPECT_EQ(w.title(), "KELVANO - day 8 - Enter: another day \xC2\xB7 Escape or Q: close");
}

// Space, the key that moved on through every screen before, and any other
// key but Escape and Q leave the results as they are; Enter too where the
// options hold one game.
TEST_F(Window, OnTheResultsOnlyEscapeOrQCloses) {
    for (const bool anotherDay : {false, true}) {
        WindowFrontend& w = open({.title = "KELVANO - day 7", .anotherDay = anotherDay});
        Machine& pc = game_->pc;
        for (const SDL_Keycode closing : {SDLK_ESCAPE, SDLK_q}) {
            std::atomic<bool> shown{true};
            bool stayed = false;
            std::thread typist([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                std::vector<SDL_Event> events = {keyEvent(SDLK_SPACE), textEvent(" "), keyEvent(SDLK_x), textEvent("x"),
                                                 keyEvent(SDLK_TAB)};
                if (!anotherDay) events.push_back(keyEvent(SDLK_RETURN));
                for (SDL_Event& e : events) SDL_PushEvent(&e);
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                stayed = shown;
                pushKey(closing);
            });
            w.show(pc, Wait::end);
            shown = false;
            typist.join();
            EXPECT_TRUE(stayed) << anotherDay;
            EXPECT_FALSE(w.anotherDayAsked());
            EXPECT_EQ(w.title(), anotherDay ? "KELVANO - day 7 - Enter: another day \xC2\xB7 Escape or Q: close"
                                            : "KELVANO - day 7 - Escape or Q: close");
        }
        window_.reset();
    }
}

TEST_F(Window, TheHelpShowsOverThePictureWhileTheGamesTimeStandsStill) {
    WindowFrontend& w = open({.title = "KELVANO - day 3"});
    Machine& pc = game_->pc;
    pc.text.setColours(7, 5, 5);
    showTitle(*game_);
    const Micros start = pc.clock.now();
    std::string title;
    std::map<uint32_t, int> colours;
    std::thread helper([&] {
        SDL_Event f1 = keyEvent(SDLK_F1);
        SDL_PushEvent(&f1);
        // A second of real time with the help shown: a thousand seconds of the game's, were it counted.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        title = SDL_GetWindowTitle(SDL_GetWindowFromID(1));
        SDL_Surface* surface = SDL_GetWindowSurface(SDL_GetWindowFromID(1));
        std::vector<uint32_t> pixels(static_cast<size_t>(surface->w * surface->h));
        SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, pixels.data(), surface->w * 4);
        for (uint32_t p : pixels) ++colours[p & 0xFFFFFF];
        for (SDL_Event e : {textEvent("y"), keyEvent(SDLK_F5), keyEvent(SDLK_ESCAPE), keyEvent(SDLK_a), textEvent("a")})
            SDL_PushEvent(&e);
    });
    w.awaitKey(pc);
    helper.join();
    EXPECT_EQ(title, "KELVANO - day 3 - help: F1 or Escape goes back to the game");
    EXPECT_EQ(w.title(), "KELVANO - day 3");
    // The help page is white and yellow on blue; nothing of the game's magenta shows.
    EXPECT_GT(colours[BLUE], 100000);
    EXPECT_GT(colours[0xFFFF55], 100);
    EXPECT_GT(colours[0xFFFFFF], 1000);
    EXPECT_EQ(colours[MAGENTA], 0);
    // Only the key typed after the help reached the game, stamped as if the help had never shown.
    const auto stamp = pc.keyboard.nextStamp();
    ASSERT_TRUE(stamp.has_value());
    EXPECT_LT(*stamp - start, 200 * MICROS_PER_SECOND);
    EXPECT_EQ(pc.keyboard.take(*stamp), 'a');
    EXPECT_TRUE(pc.keyboard.empty());
    // The game's screen is back.
    int width = 0, height = 0;
    const auto pixels = w.capture(pc, width, height);
    checkPicture(pixels, width, height, fitPicture(width, height, false, false));
}

TEST_F(Window, TheHelpHoldsAPauseWhereItWas) {
    WindowFrontend& w = open();
    Machine& pc = game_->pc;
    std::thread helper([] {
        SDL_Event f1 = keyEvent(SDLK_F1);
        SDL_PushEvent(&f1);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        SDL_Event f1Again = keyEvent(SDLK_F1);
        SDL_PushEvent(&f1Again);
    });
    const auto begun = std::chrono::steady_clock::now();
    w.pass(pc, pc.clock.now() + 200 * MICROS_PER_SECOND);  // 200 ms of real time
    helper.join();
    // The help's time did not count: the pause lasted its own length besides.
    EXPECT_GE(std::chrono::steady_clock::now() - begun, std::chrono::milliseconds(500));
    EXPECT_TRUE(pc.keyboard.empty());
}

// Pushes a quit event after a moment, as closing the window does.
std::thread closeSoon() {
    return std::thread([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
    });
}

TEST_F(Window, ClosingTheWindowEndsALongPauseWithStatusZero) {
    open();
    Machine& pc = game_->pc;
    std::thread closer = closeSoon();
    int status = -1;
    try {
        pc.pause(1'000'000'000);  // eleven days of the game's time, some sixteen minutes of real time
    } catch (const RunEnded& e) {
        status = e.status;
    }
    closer.join();
    EXPECT_EQ(status, 0);
}

TEST_F(Window, ClosingTheWindowEndsTheGameWithStatusZero) {
    open();
    std::thread closer = closeSoon();
    // The game waits for the degree of difficulty when the window closes;
    // the last screen does not wait for a key then.
    const int status = runGame(*game_);
    closer.join();
    EXPECT_EQ(status, 0);
}

TEST(Scaling, TheMonitorsPixelsAreTallerThanWide) {
    const Scaling s = fitPicture(1920, 1080, false, false);
    EXPECT_EQ(s.shown.h, 1080);
    EXPECT_NEAR(static_cast<double>(s.shown.w) / s.shown.h, Picture::WIDTH / (Picture::HEIGHT * 1.2), 0.005);
    // The 320 x 200 screen inside the frame is 4:3.
    EXPECT_NEAR((s.shown.w * 320.0 / Picture::WIDTH) / (s.shown.h * 200.0 / Picture::HEIGHT), 4.0 / 3, 0.005);
    EXPECT_EQ(s.shown.x, (1920 - s.shown.w) / 2);
    EXPECT_EQ(s.yMultiple, (1080 + Picture::HEIGHT - 1) / Picture::HEIGHT);
    EXPECT_TRUE(s.smooth);
}

TEST(Scaling, SquarePixelsKeepThePicturesProportions) {
    const Scaling s = fitPicture(1920, 1080, true, false);
    EXPECT_NEAR(static_cast<double>(s.shown.w) / s.shown.h, static_cast<double>(Picture::WIDTH) / Picture::HEIGHT, 0.005);
}

TEST(Scaling, WholeMultiplesOnly) {
    struct Case {
        int w, h;
        bool square;
        int xMultiple, yMultiple;
    } cases[] = {
        {1920, 1080, true, 4, 4},  {1920, 1080, false, 3, 4}, {1280, 1024, false, 3, 4},
        {2560, 1600, false, 5, 6}, {300, 200, false, 1, 1},
        // Of 1:1 and 2:3 the square pixels are the nearer, and 3:3 the larger of the 1:1 pairs.
        {1056, 821, false, 3, 3},
        // The first size that holds the monitor's pixel exactly, and one a pixel too small for it.
        {5 * Picture::WIDTH, 6 * Picture::HEIGHT, false, 5, 6}, {5 * Picture::WIDTH, 6 * Picture::HEIGHT - 1, false, 4, 5},
        {2560, 1600, true, 7, 7},
    };
    for (const Case& c : cases) {
        const Scaling s = fitPicture(c.w, c.h, c.square, true);
        EXPECT_EQ(s.xMultiple, c.xMultiple) << c.w << "x" << c.h;
        EXPECT_EQ(s.yMultiple, c.yMultiple) << c.w << "x" << c.h;
        EXPECT_FALSE(s.smooth);
        EXPECT_EQ(s.shown.w, Picture::WIDTH * c.xMultiple);
    }
}

TEST(Scaling, ANewWindowTakesTheLargestMultipleThatFits) {
    EXPECT_EQ(initialWindow(1920, 1080, false, false), (Rect{0, 0, 3 * Picture::WIDTH, 821}));
    EXPECT_EQ(initialWindow(1920, 1080, true, false), (Rect{0, 0, 4 * Picture::WIDTH, 4 * Picture::HEIGHT}));
    EXPECT_EQ(initialWindow(640, 480, false, false), (Rect{0, 0, Picture::WIDTH, 274}));
}

TEST(Scaling, ANewWindowForWholeMultiplesIsTheSizeOfTheirPicture) {
    // 3:4 of the pairs that fit on 85 % of the desktop, not the 3:3 a window of 1056 x 821 would give.
    EXPECT_EQ(initialWindow(1920, 1080, false, true), (Rect{0, 0, 3 * Picture::WIDTH, 4 * Picture::HEIGHT}));
    EXPECT_EQ(initialWindow(2560, 1600, false, true), (Rect{0, 0, 4 * Picture::WIDTH, 5 * Picture::HEIGHT}));
    EXPECT_EQ(initialWindow(1920, 1080, true, true), (Rect{0, 0, 4 * Picture::WIDTH, 4 * Picture::HEIGHT}));
}

TEST(Picture, TheCursorIsTheCellsTwoBottomLinesWhenLit) {
    Machine pc;
    pc.text.setColours(7, 5, 5);
    pc.text.clear();
    pc.text.locate(3, 4);
    Picture lit, dark;
    composePicture(pc, true, lit);
    composePicture(pc, false, dark);
    const auto at = [](const Picture& p, int x, int y) {
        return p.pixels[static_cast<size_t>((Picture::FRAME_Y + y) * Picture::WIDTH + Picture::FRAME_X + x)];
    };
    for (int x = 24; x < 32; ++x) {
        EXPECT_EQ(at(lit, x, 16 + 5), 0xAA00AAu);
        EXPECT_EQ(at(lit, x, 16 + 6), 0xAAAAAAu);
        EXPECT_EQ(at(lit, x, 16 + 7), 0xAAAAAAu);
        EXPECT_EQ(at(dark, x, 16 + 7), 0xAA00AAu);
    }
    EXPECT_EQ(lit.pixels[0], 0xAA00AAu);  // the border
    pc.selectGraphics();
    composePicture(pc, true, lit);
    EXPECT_EQ(lit.pixels[0], 0x0000AAu);  // the graphics screen's background in the overscan
}

}  // namespace

namespace {

// Redrawing only where the picture changed leaves the window as a full redraw would.
TEST(Picture, RedrawingTheChangedPartEqualsRedrawingAll) {
    struct Case {
        int w, h;
        bool square, integerOnly;
    } cases[] = {{1056, 821, false, false}, {1000, 600, false, false}, {1100, 900, true, true}, {700, 1000, true, false}};
    for (const Case& c : cases) {
        Machine pc;
        pc.text.setColours(7, 5, 5);
        pc.text.clear();
        pc.text.locate(12, 20);
        pc.text.print("SPEED");
        Picture before, after;
        composePicture(pc, false, before);
        pc.text.print(" 6.3");
        composePicture(pc, true, after);
        const Scaling s = fitPicture(c.w, c.h, c.square, c.integerOnly);
        const Rect all{0, 0, c.w, c.h};
        std::vector<uint32_t> partly(static_cast<size_t>(c.w * c.h)), wholly(partly.size());
        scalePicture(before, s, partly.data(), c.w, c.h, all);
        const Rect changed = difference(before, after);
        EXPECT_GT(changed.w, 0);
        const Rect region = regionShowing(changed, s, c.w, c.h);
        EXPECT_LT(region.w * region.h, c.w * c.h / 10) << "only the few changed cells are drawn again";
        scalePicture(after, s, partly.data(), c.w, c.h, region);
        scalePicture(after, s, wholly.data(), c.w, c.h, all);
        EXPECT_EQ(partly, wholly) << c.w << "x" << c.h;
    }
}

TEST(Picture, TheSamePictureHasNoDifference) {
    Machine pc;
    Picture a, b;
    composePicture(pc, false, a);
    composePicture(pc, false, b);
    EXPECT_EQ(difference(a, b).w, 0);
}

}  // namespace

}  // namespace window
