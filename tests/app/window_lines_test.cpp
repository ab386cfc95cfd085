// What a library says on stderr while the window opens comes through the
// program's one-line rule: joined to the line that says why the window
// failed, made printable, after our own prefix.
#include <gtest/gtest.h>

#include <string>

#include "support/run.h"

namespace {

TEST(WindowLines, ALibrarysLineJoinsTheOneLineThatSaysWhyTheWindowFailed) {
    // Wayland's client library says where it looked for its socket before SDL gives up.
    const ProgramRun r = runProgram({"--window", "--mute"}, "",
                                    "env -u XDG_RUNTIME_DIR -u DISPLAY WAYLAND_DISPLAY=wayland-none SDL_VIDEODRIVER=wayland");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(linesOf(r.errors).size(), 1u) << r.errors;
    EXPECT_TRUE(r.errors.starts_with("kelvano: cannot open a window: ")) << r.errors;
    EXPECT_NE(r.errors.find("; error: XDG_RUNTIME_DIR is invalid or not set"), std::string::npos) << r.errors;
}

}  // namespace
