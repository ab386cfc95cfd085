// The debrief as a player gets it from the program: the game left alone, a
// replay giving the same debrief, races that end in different ways read
// correctly, and the faults of its file.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "debrief/scripts.h"
#include "support/run.h"

namespace {

// The line of the fleet table that starts with the yacht's name.
std::string row(const std::string& text, const std::string& yacht, int table) {
    // The same yacht heads a row in more than one table, so table counts the matches from 1. The
    // space after the name keeps a longer word from matching, and an empty string means that there
    // is no such row.
    int seen = 0;
    for (const std::string& line : linesOf(text))
        if (line.starts_with(yacht + " ") && ++seen == table) return line;
    return {};
}

// The columns of one mark in the table of roundings: at, place, leg.
std::string markCell(const std::string& rowText, int mark) {
    // The cells are 21 characters apart, the first at column 10: mark 2 starts at 31 and mark 3 at
    // 52. A row too short for the mark gives an empty cell, where substr alone could throw.
    const size_t at = 10 + static_cast<size_t>(mark - 1) * 21;
    return rowText.size() > at ? rowText.substr(at, 18) : std::string();
}

TEST(Debrief, LeavesTheGameAlone) {
    for (const std::string& script : {setUpScript(), helmScript()})
        for (const char* seed : {"3", "77"}) {
            const ProgramRun without = runHeadless(script, {"--seed", seed});
            const ProgramRun with = runHeadless(script, {"--seed", seed, "--debrief", "d.txt"});
            EXPECT_EQ(with.status, without.status);
            // Compared inside EXPECT_TRUE so that a failure prints the short message and not two
            // whole transcripts.
            EXPECT_TRUE(with.transcript == without.transcript) << "the transcripts differ, seed " << seed;
            EXPECT_TRUE(with.trace == without.trace) << "the traces differ, seed " << seed;
            EXPECT_FALSE(slurp(with.folder / "d.txt").empty());
        }
}

TEST(Debrief, AReplayPrintsTheDebriefOfTheGameItReplays) {
    // Two tacks on the beat, the first with a new pointing angle and sail power.
    const std::string helm = setUpScript() +
                             "wait 30\nkey x\nline Y\nline Y\nline 42\nline 3\nwait 60\nkey x\nline Y\nline N\n";
    int replayed = 0;
    for (int seed = 0; seed < 40 && replayed < 2; ++seed) {
        // The seed stands in the script itself, so the replay, which gets no --seed, sails the
        // same day.
        const std::string script = "seed " + std::to_string(seed) + "\n" + helm;
        const ProgramRun played = runHeadless(script, {"--debrief", "d.txt"});
        // A race that doesn't end with status 0 is skipped; the count after the loop makes sure
        // that skipping hasn't left fewer than two replays.
        if (played.status != 0) continue;
        const ProgramRun replay = runProgram({"--headless", "--play", "script.txt", "--debrief", "-"}, script);
        ASSERT_EQ(replay.status, 0) << replay.errors;
        // The result to share, then the debrief.
        const std::string shared = replay.output.substr(0, replay.output.find('\n') + 1);
        // The shared result is the first line with its line break. Were there none, npos + 1 would
        // wrap to 0, shared would be empty and this check would fail.
        EXPECT_TRUE(shared.starts_with("KELVANO day " + std::to_string(seed) + ": ")) << replay.output;
        EXPECT_EQ(replay.output, shared + slurp(played.folder / "d.txt"));
        EXPECT_NE(replay.output.find("tack, pointing angle 45 to 42, sail power 1 to 3"), std::string::npos)
            << replay.output;
        ++replayed;
    }
    EXPECT_EQ(replayed, 2) << "too few days where the race with two tacks sails to the end";
}

TEST(Debrief, FitsEightyColumnsAndAboutThirtyLines) {
    for (const std::string& script : {setUpScript(), helmScript()})
        for (int seed = 0; seed < 12; ++seed) {
            const ProgramRun run = runHeadless(script, {"--seed", std::to_string(seed), "--debrief", "-"});
            const auto text = linesOf(run.output);
            // The debrief goes to standard output here, so run.output must hold nothing else or
            // the limits would count it too.
            EXPECT_LE(text.size(), 32u) << run.output;
            EXPECT_GE(text.size(), 20u) << run.output;
            for (const std::string& line : text) EXPECT_LE(line.size(), 80u) << line;
        }
}

// The first day from `first` whose race ends as `wanted` says, its debrief as
// text and as JSON.
struct Race {
    // Stays -1 when no day fits, which callers check before they use the rest.
    int seed = -1;
    std::string text;
    Json json;
};
Race findRace(const std::string& script, const std::function<bool(const Json&)>& wanted) {
    for (int seed = 0; seed < 400; ++seed) {
        const ProgramRun run = runHeadless(script, {"--seed", std::to_string(seed), "--debrief", "d.json"});
        const Json j = readDebrief(run.folder / "d.json");
        // A race that isn't finished is passed over before wanted sees it, so the predicates judge
        // finished races only.
        if (!j.at("finished").get<bool>() || !wanted(j)) continue;
        // The first run wrote the debrief as JSON, so the same script and seed are run again for
        // the text. This relies on a seed giving the same race both times.
        const ProgramRun text = runHeadless(script, {"--seed", std::to_string(seed), "--debrief", "-"});
        return {seed, text.output, j};
    }
    return {};
}

int finishers(const Json& j) {
    int n = 0;
    // A yacht's own flag counts here; the race's flag of the same name is a different one, and a
    // finished race can have yachts still sailing.
    for (const Json& y : j.at("yachts")) n += y.at("finished").get<bool>();
    return n;
}

// Takes the yacht's number from 1. The reference points into j, so j has to outlive it.
const Json& yacht(const Json& j, int i) { return j.at("yachts").at(static_cast<size_t>(i - 1)); }

TEST(Debrief, ARaceThePlayerWins) {
    const Race race = findRace(setUpScript(1), [](const Json& j) {
        return yacht(j, 1).at("finished").get<bool>() && finishers(j) == 1;
    });
    ASSERT_GE(race.seed, 0) << "no day found where you win alone";
    const std::string you = row(race.text, "you", 1);
    EXPECT_NE(race.text.find(": 1st of 6, ahead of 5, score 55, race "), std::string::npos) << race.text;
    // Your finish has its time and first place; the rest are still sailing.
    EXPECT_NE(markCell(you, 3).find("1st"), std::string::npos) << you;
    EXPECT_EQ(markCell(you, 3).find("..."), std::string::npos) << you;
    for (int i = 2; i <= 6; ++i)
        EXPECT_NE(markCell(row(race.text, "yacht " + std::to_string(i), 1), 3).find("..."), std::string::npos) << race.text;
}

TEST(Debrief, ACompetitorWinsWhileThePlayerIsOnTheReach) {
    const Race race = findRace(setUpScript(1), [](const Json& j) {
        return !yacht(j, 1).at("finished").get<bool>() && yacht(j, 1).at("leg").get<int>() == 2 && finishers(j) == 1;
    });
    ASSERT_GE(race.seed, 0) << "no day found where you are still on the reach at the end";
    // The predicate leaves exactly one finisher, and not the player, so the search from yacht 2 is
    // bound to stop by yacht 6.
    int winner = 2;
    while (!yacht(race.json, winner).at("finished").get<bool>()) ++winner;
    const std::string you = row(race.text, "you", 1);
    const std::string theirs = row(race.text, "yacht " + std::to_string(winner), 1);
    // You rounded the windward mark and were still on the reach: no time at the wing mark.
    EXPECT_NE(markCell(you, 1).find(":"), std::string::npos) << you;
    EXPECT_NE(markCell(you, 2).find("..."), std::string::npos) << you;
    EXPECT_EQ(markCell(you, 3).find(":"), std::string::npos) << you;
    EXPECT_NE(markCell(theirs, 3).find("1st"), std::string::npos) << theirs;
    // The race time is the winner's finish.
    const double finish = yacht(race.json, winner).at("legs").at(2).at("roundedClockMinutes").get<double>();
    EXPECT_NEAR(race.json.at("raceMinutes").get<double>(), finish - race.json.at("startClockMinutes").get<double>(), 1e-6);
    // Rounding to whole minutes comes before the split into hours: 119.6 minutes become 120 and
    // read 2 h 0 min, where rounding the rest alone would give 1 h 60 min.
    const long minutes = std::lround(race.json.at("raceMinutes").get<double>());
    EXPECT_NE(race.text.find("race " + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min"),
              std::string::npos)
        << race.text;
    // The leg you did not finish has no figure against the straight line.
    EXPECT_NE(row(race.text, "you", 2).find("   -"), std::string::npos) << race.text;
    EXPECT_NE(race.text.find("  beat: "), std::string::npos) << race.text;
    // The player finished the beat but not the reach, so the text has a line for the first and
    // none for the second.
    EXPECT_EQ(race.text.find("  reach: "), std::string::npos) << race.text;
}

TEST(Debrief, TwoFinishersInOneStepShareTheirTimeAndPlace) {
    const Race race = findRace(setUpScript(1), [](const Json& j) {
        return !yacht(j, 1).at("finished").get<bool>() && finishers(j) == 2;
    });
    ASSERT_GE(race.seed, 0) << "no day found with two computer yachts finishing in one step";
    std::vector<std::string> cells;
    for (int i = 2; i <= 6; ++i)
        if (yacht(race.json, i).at("finished").get<bool>()) cells.push_back(markCell(row(race.text, "yacht " + std::to_string(i), 1), 3));
    ASSERT_EQ(cells.size(), 2u);
    // Ten characters take in the time and the place; the leg column after them may differ, as the
    // two can have begun the last leg at different times.
    EXPECT_EQ(cells[0].substr(0, 10), cells[1].substr(0, 10)) << race.text;
    EXPECT_NE(cells[0].find("1st"), std::string::npos) << race.text;
}

TEST(Debrief, APathThatCannotTakeItIsRefusedBeforeTheGame) {
    const ProgramRun run = runHeadless(setUpScript(), {"--seed", "1", "--debrief", "no/such/folder/d.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("cannot write the debrief no/such/folder/d.txt"), std::string::npos) << run.errors;
    // One line break means one message: the failure is reported once.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    // An empty trace shows that the path was tried before the first step.
    EXPECT_EQ(run.trace, "") << "the game started";
}

TEST(Debrief, AWriteThatFailsAtTheEndLosesNothingElse) {
    const ProgramRun setUp = runHeadless(setUpScript(), {"--seed", "1"});
    ASSERT_EQ(setUp.status, 0);
    // Standard output that takes nothing: the debrief cannot be written.
    const std::string command = "cd '" + setUp.folder.string() + "' && '" KELVANO_BINARY
                                "' --headless --script script.txt --seed 1 --trace full.jsonl --debrief - "
                                ">/dev/full 2>full-errors.txt";
    // /dev/full is a Linux device on which every write fails for want of space. The command reuses
    // the script in the first run's folder, and std::system gives a wait status, so WIFEXITED has
    // to hold before WEXITSTATUS means anything.
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 1);
    const std::string errors = slurp(setUp.folder / "full-errors.txt");
    EXPECT_NE(errors.find("cannot write the debrief"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    // The first run's trace is the measure: the failed debrief may not cut short the trace of its
    // own run.
    EXPECT_TRUE(slurp(setUp.folder / "full.jsonl") == setUp.trace) << "the trace is not complete";
}

TEST(Debrief, AGameThatEndsInItsSetUpNamesItsDay) {
    // The 0 ends the run during the set-up, yet the debrief still has the seed as its day.
    const ProgramRun run = runHeadless("line 0\n", {"--seed", "77", "--debrief", "-"});
    EXPECT_NE(run.output.find("KELVANO day 77 debrief: the race did not start\n"), std::string::npos) << run.output;
}

TEST(Debrief, AsJsonWhenTheFileEndsInJson) {
    const ProgramRun run = runHeadless(setUpScript(), {"--seed", "2", "--debrief", "d.json"});
    ASSERT_EQ(run.status, 0) << run.errors;
    const Json j = readDebrief(run.folder / "d.json");
    EXPECT_EQ(j.at("type").get<std::string>(), "debrief");
    EXPECT_EQ(j.at("day").get<int>(), 2);
    EXPECT_EQ(j.at("yachts").size(), 6u);
    EXPECT_TRUE(j.at("result").at("line").get<std::string>().starts_with("KELVANO day 2: ")) << j.at("result").at("line").get<std::string>();
    EXPECT_FALSE(std::filesystem::exists(run.folder / "d.json.tmp"));
    // The dot at the end of the prefix lets d.json itself through and catches a leftover with any
    // other ending.
    for (const auto& entry : std::filesystem::directory_iterator(run.folder))
        EXPECT_FALSE(entry.path().filename().string().starts_with("d.json.")) << "a temporary file was left";
}

}  // namespace

namespace {

// A finished race with helm decisions, one cut short by --max-steps and one
// that never began: each debrief holds to docs/formats/debrief.schema.json.
TEST(Debrief, HoldsToItsSchemaHoweverTheRaceEnds) {
    const struct {
        std::string script;
        std::vector<std::string> options;
        bool started, finished;  // finished false: either way
    } runs[] = {
        {setUpScript() + "wait 30\nkey x\nline Y\nline Y\nline 42\nline 3\n", {"--seed", "3"}, true, true},
        {helmScript(), {"--seed", "2004"}, true, false},
        {setUpScript(), {"--seed", "4", "--max-steps", "30"}, true, false},
        {"line 0\n", {"--seed", "5"}, false, false},
    };
    for (const auto& r : runs) {
        std::vector<std::string> options = r.options;
        options.insert(options.end(), {"--debrief", "d.json"});
        const ProgramRun run = runHeadless(r.script, options);
        const Json j = readDebrief(run.folder / "d.json");
        EXPECT_EQ(j.at("started").get<bool>(), r.started) << run.errors;
        // The second option is read as the day, so each row must begin with --seed and its number.
        EXPECT_EQ(j.at("day").get<int>(), std::stoi(r.options[1])) << "a race that never began has its day too";
        if (r.finished) {
            EXPECT_TRUE(j.at("finished").get<bool>()) << run.errors;
        }
        const SchemaVerdict v = validateLines("debrief", run.folder / "d.json");
        EXPECT_EQ(v.status, 0) << v.report;
    }
}

}  // namespace
