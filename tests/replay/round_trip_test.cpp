// A game played live and recorded, then replayed from the recording: the same
// screens, tones, trace and results.

#include <gtest/gtest.h>

#include <memory>

#include "pc/text_sink.h"
#include "script/recording.h"
#include "replay/replay_frontend.h"
#include "race_picture/tracks.h"
#include "support/player.h"

namespace {

constexpr uint32_t SEED = 2024;

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Keys at the start, middle and end of pauses of the race; each opens a helm
// dialog at the player's next turn.
const std::vector<Player::RaceKey> RACE_KEYS = {
    {3, Player::When::atStart, 'x'},   {31, Player::When::inTheMiddle, 'y'}, {64, Player::When::atTheEnd, 'z'},
    {95, Player::When::atStart, ' '},  {130, Player::When::atStart, 'k'},
};

struct Recorded {
    Written live;
    std::string recording;
    int dialogs = 0;
};

Recorded playAndRecord(const std::vector<Player::RaceKey>& raceKeys) {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    StringSink recording;
    Recorder recorder(recording, SEED);
    g.pc.keyboard.onPress = [&](KeyCode k, Micros stamp) { recorder.key(k, stamp); };
    Player player(g, raceKeys);
    Recorded r;
    r.live = runOn(g, player, SEED);
    recorder.end();
    r.recording = recording.text();
    r.dialogs = player.dialogsAnswered;
    return r;
}

TEST(RoundTrip, TheReplayOfARecordedGameIsTheSameGame) {
    const Recorded r = playAndRecord(RACE_KEYS);
    ASSERT_EQ(r.live.status, 0) << r.live.transcript.substr(r.live.transcript.rfind("{\"type\":\"screen\""));
    // Every race key opened a dialog, and each was answered with a refusal first.
    EXPECT_EQ(count(r.live.trace, "\"dialog\":\"tack\"") + count(r.live.trace, "\"dialog\":\"reaching\""),
              RACE_KEYS.size());
    EXPECT_GE(r.dialogs, 2 * static_cast<int>(RACE_KEYS.size()));
    EXPECT_NE(r.live.transcript.find("RESULTS"), std::string::npos);

    auto game = std::make_unique<Game>();
    const uint32_t seed = pressRecording(*game, r.recording);
    EXPECT_EQ(seed, SEED);
    headless::HeadlessFrontend headless;
    const Written replay = runOn(*game, headless, seed);
    EXPECT_EQ(replay.status, r.live.status);
    EXPECT_TRUE(replay.trace == r.live.trace) << "the traces differ";
    EXPECT_TRUE(replay.transcript == r.live.transcript) << "the transcripts differ";
    EXPECT_EQ(lastTextScreen(replay.transcript), lastTextScreen(r.live.transcript));
}

TEST(RoundTrip, AKeyAtTheVeryStartOfAPauseIsSeenByTheSameTurnInTheReplay) {
    // The first pauses of the race, one key each at its first microsecond.
    for (int pause = 1; pause <= 6; ++pause) {
        const Recorded r = playAndRecord({{pause, Player::When::atStart, 'x'}});
        auto game = std::make_unique<Game>();
        headless::HeadlessFrontend headless;
        const Written replay = runOn(*game, headless, pressRecording(*game, r.recording));
        EXPECT_TRUE(replay.trace == r.live.trace) << "pause " << pause;
        EXPECT_EQ(count(replay.trace, "\"dialog\":\"none\""), count(r.live.trace, "\"dialog\":\"none\""));
    }
}

TEST(RoundTrip, KeysTypedWhileAReplayPlaysDoNotChangeIt) {
    const Recorded r = playAndRecord(RACE_KEYS);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const uint32_t seed = pressRecording(g, r.recording);
    g.pc.keyboard.lock();
    // Somebody at the keyboard while the replay runs: keys in other pauses.
    Player watcher(g, {{2, Player::When::atStart, 'q'}, {40, Player::When::inTheMiddle, 'w'}});
    ReplayFrontend replay(watcher);
    const Written watched = runOn(g, replay, seed);
    EXPECT_TRUE(watched.trace == r.live.trace) << "the traces differ";
    EXPECT_TRUE(watched.transcript == r.live.transcript) << "the transcripts differ";
}

TEST(RoundTrip, AReplayThatRunsOutOfKeysEndsAsAHeadlessRunDoes) {
    const Recorded r = playAndRecord({});
    // Only the seed and the difficulty: the forecast then waits for a key.
    const std::string shortened = r.recording.substr(0, r.recording.find("key Enter") + 10);
    auto game = std::make_unique<Game>();
    Game& g = *game;
    const uint32_t seed = pressRecording(g, shortened);
    g.pc.keyboard.lock();
    Player watcher(g, {});
    ReplayFrontend replay(watcher);
    const Written watched = runOn(g, replay, seed);
    EXPECT_EQ(watched.status, 3);
    EXPECT_EQ(g.pc.endMessage, "the replay ran out while the game waited for a key");
}

}  // namespace
