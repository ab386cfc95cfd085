/*
 * Checks the text a Recorder writes for a game's keys, that parseScript turns it back into the
 * same keys and times, and that the keyboard's onPress hook reports what a recorder needs. Stamps
 * are absolute microseconds, while the text holds the waits between keys in seconds, so reading
 * back means adding the waits up again. The end line comes last and counts the keys.
 */
#include <gtest/gtest.h>

#include "pc/text_sink.h"
#include "script/script.h"
#include "script/recording.h"

namespace {

// A wait is the difference from the stamp before: 2,523,117 less 2,090,000 gives 0.433117. Enter
// and Space share a stamp, so no wait line stands between them.
TEST(Recording, TheSeedThenEveryKeyWithTheTimeBeforeIt) {
    StringSink out;
    Recorder r(out, 1234);
    r.key('5', 2'090'000);
    r.key(keys::Enter, 2'523'117);
    r.key(keys::Space, 2'523'117);
    r.key('#', 3'000'001);
    r.key(keys::Backspace, 3'000'002);
    // The function keys have consecutive codes, so F1 + 4 is written as F5.
    r.key(keys::F1 + 4, 13'000'002);
    EXPECT_EQ(out.text(),
              "# a game of KELVANO, recorded\n"
              "version " + std::string(programVersion()) + "\nformat 3\n"
              "seed 1234\n"
              "wait 2.090000\nkey 5\n"
              "wait 0.433117\nkey Enter\n"
              "key Space\n"
              "wait 0.476884\nkey #\n"
              "wait 0.000001\nkey Backspace\n"
              "wait 10.000000\nkey F5\n");
    // The game over, however it ended: the end line counts the key lines.
    r.end();
    EXPECT_TRUE(out.text().ends_with("\nkey F5\nend 6\n")) << out.text();
}

TEST(Recording, ReadsBackAsTheSameKeysAtTheSameTimes) {
    // The stamps include a gap of one microsecond, two equal stamps and values beyond 32 bits, so
    // a rounded or narrowed wait would show up as a wrong stamp.
    const std::vector<ScriptKey> keys = {{'B', 1}, {keys::Enter, 999'999}, {keys::Up, 1'000'000},
                                         {' ', 1'000'000}, {'~', 7'654'321'012}, {keys::Escape, 7'654'321'013}};
    StringSink out;
    Recorder r(out, 4294967295u);
    for (const ScriptKey& k : keys) r.key(k.key, k.stamp);
    // Asking for the end line must not write it: end() follows, and a second end line would make
    // the script unreadable.
    EXPECT_EQ(r.endLine(), "end 6\n");
    r.end();
    const auto parsed = parseScript(out.text());
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ScriptError>(parsed).message;
    const Script& s = std::get<Script>(parsed);
    EXPECT_EQ(s.seed, 4294967295u);
    EXPECT_EQ(s.version, std::string(programVersion()));
    EXPECT_EQ(s.format, SCRIPT_FORMAT);
    // No cut is reported because the end line's count of 6 matches the keys read.
    EXPECT_EQ(s.cutAfterLine, std::nullopt);
    ASSERT_EQ(s.keys.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(s.keys[i].key, keys[i].key) << i;
        EXPECT_EQ(s.keys[i].stamp, keys[i].stamp) << i;
    }
}

// The b at 200 counts as 500 and gets no wait line. The wait before c is then 300 microseconds,
// measured from the held stamp and not from 200.
TEST(Recording, AStampEarlierThanTheLastIsHeldLevelWithIt) {
    StringSink out;
    Recorder r(out, 7);
    r.key('a', 500);
    r.key('b', 200);
    r.key('c', 800);
    EXPECT_TRUE(out.text().ends_with("\nseed 7\nwait 0.000500\nkey a\nkey b\nwait 0.000300\nkey c\n")) << out.text();
}

TEST(Recording, TheKeyboardReportsEveryKeyItTakesInAndNoneWhileLocked) {
    Keyboard k;
    std::vector<std::pair<KeyCode, Micros>> seen;
    k.onPress = [&](KeyCode key, Micros stamp) { seen.emplace_back(key, stamp); };
    k.press('a', 10);
    k.press('b', 5);  // held level with the key ahead of it
    k.lock();
    k.press('c', 20);
    // The hook gets the stamp as the buffer holds it, 10 for b and not 5, and hears nothing of the
    // c pressed after the lock.
    EXPECT_EQ(seen, (std::vector<std::pair<KeyCode, Micros>>{{'a', 10}, {'b', 10}}));
    EXPECT_EQ(k.take(100), 'a');
    EXPECT_EQ(k.take(100), 'b');
    EXPECT_FALSE(k.take(100));
}

// Goes through the printable characters, 32 to 126, and the named keys. A name that did not read
// back would make a recording holding that key impossible to replay.
TEST(Recording, KeyNamesReadBack) {
    for (KeyCode key = 32; key <= 126; ++key) EXPECT_EQ(keys::fromName(keys::name(key)), key) << key;
    for (const KeyCode key : {keys::Enter, keys::Backspace, keys::Escape, keys::Tab, keys::Up, keys::Down, keys::Left,
                              keys::Right, keys::Home, keys::End, keys::PageUp, keys::PageDown, keys::Insert,
                              keys::Delete, keys::F1, keys::F12})
        EXPECT_EQ(keys::fromName(keys::name(key)), key) << keys::name(key);
    EXPECT_EQ(keys::name(' '), "Space");
}

}  // namespace
