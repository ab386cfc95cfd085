// Scripts and recordings as the program meets them: whatever bytes a shared
// file holds, the program's messages stay printable, and a recording's
// version lines decide whether and how it plays.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/script.h"
#include "support/run.h"
#include "support/set_up.h"

namespace {

// Every byte a terminal could take for a command: below the blank but the
// newline, or beyond the tilde.
std::string unprintableIn(const std::string& text) {
    std::string found;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && u != '\n') || u > 0x7e) found += std::to_string(u) + " ";
    }
    return found;
}

int lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(ScriptProgram, HostileBytesNeverReachStandardErrorRaw) {
    const std::string longLine(10'000, 'k');
    const struct {
        std::vector<std::string> arguments;
        std::string script;
        int status;
    } cases[] = {
        {{"--headless", "--script", "script.txt"}, "seed 1\n\x1b]0;owned\x07 x\n", 2},
        {{"--headless", "--script", "script.txt"}, "key \x1b[2J\x1b[31m\n", 2},
        {{"--headless", "--script", "script.txt"}, "\xc3\x28\xa0\xa1\xff\xfe key\n", 2},
        {{"--headless", "--script", "script.txt"}, "key " + longLine + "\n", 2},
        {{"--headless", "--script", "script.txt"}, std::string(10'000, '\x9b') + "\n", 2},
        {{"--headless", "--script", "script.txt"}, "line caf\xc3\xa9\r\x08\x08\n", 2},
        {{"--headless", "--play", "script.txt"}, "wait 1\x1b[A\n", 2},
        {{"--headless", "--script", "\x1b[31mmissing\xff.txt"}, "", 1},
        {{"--headless", "--script", "script.txt", "--trace", "no/such/\x1b[5m/r.jsonl"}, setUpScript(), 1},
        {{"--headless", "--script", "script.txt", "--\x1b[2Jbell\x07"}, "", 2},
        {{"--headless", "--script", "script.txt", "\x9b" "31m" + longLine}, "", 2},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runProgram(c.arguments, c.script);
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(unprintableIn(r.errors), "") << r.errors;
        EXPECT_EQ(lines(r.errors), 1) << r.errors;
        EXPECT_LT(r.errors.size(), 300u) << r.errors;
    }
}

TEST(ScriptProgram, ARecordingOfALaterFormatIsRefusedInOneLine) {
    const ProgramRun r = runProgram({"--headless", "--play", "script.txt"},
                                    "version 9.4.1\nformat 3\nseed 12\nsail-to 45 rapidly\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "kelvano: script.txt: made by kelvano 9.4.1, format 3; this is " +
                            std::string(programVersion()) + ", which reads formats up to 2\n");
}

TEST(ScriptProgram, ARecordingOfAnotherVersionPlaysAfterOneLineAndTheVersionLinesNeverChangeTheGame) {
    const std::string keys = "seed 31\n" + setUpScript();
    const std::vector<std::string> limit = {"--max-steps", "30"};
    const ProgramRun plain = runHeadless(keys, limit);
    const ProgramRun same = runHeadless("version " + std::string(programVersion()) + "\nformat 2\n" + keys, limit);
    const ProgramRun older = runHeadless("version 0.0.1\nformat 2\n" + keys, limit);
    const ProgramRun oldest = runHeadless("version 0.0.1\n" + keys, limit);
    ASSERT_EQ(plain.status, 4) << plain.errors;
    ASSERT_FALSE(plain.trace.empty());
    for (const ProgramRun* r : {&same, &older, &oldest}) {
        EXPECT_EQ(r->status, 4) << r->errors;
        EXPECT_EQ(r->trace, plain.trace);
        EXPECT_EQ(r->transcript, plain.transcript);
    }
    EXPECT_EQ(same.errors, plain.errors);
    const std::string note = "kelvano: recorded with kelvano 0.0.1; this is " + std::string(programVersion()) +
                             ", and the day may sail differently\n";
    EXPECT_EQ(older.errors, note + plain.errors);
    EXPECT_EQ(oldest.errors, note + plain.errors);
}

}  // namespace
