// The X server going away under a window game: the program ends at once
// with status 1 and one line, and the recording holds every key typed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "frontends/window/xvfb.h"
#include "support/run.h"

namespace window {
namespace {

TEST(DisplayLost, TheGameEndsWithOneLineAndItsWholeRecording) {
    Xvfb x;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("kelvano-display-lost-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string game = "cd '" + folder.string() + "' && exec env DISPLAY=" + x.name() +
                             " SDL_VIDEODRIVER=x11 " + KELVANO_BINARY +
                             " --window --mute --seed 5 --record recording >out 2>errors";
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    // Keys go to the window under the pointer, there being no window manager.
    const std::string xdotool = "DISPLAY=" + x.name() + " xdotool ";
    // While the game runs, its recording grows beside where it goes.
    for (int tries = 0; tries < 100 && slurp(folder / "recording.partial").find("seed 5") == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::string keys = xdotool + "mousemove 640 512 && " + xdotool + "type 7 && " + xdotool + "key Return";
    ASSERT_EQ(std::system(keys.c_str()), 0);
    for (int tries = 0; tries < 100 && slurp(folder / "recording.partial").find("key Enter") == std::string::npos; ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));

    x.stop();
    int raw = 0;
    pid_t ended = 0;
    // Ten seconds, on a loaded machine.
    for (int tries = 0; tries < 200 && ended == 0; ++tries) {
        ended = waitpid(pid, &raw, WNOHANG);
        if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ended == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &raw, 0);
        FAIL() << "the game went on without its display";
    }
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    EXPECT_EQ(slurp(folder / "errors"), "kelvano: the display went away, and the game with it\n");
    const std::string recording = slurp(folder / "recording");
    EXPECT_NE(recording.find("key 7\n"), std::string::npos) << recording;
    EXPECT_TRUE(recording.ends_with("key Enter\nend 2\n")) << recording;
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace window
