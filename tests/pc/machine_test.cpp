/*
 * Drives a Machine on virtual time: keys are queued with a stamp in microseconds, then readLine,
 * readNumber, waitKey or pollKey takes them, and the checks cover the returned value, the text
 * screen and the clock. Keys have to be queued before a blocking read, because a wait that finds
 * none to come throws RunEnded. Reads consume keys in the order pressed, so one string can hold
 * several entries, each closed by its own carriage return. The key name, Random and seed tests
 * work without a Machine.
 */
#include <gtest/gtest.h>

#include <string>

#include "pc/machine.h"

namespace {

// The cast through unsigned char keeps a byte above 0x7F from turning into a negative key code.
// The characters share one stamp, and the default of 0 makes them due at once on a fresh clock.
void type(Machine& pc, const std::string& text, Micros stamp = 0) {
    for (const char c : text) pc.keyboard.press(static_cast<unsigned char>(c), stamp);
}

TEST(LineEntry, EchoesAfterThePromptAndEndsOnTheNextLine) {
    Machine pc;
    pc.text.clear();
    type(pc, "42\r");
    EXPECT_EQ(pc.readLine("NUMBER? "), "42");
    EXPECT_EQ(pc.text.rowText(1).substr(0, 10), "NUMBER? 42");
    EXPECT_EQ(pc.text.row(), 2);
    EXPECT_EQ(pc.text.column(), 1);
}

TEST(LineEntry, BackspaceErasesTheLastCharacterOnScreenAndInTheEntry) {
    Machine pc;
    pc.text.clear();
    // Two Backspaces empty "ab", the third removes c, and d is left for the first of the two
    // presses below.
    type(pc, "ab\b\bc\bd");
    pc.keyboard.press(keys::Backspace, 0);
    pc.keyboard.press(keys::Backspace, 0);  // on an empty entry: nothing to erase, the prompt stays
    type(pc, "xy\r");
    EXPECT_EQ(pc.readLine("? "), "xy");
    EXPECT_EQ(pc.text.rowText(1).substr(0, 6), "? xy  ");
}

TEST(LineEntry, OtherSpecialKeysAreIgnored) {
    Machine pc;
    pc.text.clear();
    for (const KeyCode k : {keys::Escape, keys::Tab, keys::Up, keys::Left, keys::F1, keys::F12}) pc.keyboard.press(k, 0);
    type(pc, "b\r");
    EXPECT_EQ(pc.readLine(""), "b");
}

TEST(LineEntry, TakesAtMost255CharactersAndIgnoresTheRest) {
    Machine pc;
    pc.text.clear();
    // The last 45 sevens are dropped, yet Enter still has to get through a full entry.
    type(pc, std::string(300, '7') + "\r");
    EXPECT_EQ(pc.readLine(""), std::string(255, '7'));
    // A Backspace at the limit makes room for one more.
    type(pc, std::string(255, 'a') + "\b" + "bc\r");
    // The Backspace leaves 254 characters, b takes the last place and c is one too many.
    EXPECT_EQ(pc.readLine(""), std::string(254, 'a') + "b");
}

TEST(LineEntry, AnEntryLongerThanARowWrapsAndBackspaceGoesBackOverTheBreak) {
    Machine pc;
    pc.text.clear();
    // The prompt's 2 characters and 38 more fill all 40 columns. Three Backspaces leave 35 q, and
    // zz brings the row to 39, so its last column must be blank again.
    type(pc, std::string(38, 'q') + "\b\b\b" + "zz\r");
    EXPECT_EQ(pc.readLine("> "), std::string(35, 'q') + "zz");
    EXPECT_EQ(pc.text.rowText(1), "> " + std::string(35, 'q') + "zz ");
    EXPECT_EQ(pc.text.rowText(2), std::string(40, ' '));
}

TEST(NumberEntry, AMalformedEntryAsksAgainAfterRedoFromStart) {
    Machine pc;
    pc.text.clear();
    // Each refused entry is used up to its carriage return, and the message and the repeated
    // prompt take a row each.
    type(pc, "abc\r4 5\r12.5\r");
    EXPECT_EQ(pc.readNumber("N?"), 12.5f);
    EXPECT_EQ(pc.text.rowText(1).substr(0, 6), "N?abc ");
    EXPECT_EQ(pc.text.rowText(2).substr(0, 17), "?Redo from start ");
    EXPECT_EQ(pc.text.rowText(3).substr(0, 6), "N?4 5 ");
    EXPECT_EQ(pc.text.rowText(4).substr(0, 17), "?Redo from start ");
    EXPECT_EQ(pc.text.rowText(5).substr(0, 7), "N?12.5 ");
}

TEST(NumberEntry, AWholeNumberWithAFractionIsRounded) {
    Machine pc;
    pc.text.clear();
    // 40000 does not fit in 16 bits and is refused like a malformed entry; -2.5 is a half and
    // rounds away from zero.
    type(pc, "40000\r-2.5\r");
    EXPECT_EQ(pc.readWholeNumber("W?"), -3);
    EXPECT_EQ(pc.text.rowText(2).substr(0, 16), "?Redo from start");
}

TEST(KeyWait, SpecialKeysAreOneKeyEach) {
    Machine pc;
    const KeyCode pressed[] = {keys::Enter, keys::Escape, keys::Backspace, keys::Tab, keys::Up,
                               keys::Down,  keys::Left,   keys::Right,     keys::F1,  keys::F12, 'q'};
    for (const KeyCode k : pressed) pc.keyboard.press(k, 0);
    for (const KeyCode k : pressed) EXPECT_EQ(pc.waitKey(), k);
}

TEST(KeyWait, TimeJumpsToTheNextKeyAndAReadSeesOnlyKeysAlreadyPressed) {
    Machine pc;
    pc.keyboard.press('a', 2'000'000);
    EXPECT_FALSE(pc.pollKey().has_value());
    EXPECT_EQ(pc.waitKey(), 'a');
    EXPECT_EQ(pc.clock.now(), 2'000'000);
}

TEST(KeyWait, AKeyPressedDuringAPauseIsSeenAfterIt) {
    Machine pc;
    pc.keyboard.press('k', 500'000);
    // The pause is in milliseconds: 499 stops the clock at 499'000, just short of the key. One
    // more makes it equal to the stamp, which is enough for the key to be seen.
    pc.pause(499);
    EXPECT_FALSE(pc.pollKey().has_value());
    pc.pause(1);
    EXPECT_EQ(pc.pollKey(), 'k');
    EXPECT_FALSE(pc.pollKey().has_value());
}

TEST(KeyWait, WithNoKeyToComeTheRunEndsNamingWhatItWaitedFor) {
    Machine pc;
    try {
        pc.readLine("ENTER C OR B: ");
        FAIL() << "the entry returned without a key";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.status, 3);
        EXPECT_NE(e.message.find("ENTER C OR B: "), std::string::npos) << e.message;
    }
}

TEST(KeyNames, NamesAndCharacters) {
    EXPECT_EQ(keys::fromName("Enter"), keys::Enter);
    EXPECT_EQ(keys::fromName("Space"), ' ');
    EXPECT_EQ(keys::fromName("F1"), keys::F1);
    EXPECT_EQ(keys::fromName("F12"), keys::F12);
    EXPECT_EQ(keys::fromName("c"), 'c');
    EXPECT_EQ(keys::fromName("#"), '#');
    for (const char* bad : {"F0", "F13", "F01", "enter", "ab", "", "\x7f"})
        EXPECT_FALSE(keys::fromName(bad).has_value()) << bad;
}

TEST(Speaker, TonesQueueOneAfterAnotherAndTheWaitLastsUntilTheQueueIsEmpty) {
    Machine pc;
    // Lengths are in ticks of 18.2 a second, so 18.2 ticks last 1'000'000 microseconds and 9.1
    // last 500'000.
    pc.playTone(440, 18.2f);
    pc.playTone(880, 9.1f);
    ASSERT_EQ(pc.speaker.tones().size(), 2u);
    EXPECT_EQ(pc.speaker.tones()[0].start, 0);
    EXPECT_EQ(pc.speaker.tones()[0].length, 1'000'000);
    EXPECT_EQ(pc.speaker.tones()[1].start, 1'000'000);
    EXPECT_EQ(pc.clock.now(), 0);  // starting a tone does not wait
    pc.waitForSpeaker();
    EXPECT_EQ(pc.clock.now(), 1'500'000);
}

TEST(Random, DrawsLieInTheUnitIntervalAndRepeatWithTheSeed) {
    Random a, b;
    a.seed(4294967295u);
    b.seed(4294967295u);
    for (int k = 0; k < 10000; ++k) {
        const float r = a.draw();
        ASSERT_GE(r, 0.0f);
        // The bound is strict because a float just below 1 can round up to 1.
        ASSERT_LT(r, 1.0f);
        ASSERT_EQ(r, b.draw());
    }
    b.seed(1);
    a.seed(2);
    EXPECT_NE(a.draw(), b.draw());
}

TEST(Random, SeedsAsTyped) {
    EXPECT_EQ(parseSeed("0"), 0u);
    EXPECT_EQ(parseSeed("4294967295"), 4294967295u);
    // 4294967296 is one past the largest 32-bit seed. A sign, a leading blank or a trailing letter
    // is refused, not skipped.
    for (const char* bad : {"", "-1", "4294967296", "12a", " 5", "99999999999"})
        EXPECT_FALSE(parseSeed(bad).has_value()) << bad;
}

}  // namespace
