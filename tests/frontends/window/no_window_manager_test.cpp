#include <gtest/gtest.h>

#include <cstdlib>

#include "chart/chart_screen.h"
#include "geometry/shore.h"
#include "frontends/picture/picture.h"
#include "frontends/window/sdl_events.h"
#include "frontends/window/window_frontend.h"
#include "frontends/window/xvfb.h"
#include "state/game.h"

namespace window {
namespace {

using namespace picture;

// The window on an X server with no window manager, which does nothing of
// what SDL asks of one: the window is only ever where and as large as the
// program itself puts it.
class NoWindowManager : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("DISPLAY", x_.name().c_str(), 1);
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        game_ = std::make_unique<Game>();
        game_->pc.random.seed(1);
        chooseShore(*game_);
        drawChart(*game_);
        std::string why;
        window_ = WindowFrontend::open({.realSecondsPerVirtualSecond = 0.001}, why);
        ASSERT_TRUE(window_) << why;
        game_->pc.frontend = window_.get();
    }
    void TearDown() override {
        window_.reset();
        unsetenv("SDL_AUDIODRIVER");
    }

    // A fifth of a second of real time for the window system to act, as in a pause of the game.
    void settle() { window_->pass(game_->pc, game_->pc.clock.now() + 200 * MICROS_PER_SECOND); }

    // The screen shows, where the window is, the chart scaled for exactly that size.
    void expectThePictureFits(const Xvfb::Geometry& g) {
        Picture picture;
        composePicture(game_->pc, false, picture);
        std::vector<uint32_t> expected(static_cast<size_t>(g.w * g.h));
        scalePicture(picture, fitPicture(g.w, g.h, false, false), expected.data(), g.w, g.h, {0, 0, g.w, g.h});
        const auto screen = x_.screen();
        int wrong = 0;
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                if (screen[static_cast<size_t>((g.y + y) * Xvfb::WIDTH + g.x + x)] != expected[static_cast<size_t>(y * g.w + x)])
                    ++wrong;
        EXPECT_EQ(wrong, 0) << "of " << g.w << " x " << g.h << " at " << g.x << "," << g.y;
    }

    Xvfb x_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<WindowFrontend> window_;
};

TEST_F(NoWindowManager, ThePictureFollowsTheWindowIntoFullscreenAndBack) {
    settle();
    const Xvfb::Geometry windowed = x_.geometry(SDL_GetWindowFromID(1));
    EXPECT_LT(windowed.w, Xvfb::WIDTH);
    expectThePictureFits(windowed);

    SDL_Event altEnter = keyEvent(SDLK_RETURN, KMOD_LALT);
    SDL_PushEvent(&altEnter);
    settle();
    EXPECT_TRUE(window_->fullscreen());
    const Xvfb::Geometry full = x_.geometry(SDL_GetWindowFromID(1));
    EXPECT_EQ(full, (Xvfb::Geometry{0, 0, Xvfb::WIDTH, Xvfb::HEIGHT}));
    expectThePictureFits(full);

    SDL_Event f11 = keyEvent(SDLK_F11);
    SDL_PushEvent(&f11);
    settle();
    EXPECT_FALSE(window_->fullscreen());
    EXPECT_EQ(x_.geometry(SDL_GetWindowFromID(1)), windowed);
    expectThePictureFits(windowed);
    EXPECT_TRUE(game_->pc.keyboard.empty());  // neither key reached the game
}

}  // namespace
}  // namespace window
