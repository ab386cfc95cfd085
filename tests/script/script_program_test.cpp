// Scripts and recordings as the program meets them: whatever bytes a shared
// file holds, the program's messages stay printable, and a recording's
// version lines decide whether and how it plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
                                    "version 9.4.1\nformat 4\nseed 12\nsail-to 45 rapidly\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.errors, "kelvano: script.txt: made by kelvano 9.4.1, format 4; this is " +
                            std::string(programVersion()) + ", which reads formats up to 3\n");
}

TEST(ScriptProgram, AFileThatCannotBeReadWholeIsAFaultBeforeTheGame) {
    const struct {
        std::string option, path, line;
    } cases[] = {
        {"--script", ".", "kelvano: cannot read the script .: Is a directory\n"},
        {"--play", ".", "kelvano: cannot read the recording .: Is a directory\n"},
        {"--script", "missing.txt", "kelvano: cannot read the script missing.txt: No such file or directory\n"},
        // Memory no one mapped at offset 0: the read itself fails.
        {"--play", "/proc/self/mem", "kelvano: cannot read the recording /proc/self/mem: Input/output error\n"},
        // Endless: read up to the limit and no further.
        {"--script", "/dev/zero", "kelvano: cannot read the script /dev/zero: longer than 16 MiB, far more than any game\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = runProgram({"--headless", c.option, c.path, "--trace", "r.jsonl"}, setUpScript());
        EXPECT_EQ(r.status, 1) << c.path;
        EXPECT_EQ(r.errors, c.line);
        EXPECT_FALSE(std::filesystem::exists(r.folder / "r.jsonl")) << "the game began: " << c.path;
    }
}

// A recording of format 3 as the program writes one: its keys, then the end line counting them.
std::string formatThree(const std::string& keys) {
    const auto parsed = parseScript(keys);
    const size_t count = std::get<Script>(parsed).keys.size();
    return "version " + std::string(programVersion()) + "\nformat 3\n" + keys + "end " + std::to_string(count) + "\n";
}

TEST(ScriptProgram, ACutRecordingPlaysAsFarAsItGoesAndSaysWhereItWasCut) {
    const std::string race = "seed 3\n" + setUpScript();  // a whole race, to the results
    const std::string whole = formatThree(race);
    const std::string withoutEnd = whole.substr(0, whole.rfind("end "));
    const int lines = static_cast<int>(std::count(withoutEnd.begin(), withoutEnd.end(), '\n'));
    const std::string name = "the recording script.txt";
    const struct {
        std::string text;
        int status;
        std::string errors;
    } cases[] = {
        {whole, 0, ""},
        // Every key there, the end line lost: the same race, but never status 0.
        {withoutEnd, 3, "kelvano: " + name + " is cut after line " + std::to_string(lines) + "\n"},
        {withoutEnd + "end 3\n", 3, "kelvano: " + name + " is cut after line " + std::to_string(lines) + "\n"},
        // Cut inside the set-up: it ran out, and the line says both.
        {withoutEnd.substr(0, withoutEnd.find("line B")) + "li", 3,
         "kelvano: " + name + " is cut after line " + std::to_string(lines - 3) +
             ", and ran out while the game waited for the prompt \"ENTER C OR B: \"\n"},
    };
    const ProgramRun played = runHeadless(race);
    ASSERT_EQ(played.status, 0) << played.errors;
    for (const auto& c : cases) {
        const ProgramRun r = runProgram({"--headless", "--play", "script.txt", "--trace", "r.jsonl"}, c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_EQ(r.errors, c.errors) << c.text;
        // As far as it goes, the race the recording holds.
        const std::string trace = slurp(r.folder / "r.jsonl");
        EXPECT_FALSE(trace.empty());
        EXPECT_TRUE(played.trace.starts_with(trace));
        if (c.errors.find("ran out") == std::string::npos) {
            EXPECT_EQ(trace, played.trace);
        }
    }
    // A script of format 1 or 2 has no end to lose: it ends as it always did, and the line names the file.
    const ProgramRun early = runProgram({"--headless", "--script", "script.txt"}, "seed 3\nline 5\n");
    EXPECT_EQ(early.status, 3);
    EXPECT_EQ(early.errors, "kelvano: the script script.txt ran out while the game waited for a key\n");
}

TEST(ScriptProgram, ACutRecordingsTranscriptEndsWithTheStatusTheProgramEndsWith) {
    const std::string whole = formatThree("seed 3\n" + setUpScript());
    const std::string withoutEnd = whole.substr(0, whole.rfind("end "));
    for (const auto& [text, status] : {std::pair{whole, 0}, std::pair{withoutEnd, 3}}) {
        const ProgramRun r = runProgram({"--headless", "--play", "script.txt", "--transcript", "t.jsonl"}, text);
        EXPECT_EQ(r.status, status) << r.errors;
        const std::vector<Json> lines = parseJsonLines(slurp(r.folder / "t.jsonl"));
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().at("type"), "end");
        EXPECT_EQ(lines.back().at("status"), status);
    }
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
