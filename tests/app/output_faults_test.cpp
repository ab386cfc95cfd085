// Every file a run writes fails loudly: refused before the game when it
// cannot be opened; when a write fails during the game, the game goes on,
// one line after it names the file and the status is 1, and what was written
// before the fault stays readable.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

namespace {

namespace fs = std::filesystem;

// A file-size limit at which a write fails part-way with EFBIG instead of
// ending the program: its signal ignored. Permissions would not stop root.
std::string sizeLimit(int bytes) { return "trap '' XFSZ; prlimit --fsize=" + std::to_string(bytes); }

// The lines of stderr that report a file, and whether each line of a JSON
// Lines file is whole.
std::vector<std::string> faultLines(const std::string& errors) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(errors))
        if (line.find("cannot ") != std::string::npos) found.push_back(line);
    return found;
}

bool wholeJsonLines(const std::string& text) {
    if (text.empty() || text.back() != '\n') return false;
    for (const std::string& line : linesOf(text))
        if (!Json::accept(line)) return false;
    return true;
}

const std::string RACE = "seed 3\n" + setUpScript();

TEST(OutputFaults, AFileThatFailsDuringTheGameIsNamedOnceAfterItWithStatusOne) {
    const struct {
        std::vector<std::string> outputs;
        std::string launcher;
        std::string line;  // the one fault line
        std::string written;  // a JSON Lines file that must hold whole lines, else empty
    } cases[] = {
        {{"--transcript", "/dev/full"}, "", "kelvano: cannot write the transcript /dev/full: No space left on device", ""},
        {{"--trace", "/dev/full"}, "", "kelvano: cannot write the trace /dev/full: No space left on device", ""},
        {{"--race-chart", "/dev/full"}, "", "kelvano: cannot write the race chart /dev/full: No space left on device", ""},
        {{"--transcript", "t.jsonl"}, sizeLimit(20000), "kelvano: cannot write the transcript t.jsonl: File too large",
         "t.jsonl"},
        {{"--trace", "r.jsonl"}, sizeLimit(20000), "kelvano: cannot write the trace r.jsonl: File too large", "r.jsonl"},
        {{"--race-chart", "race.png"}, sizeLimit(20000), "kelvano: cannot write the race chart race.png: File too large",
         ""},
        // Frames of the chart run to a few kilobytes: the first large one fails.
        {{"--transcript", "/dev/null", "--frames", "frames"}, sizeLimit(600),
         "kelvano: cannot write into the frames folder frames (", ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--headless", "--script", "script.txt", "--max-steps", "40"};
        arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
        const ProgramRun r = runProgram(arguments, RACE, c.launcher);
        EXPECT_EQ(r.status, 1) << c.line << "\n" << r.errors;
        const auto faults = faultLines(r.errors);
        ASSERT_EQ(faults.size(), 1u) << r.errors;
        EXPECT_EQ(faults[0].substr(0, c.line.size()), c.line) << r.errors;
        EXPECT_EQ(r.errors.find("libpng"), std::string::npos) << r.errors;
        if (!c.written.empty()) {
            // What was written is beside where the file was to go, and only there.
            EXPECT_FALSE(fs::exists(r.folder / c.written));
            const std::string partial = writtenIn(faults[0], c.written);
            ASSERT_FALSE(partial.empty()) << faults[0];
            const std::string text = slurp(r.folder / partial);
            EXPECT_GT(text.size(), 1000u);
            EXPECT_TRUE(wholeJsonLines(text)) << c.written << " ends: " << text.substr(text.size() - 80);
        }
    }
}

TEST(OutputFaults, AFileThatCannotBeOpenedIsRefusedBeforeTheGame) {
    const struct {
        std::vector<std::string> outputs;
        std::string line;
    } cases[] = {
        {{"--transcript", "no/t.jsonl"}, "kelvano: cannot write the transcript no/t.jsonl: No such file or directory\n"},
        {{"--trace", "no/r.jsonl"}, "kelvano: cannot write the trace no/r.jsonl: No such file or directory\n"},
        {{"--race-chart", "no/race.png"}, "kelvano: cannot write the race chart no/race.png: No such file or directory\n"},
        {{"--race-chart", "."}, "kelvano: cannot write the race chart .: Is a directory\n"},
        {{"--transcript", "t.jsonl", "--frames", "script.txt"},
         "kelvano: cannot make the frames folder script.txt: Not a directory\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--headless", "--script", "script.txt"};
        arguments.insert(arguments.end(), c.outputs.begin(), c.outputs.end());
        const ProgramRun r = runProgram(arguments, RACE);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.errors, c.line);  // and nothing more: the game did not begin
    }
}

TEST(OutputFaults, AnOldRaceChartStaysUntilANewOneIsComplete) {
    const struct {
        std::string launcher;
        int status;
        bool replaced;
    } cases[] = {{"", 4, true}, {sizeLimit(20000), 1, false}};
    for (const auto& c : cases) {
        const fs::path folder = fs::temp_directory_path() / ("kelvano-chart-" + std::to_string(getpid()));
        fs::create_directories(folder);
        std::ofstream(folder / "race.png") << "yesterday's race";
        // A race that never begins writes nothing: the old picture is untouched.
        const ProgramRun none = runProgram({"--headless", "--script", "script.txt", "--race-chart", (folder / "race.png").string()},
                                           "line 5\n", c.launcher);
        EXPECT_EQ(none.status, 3) << none.errors;
        EXPECT_EQ(slurp(folder / "race.png"), "yesterday's race");
        const ProgramRun r = runProgram(
            {"--headless", "--script", "script.txt", "--max-steps", "40", "--race-chart", (folder / "race.png").string()},
            RACE, c.launcher);
        EXPECT_EQ(r.status, c.status) << r.errors;
        EXPECT_EQ(slurp(folder / "race.png") != "yesterday's race", c.replaced);
        EXPECT_EQ(slurp(folder / "race.png").substr(0, 4) == "\x89PNG", c.replaced);
        // Nothing is left beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator{}), 1);
        fs::remove_all(folder);
    }
}

TEST(OutputFaults, AFileCutByAFaultKeepsItsWholeLinesAndSaysSoOnce) {
    OutputFaults faults;
    std::vector<std::string> told;
    faults.onFault = [&](const std::string& line) { told.push_back(line); };
    {
        OutputFile full("the trace", "/dev/full", OutputFile::When::duringTheGame, faults);
        full.start();
        for (int i = 0; i < 1000; ++i) {
            full.sink().write("{\"n\":" + std::to_string(i) + "}\n");
            full.sink().flush();
        }
        EXPECT_TRUE(full.failed());
    }
    EXPECT_EQ(told, std::vector<std::string>{"cannot write the trace /dev/full: No space left on device"});
    EXPECT_EQ(faults.lines(), told);
}

}  // namespace
