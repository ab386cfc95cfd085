/*
 * Checks how parseScript turns script text into keys with microsecond stamps, a seed, a version
 * and a format, or into a ScriptError naming the line at fault. Waits add up to the stamp of the
 * keys after them, and pressScript then puts the keys into a Keyboard, which gives them out when
 * their time comes. The format decides how a script is read: format 3 knows an end line that
 * counts its keys, formats 1 and 2 do not, and a later format is reported as unreadable.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "script/script.h"

namespace {

// For texts that should parse. A refusal is added as a test failure with its line and message, and
// an empty script is returned so that the calling test can go on.
Script parsed(std::string_view text) {
    auto result = parseScript(text);
    if (const auto* e = std::get_if<ScriptError>(&result)) {
        ADD_FAILURE() << "line " << e->line << ": " << e->message;
        return {};
    }
    return std::get<Script>(result);
}

// Drops the stamps, for tests that look at which keys are typed and not when.
std::vector<KeyCode> keysOf(const Script& s) {
    std::vector<KeyCode> k;
    for (const auto& e : s.keys) k.push_back(e.key);
    return k;
}

// One blank separates the word from its text and the rest is typed as it stands: "line  b " gives
// blank, b, blank, Enter. A bare "line" is Enter alone.
TEST(Script, LinesAreTypedWithEnterAndTakenExactlyAsWritten) {
    const Script s = parsed("line 7.5\nline\nline  b \n");
    const std::vector<KeyCode> expected = {'7', '.', '5', keys::Enter, keys::Enter, ' ', 'b', ' ', keys::Enter};
    EXPECT_EQ(keysOf(s), expected);
}

// A bare "key" and "key" followed by two blanks both mean the blank key. The # after "key " is a
// key and does not start a comment.
TEST(Script, KeysByCharacterOrName) {
    const Script s = parsed("key c\nkey\nkey Enter\nkey F12\nkey Backspace\nkey Up\nkey #\nkey  \n");
    const std::vector<KeyCode> expected = {'c', ' ', keys::Enter, keys::F12, keys::Backspace, keys::Up, '#', ' '};
    EXPECT_EQ(keysOf(s), expected);
}

TEST(Script, CommentsAndBlankLinesAreSkippedWhateverTheLineEnds) {
    const std::vector<KeyCode> expected = {'5', keys::Enter, 'x'};
    // A carriage return left on a line would spoil it: "key x" would then name two characters,
    // which is refused.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        std::string text;
        for (const char* line : {"# set-up", "", "   ", "  # indented comment", "line 5", "key x"}) text += line + std::string(end);
        EXPECT_EQ(keysOf(parsed(text)), expected) << testing::PrintToString(end);
    }
    // Mixed in one file, a lone CR before LF is one line end, not two.
    EXPECT_EQ(keysOf(parsed("# c\rline 5\r\n\r\nkey x")), expected);
}

// Left in place, the three bytes would become part of the first word, and "seed" would be an
// unknown event.
TEST(Script, AByteOrderMarkIsNotPartOfTheFirstLine) {
    EXPECT_EQ(parsed("\xEF\xBB\xBFseed 9\n").seed, 9u);
}

// The b and both keys of "line x" share the stamp 1,500,000, since typing takes no time of its
// own. The next two waits add 1 and 2,000,000 microseconds, giving 3,500,001.
TEST(Script, AWaitHoldsBackEverythingAfterIt) {
    const Script s = parsed("key a\nwait 1.5\nkey b\nline x\nwait 0.000001\nwait 2\nkey c\n");
    ASSERT_EQ(s.keys.size(), 5u);
    EXPECT_EQ(s.keys[0].stamp, 0);
    EXPECT_EQ(s.keys[1].stamp, 1'500'000);
    EXPECT_EQ(s.keys[2].stamp, 1'500'000);
    EXPECT_EQ(s.keys[3].stamp, 1'500'000);
    EXPECT_EQ(s.keys[4].stamp, 3'500'001);
}

TEST(Script, TheSeed) {
    EXPECT_EQ(parsed("seed 4294967295\n").seed, 4294967295u);
    // A script without a seed line has no seed at all, which a caller can tell from a seed of 0.
    EXPECT_EQ(parsed("line 1\n").seed, std::nullopt);
}

TEST(Script, MistakesNameTheirLine) {
    const struct {
        const char* text;
        int line;
    } cases[] = {
        {"line 1\n\nfoo 3\n", 3},           {"seed -1\n", 1},       {"seed 4294967296\n", 1},
        {"seed 1\nseed 2\n", 2},            {"key Return\n", 1},    {"key ab\n", 1},
        {"wait -1\n", 1},                   {"wait 1e3\n", 1},      {"wait 0.0000001\n", 1},
        {"wait\n", 1},                      {"# c\nline caf\xc3\xa9\n", 2}, {"Line 5\n", 1},
        {"wait 999999999\nwait 999999999\n", 2},
        {"version\n", 1},                   {"version 0.1\nversion 0.1\n", 2}, {"version 1..2\n", 1},
        {"version v1\n", 1},                {"format 0\n", 1},     {"format 2\nformat 2\n", 2},
        {"format two\n", 1},              {"end 0\n", 1},        {"format 2\nend 0\n", 2},
        {"format 3\nend\n", 2},            {"format 3\nend 01\n", 2}, {"format 3\nend -1\n", 2},
        {"format 3\nend 0\nkey a\n", 3},   {"format 3\nend 0\n\n# c\nend 0\n", 5},
    };
    for (const auto& c : cases) {
        const auto result = parseScript(c.text);
        const auto* e = std::get_if<ScriptError>(&result);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->line, c.line) << c.text;
        EXPECT_FALSE(e->message.empty());
    }
}

// The list in the message follows the format read so far: "end" is offered in format 3, and is
// itself an unknown word in format 2.
TEST(Script, AnUnknownWordIsToldTheWordsItsFormatReads) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"hoist jib\n", "unknown event \"hoist\" (seed, line, key, wait, version or format)"},
        {"format 2\nend 0\n", "unknown event \"end\" (seed, line, key, wait, version or format)"},
        {"format 3\nhoist jib\n", "unknown event \"hoist\" (seed, line, key, wait, version, format or end)"},
    };
    for (const auto& c : cases) {
        const auto result = parseScript(c.text);
        const auto* e = std::get_if<ScriptError>(&result);
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->message, c.message) << c.text;
    }
}

TEST(Script, TheVersionAndFormatSayWhoMadeItAndHowToReadIt) {
    const std::string self(programVersion());
    const struct {
        std::string text;
        int format;
        bool readable;
        std::string note;
    } cases[] = {
        // Written by hand, or before recordings carried their version: format 1.
        {"seed 5\nkey a\n", 1, true, ""},
        {"version " + self + "\nformat 2\nseed 5\nkey a\n", 2, true, ""},
        {"version 0.0.9\nformat 2\nseed 5\nkey a\n", 2, true,
         "recorded with kelvano 0.0.9; this is " + self + ", and the day may sail differently"},
        {"format 1\nkey a\n", 1, true, ""},
        // A later format is not read past its format line.
        {"version " + self + "\nformat 3\nseed 5\nkey a\nend 1\n", 3, true, ""},
        {"version 7.3.0\nformat 4\nseed 5\nhoist jib\n", 4, false,
         "made by kelvano 7.3.0, format 4; this is " + self + ", which reads formats up to 3"},
        {"format 12\nhoist jib\n", 12, false,
         "made by a later kelvano, format 12; this is " + self + ", which reads formats up to 3"},
    };
    // Even the scripts of formats 4 and 12 must parse without an error, "hoist jib" and all. It is
    // scriptOrigin that says they cannot be read, and its note speaks of "a later kelvano" when no
    // version line names one.
    for (const auto& c : cases) {
        const Script s = parsed(c.text);
        EXPECT_EQ(s.format, c.format) << c.text;
        const ScriptOrigin origin = scriptOrigin(s);
        EXPECT_EQ(origin.readable, c.readable) << c.text;
        EXPECT_EQ(origin.note, c.note) << c.text;
        // The keys are compared for readable scripts alone, and each of those types a single a.
        if (c.readable) {
            EXPECT_EQ(keysOf(s), std::vector<KeyCode>{'a'}) << c.text;
        }
    }
}

TEST(Script, AFormatThreeRecordingIsWholeOnlyWithItsEndLineCountingItsKeys) {
    const std::string head = "version 0.1.0\nformat 3\nseed 5\n";  // lines 1 to 3
    const struct {
        std::string text;
        std::optional<int> cutAfterLine;
        std::vector<KeyCode> keys;  // as far as it goes
    } cases[] = {
        {head + "key a\nwait 1\nline b\nend 3\n", std::nullopt, {'a', 'b', keys::Enter}},
        {head + "end 0\n", std::nullopt, {}},
        {head + "key a\nwait 1\nline b\nend 3\n# a comment after it\n\n", std::nullopt, {'a', 'b', keys::Enter}},
        // The end line lost, or a key line lost before it.
        {head + "key a\nwait 1\nline b\n", 6, {'a', 'b', keys::Enter}},
        {head + "key a\nwait 1\nend 3\n", 5, {'a'}},
        {head, 3, {}},
        // Cut part-way through a line: the part is not read, whatever it may say.
        {head + "key a\nwait 12", 4, {'a'}},
        {head + "key a\nkey Ent", 4, {'a'}},
        {head + "key a\nend 1", 4, {'a'}},
        {head + "key a\r\nend 1\r", std::nullopt, {'a'}},
    };
    // A cut is not an error: the script still parses and keeps the keys of its complete lines.
    // Without its line end even "end 1" does not count, since more digits might have followed,
    // while a lone carriage return is enough to complete it.
    for (const auto& c : cases) {
        const Script s = parsed(c.text);
        EXPECT_EQ(s.cutAfterLine, c.cutAfterLine) << c.text;
        EXPECT_EQ(keysOf(s), c.keys) << c.text;
    }
    // Formats 1 and 2 have no end: whole as far as they go, the last line read with or without its line end.
    for (const std::string& text : {std::string("seed 5\nkey a"), std::string("format 2\nkey a\nwait 1")}) {
        const Script s = parsed(text);
        EXPECT_EQ(s.cutAfterLine, std::nullopt) << text;
        EXPECT_EQ(keysOf(s), std::vector<KeyCode>{'a'}) << text;
    }
}

// The texts hold escape sequences, bytes beyond ASCII and words of 10,000 characters. An error
// message has to quote such input in printable form and cut it short.
TEST(Script, MistakesQuoteTheScriptOnlyInPrintableCharacters) {
    for (const std::string& text : std::vector<std::string>{"\x1b]0;owned\x07 x\n", "key \x1b[31m\n", "key \xc3\xa9\xff\n",
                                   std::string(10'000, '\x9b') + "\n", "key " + std::string(10'000, 'z') + "\n"}) {
        const auto result = parseScript(text);
        const auto* e = std::get_if<ScriptError>(&result);
        ASSERT_NE(e, nullptr);
        // Where char is signed, a byte above 0x7f is negative and fails the lower bound; where it
        // is unsigned, it fails the upper one.
        for (const char c : e->message) EXPECT_TRUE(c >= 0x20 && c <= 0x7e) << e->message;
        EXPECT_LT(e->message.size(), 200u) << e->message;
    }
}

// The argument of take is the time now. One microsecond before its stamp the b is withheld and
// stays in the buffer, and at exactly 2,000,000 it is given out.
TEST(Script, KeysGoIntoTheBufferWithTheirStamps) {
    Keyboard k;
    pressScript(parsed("key a\nwait 2\nkey b\n"), k);
    EXPECT_EQ(k.take(0), 'a');
    EXPECT_EQ(k.take(1'999'999), std::nullopt);
    EXPECT_EQ(k.take(2'000'000), 'b');
    EXPECT_TRUE(k.empty());
}

}  // namespace
