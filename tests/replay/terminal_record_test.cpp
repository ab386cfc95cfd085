// A game played in the terminal under tmux with --record, then replayed
// headless with --play: the same trace, the same screens, the same results.

#include <gtest/gtest.h>

#include <set>

#include "frontends/terminal/tmux_pane.h"

namespace {

using terminal::quoted;
using terminal::readTranscript;
using terminal::ScratchFolder;
using terminal::TmuxPane;

constexpr unsigned SEED = 1234;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string describe(const TmuxPane& pane) { return "the pane shows:\n" + pane.text(); }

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
    ASSERT_TRUE(pane.waitForText("ENTER C OR B:")) << describe(pane);
    pane.send("B Enter");
    ASSERT_TRUE(pane.waitForText("ENTER A NUMBER FROM 40 TO 50:")) << describe(pane);
    pane.send("4 4 Enter");
    ASSERT_TRUE(pane.waitForText("ENTER 1,2,3,4,5,6 OR 7")) << describe(pane);
    pane.send("1 Enter");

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

    ASSERT_TRUE(pane.waitForText("status 0", 180)) << describe(pane);
    EXPECT_NE(pane.text().find("kelvano: that was day 1234; sail it again with: kelvano --seed 1234"),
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

}  // namespace
