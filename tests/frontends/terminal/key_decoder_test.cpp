/*
 * Feeds byte strings, as a terminal would send them, to a KeyDecoder and compares the keys that
 * come out. The decoder keeps unfinished input from one feed to the next: feed returns the keys
 * complete so far, pending tells whether something is still held back, and flush turns what is
 * held into keys. The first test gives whole inputs, the later ones cut a sequence, an answer or
 * an Escape short.
 */
#include "frontends/terminal/key_decoder.h"

#include <gtest/gtest.h>

namespace terminal {

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyCode> keys;
};

TEST(KeyDecoder, TurnsWhatTheTerminalSendsIntoOneKeyEach) {
    // The last case's bytes are two literals because a b straight after \xa9 would be read as a
    // further hex digit of that escape.
    const Case cases[] = {
        {"typed characters", "5a Z", {'5', 'a', ' ', 'Z'}},
        {"Enter as CR, as LF, and CR LF once", "\r\n\n\r", {keys::Enter, keys::Enter, keys::Enter}},
        {"Backspace as DEL and as BS", "\x7f\x08", {keys::Backspace, keys::Backspace}},
        {"Tab", "\t", {keys::Tab}},
        {"arrows, normal and application mode",
         "\x1b[A\x1b[B\x1bOC\x1bOD",
         {keys::Up, keys::Down, keys::Right, keys::Left}},
        {"an arrow with a modifier", "\x1b[1;5C", {keys::Right}},
        {"F1 to F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {keys::F1, keys::F1 + 1, keys::F1 + 2, keys::F1 + 3}},
        {"F1, F5, F6, F10, F11, F12 as CSI n ~",
         "\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
         {keys::F1, keys::F1 + 4, keys::F1 + 5, keys::F1 + 9, keys::F1 + 10, keys::F12}},
        {"the Linux console's F1 and F5", "\x1b[[A\x1b[[E", {keys::F1, keys::F1 + 4}},
        {"the editing keys in their xterm, VT and rxvt forms",
         "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~\x1b[2~\x1b[3~\x1b[5~\x1b[6~",
         {keys::Home, keys::End, keys::Home, keys::End, keys::Home, keys::End, keys::Insert, keys::Delete,
          keys::PageUp, keys::PageDown}},
        {"sequences the game has no key for are dropped", "\x1b[200~\x1b[29~x", {'x'}},
        {"a late device attributes answer is dropped", "\x1b[?62;4;22cy", {'y'}},
        {"kitty's answers about images are dropped",
         "\x1b_Gi=31;OK\x1b\\u\x1b_Gi=2;ENOENT:no such image\x1b\\v",
         {'u', 'v'}},
        {"Escape followed by a character", "\x1bq", {keys::Escape, 'q'}},
        {"control characters and UTF-8 bytes are no keys",
         "\x01\xc3\xa9"
         "b",
         {'b'}},
    };
    for (const Case& c : cases) {
        // A new decoder for each case, so that bytes held back by one cannot change the next.
        KeyDecoder d;
        EXPECT_EQ(d.feed(c.bytes), c.keys) << c.name;
        EXPECT_FALSE(d.pending()) << c.name;
    }
}

TEST(KeyDecoder, ASequenceSplitBetweenReadsIsOneKey) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b[").empty());
    EXPECT_TRUE(d.pending());
    EXPECT_TRUE(d.feed("2").empty());
    // The three reads join to ESC [ 2 4 ~, which is F12; neither digit comes out as a key of its
    // own.
    EXPECT_EQ(d.feed("4~"), std::vector<KeyCode>{keys::F12});
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, AnAnswerSplitBetweenReadsIsNoKey) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b_Gi=31;").empty());
    EXPECT_TRUE(d.pending());
    // The cut falls inside the answer's two-byte end, ESC \, so this ESC must not be taken for the
    // Escape key.
    EXPECT_TRUE(d.feed("OK\x1b").empty());
    EXPECT_EQ(d.feed("\\k"), std::vector<KeyCode>{'k'});
    EXPECT_FALSE(d.pending());
}

TEST(KeyDecoder, ALoneEscapeIsTheEscapeKeyOnceNothingFollows) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1b").empty());
    EXPECT_TRUE(d.pending());
    EXPECT_EQ(d.flush(), std::vector<KeyCode>{keys::Escape});
    EXPECT_FALSE(d.pending());
    // The first flush gave up the held Escape, so a second has nothing to return.
    EXPECT_TRUE(d.flush().empty());
}

TEST(KeyDecoder, AnUnfinishedSequenceFlushesAsEscapeAndItsCharacters) {
    KeyDecoder d;
    EXPECT_TRUE(d.feed("\x1bO").empty());
    // The parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(d.flush(), (std::vector<KeyCode>{keys::Escape, 'O'}));
}

}  // namespace

}  // namespace terminal
