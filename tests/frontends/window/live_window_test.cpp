#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "frontends/window/xvfb.h"
#include "support/run.h"

namespace window {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The program in a window on an X server of its own with no window manager,
// played with the keys a player types there (xdotool), read by its title bar.
class LiveWindow {
public:
    // `options` after --window; the files the run writes go into folder().
    explicit LiveWindow(const std::vector<std::string>& options)
        : folder_(folderFor(testing::UnitTest::GetInstance()->current_test_info()->name())) {
        pid_ = fork();
        if (pid_ == 0) {
            setenv("DISPLAY", x_.name().c_str(), 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            unsetenv("SDL_VIDEODRIVER");
            std::freopen((folder_ / "out.txt").c_str(), "w", stdout);
            std::freopen((folder_ / "errors.txt").c_str(), "w", stderr);
            std::vector<const char*> argv = {KELVANO_BINARY, "--window"};
            for (const std::string& o : options) argv.push_back(o.c_str());
            argv.push_back(nullptr);
            execv(KELVANO_BINARY, const_cast<char* const*>(argv.data()));
            _exit(127);
        }
        // Mapped, not only named: the keys go to the window that has the focus.
        id_ = xdotool("search --sync --onlyvisible --name KELVANO");
        id_ = id_.substr(0, id_.find('\n'));
    }
    ~LiveWindow() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        fs::remove_all(folder_);
    }

    // The folder of the test's files, made afresh.
    static fs::path folderFor(const std::string& test) {
        const fs::path folder = fs::temp_directory_path() / ("kelvano-window-" + std::to_string(getpid()) + "-" + test);
        fs::remove_all(folder);
        fs::create_directories(folder);
        return folder;
    }
    fs::path file(const std::string& name) const { return folder_ / name; }

    std::string title() { return xdotool("getwindowname " + id_); }

    // Waits until the title bar holds `text`; false after a while without.
    bool awaitTitle(const std::string& text, int seconds = 120) {
        const auto giveUp = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < giveUp) {
            if (title().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void key(const std::string& keys) { xdotool("windowfocus --sync " + id_ + " key --delay 40 " + keys); }
    void type(const std::string& text) { xdotool("windowfocus --sync " + id_ + " type --delay 40 '" + text + "'"); }
    // A line entry's answer, ended by Enter.
    void answer(const std::string& text) {
        type(text);
        key("Return");
    }

    // The exit status once the program has ended, -1 when it does not within a while.
    int status(int seconds = 30) {
        const auto giveUp = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < giveUp) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    void stop() { kill(pid_, SIGTERM); }

private:
    std::string xdotool(const std::string& arguments) {
        const std::string command = "DISPLAY=" + x_.name() + " xdotool " + arguments + " 2>/dev/null";
        std::string out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char buffer[256];
            while (fgets(buffer, sizeof buffer, p)) out += buffer;
            pclose(p);
        }
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }

    Xvfb x_;
    fs::path folder_;
    pid_t pid_ = -1;
    std::string id_;
};

// The seconds a recording waits before its first key.
double firstWait(const std::string& recording) {
    std::istringstream lines(recording);
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("wait ", 0) == 0) return std::stod(line.substr(5));
    return -1;
}

// The set-up of day 7 at difficulty 10, the help opened at the first entry
// (closed by Escape) for three seconds of real time, 150 of the game's at
// speed 50 were they counted, and at the start dialog (closed by F1).
void sailDaySevenWithTheHelpTwice(LiveWindow& w) {
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    w.key("F1");
    ASSERT_TRUE(w.awaitTitle("help: F1 or Escape goes back to the game")) << w.title();
    w.type("yes");  // dropped, as every key but F1 and Escape while the help shows
    std::this_thread::sleep_for(std::chrono::seconds(3));
    w.key("Escape");
    ASSERT_TRUE(w.awaitTitle("KELVANO - day 7 - takes 1 is easy, 10 is hard \xC2\xB7 type your answer, then Enter"))
        << w.title();
    w.answer("10");
    ASSERT_TRUE(w.awaitTitle("any key goes on")) << w.title();
    w.key("Return Return Return Return");
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    w.key("F1");
    ASSERT_TRUE(w.awaitTitle("help:")) << w.title();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    w.key("F1");
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    w.answer("C");
    w.answer("45");
    w.answer("1");
}

TEST(LiveWindow, TheHelpOpenedTwiceLeavesTheGameAsTheSameKeysWithoutIt) {
    const fs::path folder = LiveWindow::folderFor("help");
    const std::string recording = (folder / "recording.txt").string(), live = (folder / "live.jsonl").string();
    LiveWindow w({"--seed", "7", "--speed", "50", "--record", recording, "--trace", live});
    sailDaySevenWithTheHelpTwice(w);
    // A day named by an option ends with its results: the place and the race's time.
    ASSERT_TRUE(w.awaitTitle("Escape or Q: close")) << w.title();
    EXPECT_TRUE(std::regex_match(
        w.title(), std::regex("KELVANO - day 7 - [1-6](st|nd|rd|th) of 6 \xC2\xB7 race [0-9]+ h [0-9]+ min \xC2\xB7 Escape or Q: close")))
        << w.title();
    w.key("q");
    EXPECT_EQ(w.status(), 0);

    const std::string keys = slurp(recording);
    EXPECT_EQ(keys.find("F1"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("Escape"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("key y"), std::string::npos) << keys;
    // The title's pause and the typing, not the help's three seconds.
    EXPECT_LT(firstWait(keys), 100.0) << keys;

    const std::string replayed = (folder / "replayed.jsonl").string();
    const std::string command = std::string(KELVANO_BINARY) + " --headless --play " + recording + " --trace " + replayed;
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string liveTrace = slurp(live);
    EXPECT_GT(liveTrace.size(), 10000u);
    EXPECT_TRUE(liveTrace == slurp(replayed)) << "the replay of the recording differs from the live game";
    fs::remove_all(folder);
}

TEST(LiveWindow, EnterOnTheResultsSailsAnotherDay) {
    LiveWindow w({"--speed", "50"});
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    const std::string firstTitle = w.title();  // KELVANO - day N - ...
    const std::string day = firstTitle.substr(0, firstTitle.find(" - ", 8));
    w.answer("10");
    w.key("Return Return Return Return");
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    w.answer("C");
    w.answer("45");
    w.answer("1");
    ASSERT_TRUE(w.awaitTitle(" min \xC2\xB7 Enter: another day \xC2\xB7 Escape or Q: close")) << w.title();
    EXPECT_TRUE(w.title().starts_with(day + " - ")) << w.title();
    w.key("Return");
    // The next day's title screen and difficulty, on a seed of its own.
    ASSERT_TRUE(w.awaitTitle("type your answer, then Enter")) << w.title();
    EXPECT_EQ(w.title().find(day + " "), std::string::npos) << w.title();
    w.stop();  // as the desktop ends a program: the window closes
    EXPECT_EQ(w.status(), 0);
    const std::string said = slurp(w.file("out.txt"));
    EXPECT_EQ(said.find("kelvano: that was day " + day.substr(std::string("KELVANO - day ").size()) + ";"), 0u) << said;
    // The first day's line and its result; the second day's line, its race not sailed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 3) << said;
    EXPECT_NE(said.find("\nKELVANO day " + day.substr(std::string("KELVANO - day ").size()) + ": "), std::string::npos)
        << said;
}

TEST(LiveWindow, AReplayNamesTheDayItReplaysInTheTitleBar) {
    const fs::path folder = LiveWindow::folderFor("replay-keys");
    const std::string keys = (folder / "keys.txt").string();
    // The forecast stays a minute before the recorded key goes on.
    std::ofstream(keys) << "line 9\nwait 60\nkey Space\n";
    LiveWindow w({"--seed", "4711", "--play", keys});
    EXPECT_TRUE(w.awaitTitle("KELVANO - replay of day 4711")) << w.title();
    EXPECT_EQ(w.title(), "KELVANO - replay of day 4711");
    w.stop();
    EXPECT_EQ(w.status(), 0);
    fs::remove_all(folder);
}

}  // namespace
}  // namespace window
