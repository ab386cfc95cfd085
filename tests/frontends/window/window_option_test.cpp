/*
 * Runs the built program as a child process through the shell and judges it by what it prints and,
 * in the first test, by its exit status.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

TEST(WindowOption, WithoutADisplayItSaysSoAndEndsWithStatusOne) {
    // env removes the variables for the child alone, so the result does not depend on the desktop
    // the tests run under.
    const std::string command = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ") + KELVANO_BINARY +
                                " --window 2>&1 </dev/null";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) said += buffer;
    const int status = pclose(p);
    // pclose gives a wait status, whose exit code means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "kelvano: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)\n");
}

// What the program says on stderr in the first two seconds of a window game
// with no display and no sound card.
std::string errorsOfAWindowGame(const std::string& options) {
    // The order of redirections matters: stderr takes over the pipe first, then stdout is thrown
    // away. The other way round both would be lost.
    const std::string command = std::string("env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver timeout 2 ") +
                                KELVANO_BINARY + " --window --seed 1 " + options + " 2>&1 >/dev/null </dev/null";
    FILE* p = popen(command.c_str(), "r");
    std::string said;
    char buffer[256];
    while (p && fgets(buffer, sizeof buffer, p)) said += buffer;
    if (p) pclose(p);
    return said;
}

TEST(WindowOption, MutedItOpensNoSoundCardAndSaysNothingOfIt) {
    // The loud run shows that the missing sound card is reported at all; without it the empty
    // muted output would prove little.
    const std::string loud = errorsOfAWindowGame("");
    EXPECT_NE(loud.find("kelvano: no sound ("), std::string::npos) << loud;
    EXPECT_EQ(errorsOfAWindowGame("--mute"), "");
}

}  // namespace
