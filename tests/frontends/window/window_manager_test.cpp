#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "flow/title.h"
#include "frontends/picture/canvas.h"
#include "frontends/window/sdl_events.h"
#include "frontends/window/status_overlay.h"
#include "frontends/window/window_frontend.h"
#include "frontends/window/xvfb.h"
#include "state/game.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using namespace picture;
using Clock = std::chrono::steady_clock;

constexpr uint32_t STATUS_GREY = 0xAAAAAA;

// A window manager on the test's own X server, framing each new window
// with its title bar; gone with the object. twm is told to place windows
// itself rather than ask for a click, in the one font Xvfb has; openbox, of
// today's managers, names its own window on the root, so the window's
// fullscreen is SDL's.
class ManagerProcess {
public:
    ManagerProcess(const std::string& manager, const std::string& display)
        : config_(fs::temp_directory_path() / ("kelvano-twmrc-" + std::to_string(getpid()))) {
        std::ofstream(config_) << "RandomPlacement\nUsePPosition \"on\"\n";
        for (const char* font : {"TitleFont", "ResizeFont", "MenuFont", "IconFont", "IconManagerFont"})
            std::ofstream(config_, std::ios::app) << font << " \"fixed\"\n";
        pid_ = fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            setenv("DISPLAY", display.c_str(), 1);
            if (manager == "twm")
                execlp("twm", "twm", "-f", config_.c_str(), static_cast<char*>(nullptr));
            else
                execlp(manager.c_str(), manager.c_str(), "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ManagerProcess() {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        fs::remove(config_);
    }
    ManagerProcess(const ManagerProcess&) = delete;
    ManagerProcess& operator=(const ManagerProcess&) = delete;

private:
    fs::path config_;
    pid_t pid_ = -1;
};

// The window on an X server with a window manager running, which frames it
// and may move it; the title screen's key wait of day 5, the game's time a
// thousand times faster.
class WindowManager : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        setenv("DISPLAY", x_.name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<Game>();
        // A window shown while the manager is still starting may never be
        // mapped, and SDL waits for that without end.
        const auto giveUp = Clock::now() + std::chrono::seconds(60);
        while (!x_.managed(std::string(GetParam()) == "openbox") && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(x_.managed(std::string(GetParam()) == "openbox")) << GetParam() << " never started";
        std::string why;
        window_ = WindowFrontend::open({.realSecondsPerVirtualSecond = 0.001, .title = "KELVANO - day 5"}, why);
        ASSERT_TRUE(window_) << why;
        game_->pc.frontend = window_.get();
        // Framed before the status line is said, so that it shows its full few seconds.
        ASSERT_TRUE(passUntil([&] { return x_.framed(sdlWindow()); })) << GetParam() << " never framed the window";
        game_->pc.text.setColours(7, 5, 5);
        showTitle(*game_);
        game_->pc.text.showCursor(false);  // no blinking: the picture stays one
        window_->show(game_->pc, Wait::key);
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    static SDL_Window* sdlWindow() { return SDL_GetWindowFromID(1); }

    // Lets time pass in short waits until `done`; false after a generous while without.
    template <typename Done>
    bool passUntil(Done done) {
        const auto giveUp = Clock::now() + std::chrono::seconds(120);
        while (Clock::now() < giveUp) {
            if (done()) return true;
            window_->pass(game_->pc, game_->pc.clock.now() + 10 * MICROS_PER_SECOND);  // 10 ms of real time
        }
        return done();
    }

    // The X server's pixels where the window is.
    struct Shot {
        std::vector<uint32_t> pixels;
        Xvfb::Geometry at;
    };
    Shot shot() {
        Shot s{{}, x_.geometry(sdlWindow())};
        const auto screen = x_.screen();
        for (int y = 0; y < s.at.h; ++y)
            for (int x = 0; x < s.at.w; ++x) {
                const int sx = s.at.x + x, sy = s.at.y + y;
                const bool on = sx >= 0 && sy >= 0 && sx < Xvfb::WIDTH && sy < Xvfb::HEIGHT;
                s.pixels.push_back(on ? screen[static_cast<size_t>(sy * Xvfb::WIDTH + sx)] : 0);
            }
        return s;
    }
    // The window as the game's picture alone would fill it, with nothing over it.
    std::vector<uint32_t> alone(const Xvfb::Geometry& g) {
        Canvas canvas;
        canvas.update(game_->pc, true, g.w, g.h, {});
        return canvas.pixels();
    }

    // The status line's light grey words show below the emulated screen, every pixel above them the
    // picture's; then the line fades and the window is the picture alone.
    void expectTheLineBelowTheScreenThenFading() {
        Shot s;
        int grey = 0;
        Rect band;
        ASSERT_TRUE(passUntil([&] {
            s = shot();
            band = StatusOverlay::band(fitPicture(s.at.w, s.at.h, false, false).shown, s.at.w, s.at.h);
            grey = 0;
            for (int y = band.y; y < s.at.h; ++y)
                for (int x = 0; x < s.at.w; ++x) grey += s.pixels[static_cast<size_t>(y * s.at.w + x)] == STATUS_GREY;
            return grey > 200;
        })) << "no status line below the picture: " << grey << " grey pixels";
        const Scaling fit = fitPicture(s.at.w, s.at.h, false, false);
        const int screenBottom =
            fit.shown.y + fit.shown.h * (Picture::FRAME_Y + Picture::SCREEN_HEIGHT) / Picture::HEIGHT;
        EXPECT_GE(band.y, screenBottom);
        const std::vector<uint32_t> picture = alone(s.at);
        int differ = 0;
        for (int y = 0; y < band.y; ++y)
            for (int x = 0; x < s.at.w; ++x) {
                const size_t k = static_cast<size_t>(y * s.at.w + x);
                differ += s.pixels[k] != picture[k];
            }
        EXPECT_EQ(differ, 0) << "of " << s.at.w << " x " << band.y << " above the line";
        EXPECT_TRUE(passUntil([&] {
            const Shot now = shot();
            return now.pixels == alone(now.at);
        })) << "the status line never faded";
    }

    Xvfb x_;
    ManagerProcess manager_{GetParam(), x_.name()};
    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowFrontend> window_;
};

TEST_P(WindowManager, TheStatusLineShowsBelowTheScreenInTheFramedWindowAndInFullscreen) {
    ASSERT_FALSE(window_->fullscreen());
    EXPECT_EQ(window_->lineBelowThePicture(), "day 5 - any key goes on");
    const Xvfb::Geometry windowed = x_.geometry(sdlWindow());
    EXPECT_LT(windowed.w, Xvfb::WIDTH);
    expectTheLineBelowTheScreenThenFading();

    // F11, out of the manager's frame; the line is said again at the new size.
    SDL_Event f11 = keyEvent(SDLK_F11);
    SDL_PushEvent(&f11);
    ASSERT_TRUE(passUntil([&] {
        return window_->fullscreen() && x_.geometry(sdlWindow()) == Xvfb::Geometry{0, 0, Xvfb::WIDTH, Xvfb::HEIGHT};
    })) << x_.geometry(sdlWindow()).w << " x " << x_.geometry(sdlWindow()).h;
    // SDL's own fullscreen where the manager names itself on the root (openbox), the frontend's by hand where not.
    const bool bySdl = (SDL_GetWindowFlags(sdlWindow()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    EXPECT_EQ(bySdl, std::string(GetParam()) == "openbox");
    expectTheLineBelowTheScreenThenFading();
    EXPECT_TRUE(game_->pc.keyboard.empty());  // the key never reached the game
}

INSTANTIATE_TEST_SUITE_P(Managers, WindowManager, ::testing::Values("twm", "openbox"));

}  // namespace
}  // namespace window
