#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "frontends/window/window_frontend.h"
#include "frontends/window/window_icon.h"

namespace window {
namespace {

std::string run(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
    pclose(pipe);
    return out;
}

// An X server of the test's own, on the first free display, for what only
// the window system keeps: the icon the taskbar and the window switcher show.
class XServer {
public:
    XServer() {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("kelvano-display-" + std::to_string(getpid()));
        pid_ = std::atoi(run("sh -c 'Xvfb -displayfd 3 -nolisten tcp -screen 0 800x600x24 3>\"$1\" >/dev/null "
                             "2>&1 & echo $!' sh " + file.string())
                             .c_str());
        for (int tries = 0; tries < 100 && display_.empty(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(file);
            std::getline(in, display_);
        }
        std::filesystem::remove(file);
    }
    ~XServer() {
        if (pid_ > 0) kill(pid_, SIGTERM);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    std::string display() const { return display_.empty() ? "" : ":" + display_; }

private:
    int pid_ = 0;
    std::string display_;
};

TEST(WindowIcon, IsTheGamesIconForTheWindowSystem) {
    const XServer x;
    ASSERT_NE(x.display(), "") << "Xvfb did not start";
    setenv("DISPLAY", x.display().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::string why;
    auto window = WindowFrontend::open({.mute = true, .title = "kelvano icon test"}, why);
    ASSERT_TRUE(window) << why;
    SDL_PumpEvents();

    const std::string said = run("xprop -display " + x.display() +
                                 " -notype -name 'kelvano icon test' -f _NET_WM_ICON 32c _NET_WM_ICON 2>&1");
    window.reset();
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("DISPLAY");

    // _NET_WM_ICON = width, height, then the ARGB pixels row by row.
    const size_t equals = said.find(" = ");
    ASSERT_NE(equals, std::string::npos) << said;
    std::vector<uint32_t> words;
    std::istringstream in(said.substr(equals + 3));
    for (std::string word; std::getline(in, word, ',');) words.push_back(static_cast<uint32_t>(std::stoul(word)));
    ASSERT_EQ(words.size(), 2u + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
    EXPECT_EQ(words[0], static_cast<uint32_t>(WINDOW_ICON_SIZE));
    EXPECT_EQ(words[1], static_cast<uint32_t>(WINDOW_ICON_SIZE));
    const std::vector<uint32_t> expected(WINDOW_ICON, WINDOW_ICON + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE);
    EXPECT_EQ(std::vector<uint32_t>(words.begin() + 2, words.end()), expected);
}

// The icon is drawn in the chart's colours alone, on its blue, with clear corners.
TEST(WindowIcon, IsDrawnInTheChartsFourColoursOnItsBlue) {
    const auto at = [](int x, int y) { return WINDOW_ICON[y * WINDOW_ICON_SIZE + x]; };
    for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; ++i) {
        const uint32_t p = WINDOW_ICON[i];
        EXPECT_TRUE(p == 0 || p == 0xFF0000AA || p == 0xFF55FFFF || p == 0xFFFF55FF || p == 0xFFFFFFFF) << i;
    }
    const int last = WINDOW_ICON_SIZE - 1;
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{last, 0}, std::pair{0, last}, std::pair{last, last}})
        EXPECT_EQ(at(x, y), 0u);
    EXPECT_EQ(at(2, WINDOW_ICON_SIZE / 2), 0xFF0000AAu);
    std::map<uint32_t, int> seen;
    for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; ++i) ++seen[WINDOW_ICON[i]];
    EXPECT_EQ(seen.size(), 5u);  // clear, blue, cyan, magenta and white
}

}  // namespace
}  // namespace window
