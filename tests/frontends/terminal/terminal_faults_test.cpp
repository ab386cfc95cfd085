// Files that fail under a game in the terminal: the game plays on, and after
// it, however it ends, one line names each file that failed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include <filesystem>
#include <sstream>

#include "frontends/terminal/terminal_session.h"
#include "pc/printable.h"
#include "tmux_pane.h"
#include "support/run.h"

namespace terminal {

namespace {

// The game with these options, its stderr into `errors`; the shell outlives
// a Ctrl+C to say the status. `launcher` goes before the program.
std::string game(const std::string& options, const std::string& errors, const std::string& launcher = "",
                 const std::string& speed = "8", bool sound = false) {
    return "trap true INT; trap '' XFSZ; env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color timeout --foreground 300 " +
           launcher + " " + KELVANO_BINARY + " --terminal" + (sound ? "" : " --mute") + " --speed " + speed +
           " --seed 77 " + options + " 2>" + quoted(errors) + "; echo \"status $?\"; sleep 60";
}

// The set-up typed as it is asked; `atChart` runs while the chart shows.
void setUp(const TmuxPane& pane, const std::function<void()>& atChart = [] {}) {
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("5 Enter");
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE", ""}) {
        if (*screen) {
            ASSERT_TRUE(pane.waitForText(screen)) << screen << "\n" << describe(pane);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            atChart();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pane.send("Space");
    }
    typeStart(pane, 45);
}

TEST(TerminalFaults, EveryFileThatFailedIsNamedOnceAfterCtrlC) {
    ScratchFolder folder;
    const std::string frames = folder / "frames";
    TmuxPane pane(80, 26,
                  game("--record /dev/full --trace /dev/full --transcript " + quoted(folder / "t.jsonl") +
                           " --frames " + quoted(frames),
                       folder / "errors"));
    // The player is told at once, on the line below the picture.
    ASSERT_TRUE(pane.waitForText("cannot write the recording /dev/full: No space left on device")) << describe(pane);
    setUp(pane, [&] { std::filesystem::remove_all(frames); });
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    pane.send("C-c");
    ASSERT_TRUE(pane.waitForText("status 130")) << describe(pane);
    EXPECT_NE(pane.text().find("kelvano: that was day 77"), std::string::npos) << describe(pane);
    EXPECT_EQ(linesOf(slurp(folder / "errors")),
              (std::vector<std::string>{"kelvano: cannot write the recording /dev/full: No space left on device",
                                        "kelvano: cannot write the trace /dev/full: No space left on device",
                                        "kelvano: cannot write into the frames folder " + frames +
                                            " (000002.png): No such file or directory"}));
}

TEST(TerminalFaults, AGameToTheResultsOnAFullDiskEndsWithStatusOneAndALineForEachFile) {
    ScratchFolder folder;
    TmuxPane pane(80, 25,
                  game("--record /dev/full --transcript /dev/full --trace /dev/full --race-chart /dev/full",
                       folder / "errors", "", "1000"));
    setUp(pane);
    ASSERT_TRUE(closeTheResults(pane, "status 1", 120)) << describe(pane);
    EXPECT_EQ(linesOf(slurp(folder / "errors")),
              (std::vector<std::string>{"kelvano: cannot write the recording /dev/full: No space left on device",
                                        "kelvano: cannot write the transcript /dev/full: No space left on device",
                                        "kelvano: cannot write the trace /dev/full: No space left on device",
                                        "kelvano: cannot write the race chart /dev/full: No space left on device"}));
}

TEST(TerminalFaults, ARecordingCutByAFullDiskReplaysToWhereItWasCut) {
    ScratchFolder folder;
    TmuxPane pane(80, 25, game("--record " + quoted(folder / "recording"), folder / "errors", "prlimit --fsize=200"));
    setUp(pane);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    pane.send("C-c");
    ASSERT_TRUE(pane.waitForText("status 130")) << describe(pane);
    // The keys written before the fault are kept beside where the recording was to go.
    const std::string named = printable(folder / "recording");
    const std::string errors = slurp(folder / "errors");
    const std::string partial = writtenIn(errors, folder / "recording");
    ASSERT_FALSE(partial.empty()) << errors;
    EXPECT_EQ(errors, "kelvano: cannot write the recording " + named + ": File too large; what was written is in " +
                          printable(partial) + "\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "recording"));
    const std::string cut = slurp(partial);
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(cut.back(), '\n');
    EXPECT_LE(cut.size(), 200u);
    // Every key it kept plays, and then it is used up: status 3, not a mistake in it, and known as cut.
    const std::string replay = std::string(KELVANO_BINARY) + " --headless --play " + quoted(partial) +
                               " 2>" + quoted(folder / "replay-errors");
    EXPECT_EQ(WEXITSTATUS(std::system(replay.c_str())), 3) << slurp(folder / "replay-errors");
    EXPECT_NE(slurp(folder / "replay-errors").find(" is cut after line "), std::string::npos);
}

// Ctrl+C after many days says what it has room for from the end: the line
// naming the day being sailed whole, and the earlier days' lines before it
// that fit whole.
TEST(TerminalFaults, AFarewellTooLongKeepsItsLastWholeLines) {
    const std::string days = "day 1 result\nday 2 result\nthat was day 3\n";
    const struct {
        size_t room;
        std::string kept;
    } cases[] = {
        {days.size(), days},
        {days.size() - 1, "day 2 result\nthat was day 3\n"},
        {std::string("day 2 result\nthat was day 3\n").size(), "day 2 result\nthat was day 3\n"},
        {20, "that was day 3\n"},
        {6, "day 3\n"},  // a last line longer than the room: its end
    };
    for (const auto& c : cases) EXPECT_EQ(farewellWithin(days, c.room), c.kept) << c.room;
}

TEST(TerminalOnTheControllingTerminal, StandardOutputRedirectedHoldsOnlyTheLinesAfterTheGame) {
    const struct {
        bool toTheResults;  // else Ctrl+C in the race
        const char* speed;
        const char* status;
    } cases[] = {{true, "1000", "status 0"}, {false, "8", "status 130"}};
    for (const auto& c : cases) {
        ScratchFolder folder;
        TmuxPane pane(80, 25, game(">" + quoted(folder / "out.txt"), folder / "errors", "", c.speed));
        setUp(pane);
        if (c.toTheResults) {
            ASSERT_TRUE(closeTheResults(pane, c.status, 120)) << describe(pane);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
            pane.send("C-c");
        }
        ASSERT_TRUE(pane.waitForText(c.status, 120)) << describe(pane);
        // The day, and after a race that finished the result to share.
        const std::string said = slurp(folder / "out.txt");
        // From the build tree of a clone, the command that works there.
        const std::string day = "kelvano: that was day 77; sail it again with: scripts/play --seed 77\n";
        if (c.toTheResults) {
            EXPECT_TRUE(said.starts_with(day + "KELVANO day 77: ")) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 2) << said;
        } else {
            EXPECT_EQ(said, day);
        }
        EXPECT_EQ(slurp(folder / "errors"), "");
        EXPECT_EQ(pane.format("#{alternate_on}"), "0\n");
    }
}

// The processor time a process has spent, in seconds; negative once it is gone.
double cpuSeconds(const std::string& pid) {
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat;
    if (!std::getline(in, stat)) return -1;
    // After the command's name in parentheses: the state, then utime and stime as fields 14 and 15.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int k = 3; k <= 15 && fields >> field; ++k)
        if (k >= 14) ticks += std::stoll(field);
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

TEST(TerminalGone, AClosedPaneEndsTheGameAtOnceWithItsWholeRecording) {
    ScratchFolder folder;
    TmuxPane pane(80, 25,
                  "echo $$ >" + quoted(folder / "pid") + "; exec env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color " +
                      KELVANO_BINARY + " --terminal --mute --seed 77 --record " + quoted(folder / "recording"));
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("5 Enter");
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
    std::string pid;
    std::ifstream(folder / "pid") >> pid;
    ASSERT_FALSE(pid.empty());
    const double before = cpuSeconds(pid);
    ASSERT_GE(before, 0);
    pane.tmux("kill-pane -t 0");
    double last = before;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        const double now = cpuSeconds(pid);
        if (now < 0) break;
        last = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_LT(cpuSeconds(pid), 0) << "the game is still running";
    EXPECT_LT(last - before, 0.5) << "the game spun the processor";
    // Finished as at any end of the game: its end line, and in its place.
    EXPECT_TRUE(slurp(folder / "recording").ends_with("key 5\nkey Enter\nend 2\n")) << slurp(folder / "recording");
}

TEST(SoundGone, TheGamePlaysOnSilentlyAfterOneLine) {
    ScratchFolder folder;
    // SDL's disk driver, writing into a full disk, stops as a device that goes away.
    TmuxPane pane(80, 25,
                  game("", folder / "errors", "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/full", "1000", true));
    setUp(pane);
    ASSERT_TRUE(closeTheResults(pane, "status 0", 120)) << describe(pane);
    EXPECT_EQ(slurp(folder / "errors"), "kelvano: the sound went away: playing on silently\n");
}

}  // namespace

}  // namespace terminal
