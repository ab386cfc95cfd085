// Signals that end a game in a terminal: every one gives the terminal back
// as it was (its modes by `stty -a`, the normal screen) and finishes the
// files as the end of a game does; all but a closed pipe say which signal
// it was. Killed outright, the game leaves the part written as NAME.partial.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/files_support.h"
#include "frontends/terminal/tmux_pane.h"
#include "script/script.h"
#include "support/run.h"

namespace {

using files::Folder;
using terminal::describe;
using terminal::TmuxPane;
namespace fs = std::filesystem;

// A game in the pane, in the folder, whose process id is in `pid`; the
// terminal's modes before and after it in `before` and `after`.
std::string gameIn(const Folder& f) {
    return "cd " + quoted(f.path()) + " && ulimit -c 0; stty -a > before; sh -c 'echo $$ > pid; exec env -u DISPLAY " +
           "-u WAYLAND_DISPLAY TERM=tmux-256color " + quoted(KELVANO_BINARY) +
           " --terminal --mute --seed 5 --record rec.txt --trace t.jsonl 2>errors'; echo \"status $?\"; stty -a > after.tmp && mv after.tmp after; "
           "sleep 60";
}

// The game started, two keys typed and recorded; its process id.
pid_t startedGame(const Folder& f, const TmuxPane& pane) {
    if (!pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) return 0;
    pane.send("5 Enter");
    if (!pane.waitForText("WEATHER FORECAST")) return 0;
    pid_t pid = 0;
    std::ifstream(f / "pid") >> pid;
    return pid;
}

TEST(EndingSignals, EverySignalRestoresTheTerminalAndFinishesTheFiles) {
    for (const int signal : {SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXCPU, SIGVTALRM}) {
        const std::string name = std::string("SIG") + sigabbrev_np(signal);
        Folder f;
        f.write("rec.txt", "an old recording\n");
        TmuxPane pane(80, 25, gameIn(f));
        const pid_t pid = startedGame(f, pane);
        ASSERT_GT(pid, 0) << describe(pane);
        ASSERT_EQ(kill(pid, signal), 0);
        ASSERT_TRUE(pane.waitForText("status " + std::to_string(128 + signal))) << name << "\n" << describe(pane);
        for (int tries = 0; tries < 200 && !fs::exists(f / "after"); ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(slurp(f / "after"), slurp(f / "before")) << name;
        EXPECT_FALSE(slurp(f / "before").empty());
        EXPECT_EQ(pane.format("#{alternate_on}"), "0\n") << name;
        EXPECT_EQ(slurp(f / "errors"), signal == SIGPIPE ? "" : "kelvano: ended by " + name + "\n");
        // The recording whole, with its end line, in its place; the trace in whole lines.
        const std::string recording = slurp(f / "rec.txt");
        EXPECT_TRUE(recording.ends_with("\nkey 5\nkey Enter\nend 2\n")) << name << ": " << recording;
        const auto parsed = parseScript(recording);
        ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << recording;
        EXPECT_EQ(std::get<Script>(parsed).cutAfterLine, std::nullopt);
        EXPECT_TRUE(fs::exists(f / "t.jsonl")) << name;
        const std::string trace = slurp(f / "t.jsonl");
        EXPECT_TRUE(trace.empty() || trace.back() == '\n') << name;
        // Nothing beside them: neither the run's temporary files nor its locks.
        for (const std::string& file : {std::string("rec.txt"), std::string("t.jsonl")})
            for (const std::string& beside : {"." + std::to_string(pid) + ".partial", std::string(".lock")})
                EXPECT_FALSE(fs::exists(f / (file + beside))) << name << ": " << file << beside;
    }
}

TEST(EndingSignals, AClosedPipeOnStandardOutputEndsQuietlyAfterTheTerminalAndTheFiles) {
    // The game plays on the controlling terminal; its standard output is a
    // pipe nobody reads, and its first line there, after the results, meets SIGPIPE.
    Folder f;
    TmuxPane pane(80, 25,
                  "cd " + quoted(f.path()) + " && stty -a > before; bash -c 'env -u DISPLAY -u WAYLAND_DISPLAY "
                  "TERM=tmux-256color " + quoted(KELVANO_BINARY) +
                      " --terminal --mute --speed 1000 --seed 5 --record rec.txt 2>errors | true; "
                      "echo \"status ${PIPESTATUS[0]}\"'; stty -a > after.tmp && mv after.tmp after; sleep 60");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("5 Enter");
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE"}) {
        ASSERT_TRUE(pane.waitForText(screen)) << screen << "\n" << describe(pane);
        pane.send("Space");
    }
    // The chart, then the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    pane.send("Space");
    ASSERT_NO_FATAL_FAILURE(terminal::typeStart(pane, 45));
    ASSERT_TRUE(terminal::closeTheResults(pane, "status " + std::to_string(128 + SIGPIPE), 120)) << describe(pane);
    for (int tries = 0; tries < 200 && !fs::exists(f / "after"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(f / "after"), slurp(f / "before"));
    EXPECT_EQ(pane.format("#{alternate_on}"), "0\n");
    EXPECT_EQ(slurp(f / "errors"), "");
    const auto parsed = parseScript(slurp(f / "rec.txt"));
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << slurp(f / "rec.txt");
    EXPECT_EQ(std::get<Script>(parsed).cutAfterLine, std::nullopt) << slurp(f / "rec.txt");
}

TEST(EndingSignals, AGameKilledOutrightLeavesItsKeysAsThePartialRecording) {
    Folder f;
    f.write("rec.txt", "an old recording\n");
    TmuxPane pane(80, 25, gameIn(f));
    const pid_t pid = startedGame(f, pane);
    ASSERT_GT(pid, 0) << describe(pane);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    ASSERT_TRUE(pane.waitForText("status 137")) << describe(pane);
    // Nothing could be finished: the old recording is as it was, the keys beside it.
    EXPECT_EQ(slurp(f / "rec.txt"), "an old recording\n");
    const std::string own = "rec.txt." + std::to_string(pid) + ".partial";
    const std::string part = slurp(f / own);
    EXPECT_TRUE(part.ends_with("\nkey 5\nkey Enter\n")) << part;
    // It replays as a cut recording: the keys it has, then the line that says so.
    const int status = files::shellStatus(std::string(KELVANO_BINARY) + " --headless --play " +
                                          quoted(f / own) + " 2>" + quoted(f / "replay-errors"));
    EXPECT_EQ(status, 3);
    EXPECT_NE(slurp(f / "replay-errors").find(own + " is cut after line "), std::string::npos)
        << slurp(f / "replay-errors");
}

TEST(EndingSignals, AFileAtItsSizeLimitIsAWriteFaultAndTheGamePlaysOn) {
    // The limit's signal is not ignored by the shell here: the program ignores it itself.
    Folder f;
    TmuxPane pane(80, 26,
                  // The shell outlives Ctrl+C; stderr goes through a pipe, which knows no size limit.
                  "trap true INT; cd " + quoted(f.path()) + " && mkfifo errors.fifo && { cat errors.fifo > errors & "
                      "prlimit --fsize=70 env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color " + quoted(KELVANO_BINARY) +
                      " --terminal --mute --seed 5 --record big.txt 2>errors.fifo; echo \"status $?\"; wait; }; sleep 60");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("5 Enter");
    // The recording's first key does not fit: the player is told at once.
    ASSERT_TRUE(pane.waitForText("cannot write the recording big.txt: File too large")) << describe(pane);
    ASSERT_TRUE(pane.waitForText("WEATHER FORECAST")) << describe(pane);
    pane.send("C-c");
    ASSERT_TRUE(pane.waitForText("status 130")) << describe(pane);
    const std::string errors = slurp(f / "errors");
    const std::string partial = writtenIn(errors, "big.txt");
    ASSERT_FALSE(partial.empty()) << errors;
    EXPECT_EQ(errors, "kelvano: cannot write the recording big.txt: File too large; what was written is in " + partial + "\n");
    const std::string part = slurp(f / partial);
    EXPECT_FALSE(part.empty());
    EXPECT_EQ(part.back(), '\n');
    EXPECT_TRUE(part.ends_with("\nseed 5\n")) << part;
    EXPECT_FALSE(fs::exists(f / "big.txt"));
}

}  // namespace
