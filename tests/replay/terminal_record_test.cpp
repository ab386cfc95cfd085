// A game played in the terminal under tmux with --record, then replayed
// headless with --play: the same trace, the same screens, the same results;
// and replayed in the terminal at the pace the player took.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "frontends/terminal/tmux_pane.h"
#include "support/run.h"

namespace {

using terminal::describe;
using terminal::readTranscript;
using terminal::ScratchFolder;
using terminal::TmuxPane;
using terminal::typeStart;

constexpr unsigned SEED = 1234;

TEST(TerminalRecording, ReplaysHeadlessAsTheSameGame) {
    ScratchFolder folder;
    const std::string game = "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color COLORTERM=truecolor "
                             "timeout --foreground 300 " + std::string(KELVANO_BINARY) +
                             " --terminal --mute --speed 8 --seed " + std::to_string(SEED) + " --record " +
                             quoted(folder / "recording") + " --trace " + quoted(folder / "live.trace") +
                             " --transcript " + quoted(folder / "live.transcript") + "; echo \"status $?\"; sleep 60";
    TmuxPane pane(80, 25, game);
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(pane);
    pane.send("9 Enter");
    // The forecast, the tide, the wind data and the chart, one key each as they show.
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE", ""}) {
        if (*screen) {
            ASSERT_TRUE(pane.waitForText(screen)) << screen << "\n" << describe(pane);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        pane.send("Space");
    }
    ASSERT_NO_FATAL_FAILURE(typeStart(pane, 44));

    // In the race: a key, and the helm dialog it opens answered question by question.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    pane.send("x");
    const std::pair<const char*, const char*> answers[] = {
        {"WANT TO TACK?", "N Enter"},       {"OR SAIL POWER?", "N Enter"}, {"CHANGE SAIL POWER ?", "N Enter"},
        {"WANT SPINNAKER?", "Y Enter"},     {"HEAD DIRECTLY FOR MARK?", "Y Enter"},
    };
    std::set<std::string> answered;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool dialogDone = false;
    while (!dialogDone && std::chrono::steady_clock::now() < until) {
        const std::string shown = pane.text();
        for (const auto& [question, answer] : answers) {
            if (shown.find(question) == std::string::npos || answered.count(question)) continue;
            answered.insert(question);
            pane.send(answer);
        }
        dialogDone = (answered.count("OR SAIL POWER?") || answered.count("HEAD DIRECTLY FOR MARK?")) &&
                     shown.find("ENTER Y OR N") == std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ASSERT_TRUE(dialogDone) << describe(pane);

    ASSERT_TRUE(terminal::closeTheResults(pane, "status 0", 180)) << describe(pane);
    EXPECT_NE(pane.text().find("kelvano: that was day 1234; sail it again with: scripts/play --seed 1234"),
              std::string::npos)
        << describe(pane);

    const std::string replay = std::string(KELVANO_BINARY) + " --headless --play " + quoted(folder / "recording") +
                               " --trace " + quoted(folder / "replay.trace") + " --transcript " +
                               quoted(folder / "replay.transcript") + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(replay.c_str()), 0);
    const std::string liveTrace = slurp(folder / "live.trace");
    ASSERT_NE(liveTrace.find("\"type\":\"results\""), std::string::npos);
    EXPECT_TRUE(liveTrace.find("\"dialog\":\"tack\"") != std::string::npos ||
                liveTrace.find("\"dialog\":\"reaching\"") != std::string::npos);
    EXPECT_TRUE(slurp(folder / "replay.trace") == liveTrace) << "the traces differ";
    EXPECT_TRUE(slurp(folder / "replay.transcript") == slurp(folder / "live.transcript")) << "the transcripts differ";

    const auto live = readTranscript(folder / "live.transcript");
    const auto replayed = readTranscript(folder / "replay.transcript");
    ASSERT_FALSE(live.empty());
    ASSERT_FALSE(replayed.empty());
    EXPECT_EQ(replayed.back().rows, live.back().rows);
    EXPECT_EQ(live.back().rows.at(1), "    RESULTS                             ");
}

using Clock = std::chrono::steady_clock;

constexpr const char* START_QUESTION = "ENTER 1,2,3,4,5,6 OR 7";

// Seconds from `since` until the start dialog's question, shown now, has gone:
// the race is under way.
double secondsUntilTheRace(const TmuxPane& pane, Clock::time_point since) {
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < until) {
        if (pane.text().find(START_QUESTION) == std::string::npos)
            return std::chrono::duration<double>(Clock::now() - since).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// The lengths of the recording's waits, in order.
std::vector<double> recordedWaits(const std::string& path) {
    std::vector<double> waits;
    std::ifstream in(path);
    std::string word;
    while (in >> word) {
        if (word != "wait") continue;
        double seconds = 0;
        in >> seconds;
        waits.push_back(seconds);
    }
    return waits;
}

TEST(TerminalRecording, KeepsThePlayersTimeAtEveryPromptAndReplaysAtThatPace) {
    ScratchFolder folder;
    const std::string kelvano = "env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color timeout --foreground 120 " +
                                std::string(KELVANO_BINARY) + " --terminal --mute ";
    constexpr auto PAUSE = std::chrono::milliseconds(2500);

    const auto liveStart = Clock::now();
    TmuxPane live(80, 25, kelvano + "--seed 99 --record " + quoted(folder / "recording") + "; sleep 60");
    ASSERT_TRUE(live.waitForText("ENTER A NUMBER FROM 1 TO 10 :")) << describe(live);
    live.send("5 Enter");
    // The player reads the forecast, the tide, the wind data and the chart before going on.
    for (const char* screen : {"WEATHER FORECAST", "TIDE INFORMATION", "WIND DATA AT STARTING LINE", ""}) {
        if (*screen) {
            ASSERT_TRUE(live.waitForText(screen)) << screen << "\n" << describe(live);
        }
        std::this_thread::sleep_for(PAUSE);
        live.send("Space");
    }
    ASSERT_TRUE(live.waitForText("ENTER C OR B:")) << describe(live);
    live.send("B Enter");
    ASSERT_TRUE(live.waitForText("ENTER A NUMBER FROM 40 TO 50:")) << describe(live);
    live.send("4 5 Enter");
    ASSERT_TRUE(live.waitForText(START_QUESTION)) << describe(live);
    // Long enough for the replay's question to be seen before it goes.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    live.send("1 Enter");
    const double liveSeconds = secondsUntilTheRace(live, liveStart);
    ASSERT_GT(liveSeconds, 0) << describe(live);
    // Ctrl+C ends the game, and its recording is finished and put in place.
    live.send("C-c");
    for (int tries = 0; tries < 400 && !std::filesystem::exists(folder / "recording"); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(std::filesystem::exists(folder / "recording")) << describe(live);

    // Every key is in the recording as it is typed. The wait before each of
    // the four keys is the player's pause.
    const std::vector<std::string> lines = linesOf(slurp(folder / "recording"));
    std::vector<double> beforeSpace;
    for (size_t k = 1; k < lines.size(); ++k)
        if (lines[k] == "key Space" && lines[k - 1].rfind("wait ", 0) == 0)
            beforeSpace.push_back(std::stod(lines[k - 1].substr(5)));
    const int spaces = static_cast<int>(std::count(lines.begin(), lines.end(), "key Space"));
    EXPECT_EQ(spaces, 4);
    ASSERT_EQ(beforeSpace.size(), 4u) << "a key without its wait";
    for (const double w : beforeSpace) EXPECT_GE(w, 1.5);
    for (const double w : recordedWaits(folder / "recording")) EXPECT_GT(w, 0);

    const auto replayStart = Clock::now();
    TmuxPane replay(80, 25, kelvano + "--play " + quoted(folder / "recording") + "; sleep 60");
    ASSERT_TRUE(replay.waitForText(START_QUESTION, 60)) << describe(replay);
    const double replaySeconds = secondsUntilTheRace(replay, replayStart);
    ASSERT_GT(replaySeconds, 0) << describe(replay);
    EXPECT_GE(replaySeconds, 0.8 * liveSeconds) << "live " << liveSeconds << " s, replayed in " << replaySeconds << " s";
}

}  // namespace
