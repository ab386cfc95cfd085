// The window (SDL's dummy video driver): a replay watched at different speeds,
// where the real time changes and the game does not, whatever is typed in the
// window meanwhile; the day in the title bar.

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "frontends/window/window_frontend.h"
#include "pc/text_sink.h"
#include "support/player.h"
#include "script/recording.h"
#include "replay/replay_frontend.h"

namespace {

constexpr uint32_t SEED = 77;
constexpr int32_t STEPS = 1;  // the set-up and the first race step: some seconds of the game's time

class InAWindow : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("SDL_AUDIODRIVER");
    }
};

// The set-up played by an in-process player at difficulty 10, recorded.
std::string recordedSetUp() {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = STEPS;
    StringSink recording;
    Recorder recorder(recording, SEED);
    g.pc.keyboard.onPress = [&](KeyCode k, Micros stamp) { recorder.key(k, stamp); };
    Player player(g, {{1, Player::When::inTheMiddle, 'x'}}, "10");
    runOn(g, player, SEED);
    recorder.end();
    return recording.text();
}

void type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    SDL_PushEvent(&e);
}

// The window holds the last screen until a key: the watcher presses one.
class Watcher : public Frontend {
public:
    explicit Watcher(Frontend& window) : window_(window) {}
    void show(Machine& pc, Wait wait) override {
        if (wait == Wait::end) type("q");  // Escape or Q closes the results
        window_.show(pc, wait);
    }
    void pass(Machine& pc, Micros until) override { window_.pass(pc, until); }
    void awaitKey(Machine& pc) override { window_.awaitKey(pc); }
    void tone(const Tone& t) override { window_.tone(t); }

private:
    Frontend& window_;
};

Written watchInWindow(const std::string& recording, double speed) {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    g.pc.stepLimit = STEPS;
    const uint32_t seed = pressRecording(g, recording);
    g.pc.keyboard.lock();
    std::string why;
    auto frontend = window::WindowFrontend::open({.mute = true, .realSecondsPerVirtualSecond = 1.0 / speed}, why);
    if (!frontend) throw std::runtime_error("no window: " + why);
    // Somebody types in the window while the replay runs.
    type("q");
    type("7");
    Watcher watcher(*frontend);
    ReplayFrontend replay(watcher);
    return runOn(g, replay, seed);
}

TEST_F(InAWindow, HalfOnceAndEightTimesAsFastPlayTheSameGame) {
    const std::string recording = recordedSetUp();
    auto game = std::make_unique<Game>();
    game->pc.stepLimit = STEPS;
    headless::HeadlessFrontend headless;
    const Written expected = runOn(*game, headless, pressRecording(*game, recording));
    ASSERT_EQ(expected.status, 4);
    ASSERT_NE(expected.trace.find("\"type\":\"step\""), std::string::npos);

    for (const double speed : {0.5, 1.0, 8.0}) {
        const Written watched = watchInWindow(recording, speed);
        EXPECT_EQ(watched.status, expected.status) << speed;
        EXPECT_TRUE(watched.trace == expected.trace) << "the traces differ at speed " << speed;
        EXPECT_TRUE(watched.transcript == expected.transcript) << "the transcripts differ at speed " << speed;
    }
}

TEST_F(InAWindow, TheTitleBarNamesTheDay) {
    std::string why;
    auto frontend = window::WindowFrontend::open({.mute = true, .title = "KELVANO - day 1234"}, why);
    ASSERT_TRUE(frontend) << why;
    std::vector<std::string> titles;
    for (Uint32 id = 1; id <= 16; ++id)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) titles.emplace_back(SDL_GetWindowTitle(w));
    EXPECT_EQ(titles, std::vector<std::string>{"KELVANO - day 1234"});
}

}  // namespace
