/*
 * Runs the whole program without a window, from a script of answers, and checks the transcript of
 * screens, the trace of draws and steps, the error text and the exit status. A few tests call the
 * game directly with their own frontend or draw hook, where the exact order of draws matters. The
 * seed and the answers fix a run completely, which the comparisons between runs rely on. A step
 * limit cuts most races short, and that alone gives status 4.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "flow/race.h"
#include "flow/title.h"
#include "flow/trace.h"
#include "pc/text_sink.h"
#include "support/run.h"
#include "support/set_up.h"
#include "state/convert.h"
#include "state/game.h"

namespace {

// Three numbers out of range, one answer that is no number, then 7.5, which is accepted. The tests
// below count on this order and on exactly four refusals.
const std::string DIFFICULTY_ANSWERS = "line 0\nline 11\nline -3\nline abc\nline 7.5\n";
const std::string PROMPT = "ENTER A NUMBER FROM 1 TO 10 :";

// Screen rows are compared at their full width of 40 columns. The text must not be longer than
// that, or the unsigned subtraction wraps round and the string cannot be built.
std::string padded(const std::string& s) { return s + std::string(40 - s.size(), ' '); }

// The screens shown while the difficulty is asked, in order.
std::vector<Json> difficultyScreens(const ProgramRun& r) {
    std::vector<Json> found;
    // The mode is tested first, so rows are read from text screens only. A screen counts while the
    // question still stands in row 9; repeated prompts add lines below it and do not move it.
    for (const Json& s : r.screens())
        if (s.at("mode") == "text" && s.at("rows").at(9).get<std::string>() == padded("SELECT DEGREE OF DIFFICULTY")) found.push_back(s);
    return found;
}

TEST(HeadlessGame, TheTitleComesFirstAndHoldsForTheEasyPause) {
    const ProgramRun r = runHeadless("seed 7\n" + DIFFICULTY_ANSWERS + restOfSetUp(), {"--max-steps", "1"});
    const auto screens = r.screens();
    ASSERT_GE(screens.size(), 2u);
    const Json& title = screens[0];
    EXPECT_EQ(title.at("wait"), "pause");
    EXPECT_EQ(title.at("t"), 0);
    EXPECT_EQ(title.at("rows").at(9).get<std::string>(), padded("    *** KELVANO ***"));
    EXPECT_EQ(title.at("rows").at(10).get<std::string>(), padded(""));
    EXPECT_NE(title.at("rows").at(11).get<std::string>().substr(0, 5), "     ");  // the credit lines start in column 5
    EXPECT_EQ(title.at("rows").at(11).get<std::string>().substr(0, 4), "    ");
    EXPECT_NE(title.at("rows").at(13).get<std::string>().substr(0, 5), "     ");
    EXPECT_EQ(title.at("rows").at(13).get<std::string>().substr(0, 4), "    ");
    EXPECT_EQ(title.at("fg"), 7);
    EXPECT_EQ(title.at("bg"), 5);
    EXPECT_EQ(title.at("border"), 5);
    // The next screen comes after the pause of difficulty 1: 2090 passes.
    EXPECT_DOUBLE_EQ(screens[1].at("t").get<double>(), 2.09);
}

TEST(HeadlessGame, TheDifficultyIsAskedAgainUntilItIsFromOneToTen) {
    const ProgramRun r = runHeadless("seed 7\n" + DIFFICULTY_ANSWERS + restOfSetUp(), {"--max-steps", "50"});
    const auto asked = difficultyScreens(r);
    ASSERT_EQ(asked.size(), 5u);  // the first prompt and one after each refused answer
    const auto& first = asked.front().at("rows");
    EXPECT_EQ(first.at(9).get<std::string>(), padded("SELECT DEGREE OF DIFFICULTY"));
    EXPECT_EQ(first.at(10).get<std::string>(), padded(""));
    EXPECT_EQ(first.at(11).get<std::string>(), padded("1 IS EASY   10 IS HARD"));
    EXPECT_EQ(first.at(12).get<std::string>(), padded(""));
    EXPECT_EQ(first.at(13).get<std::string>(), padded(PROMPT));
    EXPECT_EQ(asked.front().at("wait"), "line");
    EXPECT_EQ(asked.front().at("cursor").at(0), 14);
    EXPECT_EQ(asked.front().at("cursor").at(1), 30);

    const auto& last = asked.back().at("rows");
    EXPECT_EQ(last.at(9).get<std::string>(), padded("SELECT DEGREE OF DIFFICULTY"));
    EXPECT_EQ(last.at(13).get<std::string>(), padded(PROMPT + "0"));
    EXPECT_EQ(last.at(14).get<std::string>(), padded(PROMPT + "11"));
    EXPECT_EQ(last.at(15).get<std::string>(), padded(PROMPT + "-3"));
    EXPECT_EQ(last.at(16).get<std::string>(), padded(PROMPT + "abc"));
    EXPECT_EQ(last.at(17).get<std::string>(), padded("?Redo from start"));
    EXPECT_EQ(last.at(18).get<std::string>(), padded(PROMPT));
    EXPECT_EQ(asked.back().at("cursor").at(0), 19);

    // 7.5 is taken as 8, and the race is cut off after 50 steps.
    EXPECT_EQ(r.status, 4) << r.errors;
    EXPECT_NE(r.errors.find("50"), std::string::npos) << r.errors;
    const auto setup = r.traced("setup");
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].at("difficulty").at(0), 8);
    EXPECT_EQ(r.traced("step").size(), 50u);
    EXPECT_EQ(parseJsonLines(r.transcript).back().at("type"), "end");
    EXPECT_EQ(parseJsonLines(r.transcript).back().at("status"), 4);
}

TEST(HeadlessGame, TheComputerYachtsDifficultiesAreFiveDrawsInTheTrace) {
    const ProgramRun r = runHeadless("seed 12345\n" + setUpScript(10), {"--max-steps", "1"});
    const auto setup = r.traced("setup");
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].at("difficulty").at(0), 10);
    // Somewhere among the set-up draws, five in a row give the difficulties of yachts 2 to 6.
    std::vector<float> draws;
    for (const auto& line : parseJsonLines(r.trace)) {
        // Draws after the set-up belong to the race and must not take part in the match.
        if (line.at("type") == "setup") break;
        if (line.at("type") == "draw") draws.push_back(line.at("r").get<float>());
    }
    bool found = false;
    // Slides a window of five over the draws. Each try starts as a match and one wrong yacht
    // spoils it; with fewer than five draws the loop never runs and found stays false. A draw of
    // 0.5 gives 0.5 * 9 + 1 = 5.5, so difficulty 5.
    for (size_t k = 0; k + 5 <= draws.size() && !found; ++k) {
        found = true;
        for (size_t y = 0; y < 5; ++y)
            found = found && std::floor(draws[k + y] * 9.0f + 1.0f) == setup[0].at("difficulty").at(y + 1).get<double>();
    }
    EXPECT_TRUE(found);
}

// Notes how much of the trace stood written at the start of every line entry.
class EntryWatch : public Frontend {
public:
    // Only a reference is kept, so the sink has to outlive the watch.
    explicit EntryWatch(const StringSink& trace) : trace_(trace) {}
    void show(Machine&, Wait wait) override {
        // The length is taken when the prompt is shown, before its answer is read, so everything
        // written past that mark was caused by the answer or came later.
        if (wait == Wait::line) entries.push_back(trace_.text().size());
    }
    void pass(Machine&, Micros) override {}
    // Nobody can type during the run, so waiting for a key would never end; throwing ends the run
    // instead.
    void awaitKey(Machine&) override { throw RunEnded{3, "no more keys"}; }
    void tone(const Tone&) override {}
    std::vector<size_t> entries;

private:
    const StringSink& trace_;
};

TEST(HeadlessGame, TheFirstFiveDrawsAfterTheDifficultyIsAcceptedAreTheComputerYachtsDifficulties) {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    StringSink trace;
    EntryWatch watch(trace);
    g.pc.frontend = &watch;
    g.pc.daySeed = 31337;
    g.pc.stepLimit = 1;
    for (const char* answer : {"0", "11", "-3", "abc", "7.5"}) {
        // All answers are typed ahead, each with its Enter, because this frontend supplies no keys
        // later. They cover the difficulty question only.
        for (const char* c = answer; *c; ++c) g.pc.keyboard.press(*c, 0);
        g.pc.keyboard.press(keys::Enter, 0);
    }
    // The trace has to be attached before the game starts, or the marks would not line up with the
    // prompts.
    attachTrace(g, &trace);
    runGame(g);
    ASSERT_GE(watch.entries.size(), 5u);
    EXPECT_EQ(g.yacht(1).difficulty, 8);
    // The fifth entry is the last difficulty prompt, answered 7.5.
    const auto after = parseJsonLines(trace.text().substr(watch.entries[4]));
    std::vector<float> draws;
    // Only the first five draws after the mark are kept; an extra draw slipped in before the
    // difficulties would shift them and fail the test.
    for (const Json& line : after)
        if (line.at("type") == "draw" && draws.size() < 5) draws.push_back(line.at("r").get<float>());
    ASSERT_EQ(draws.size(), 5u);
    for (int i = 2; i <= YACHTS; ++i)
        EXPECT_EQ(g.yacht(i).difficulty, floorToWhole(draws[static_cast<size_t>(i - 2)] * 9.0f + 1.0f)) << "yacht " << i;
}

TEST(HeadlessGame, ComputerDifficultiesComeFromOneDrawEachInYachtOrder) {
    Game g;
    std::vector<float> draws;
    g.pc.random.seed(99);
    g.pc.random.onDraw = [&](float r) { draws.push_back(r); };
    chooseComputerDifficulties(g);
    ASSERT_EQ(draws.size(), 5u);
    // Yacht 1 is the player and draws nothing, so yacht 2 takes draw 0 and yacht 6 draw 4. As a
    // draw stays below 1, 0.999 gives 9.99 and so 9: a computer yacht never gets the 10 that the
    // player may choose.
    for (int i = 2; i <= YACHTS; ++i) {
        EXPECT_EQ(g.yacht(i).difficulty, static_cast<int16_t>(std::floor(draws[size_t(i - 2)] * 9.0f + 1.0f)));
        EXPECT_GE(g.yacht(i).difficulty, 1);
        EXPECT_LE(g.yacht(i).difficulty, 9);
    }
}

TEST(HeadlessGame, TheSameSeedAndScriptGiveTheSameRunByteForByte) {
    const std::string script = setUpScript();
    const ProgramRun a = runHeadless(script, {"--seed", "2024", "--max-steps", "20"});
    const ProgramRun b = runHeadless(script, {"--seed", "2024", "--max-steps", "20"});
    // Two empty outputs would also be equal, so both are first shown to hold something.
    EXPECT_FALSE(a.transcript.empty());
    EXPECT_FALSE(a.trace.empty());
    EXPECT_EQ(a.transcript, b.transcript);
    EXPECT_EQ(a.trace, b.trace);

    // Another seed must change the very first draw, which shows that the seed reaches the
    // generator and the equality above is not a fixed result.
    const ProgramRun c = runHeadless(script, {"--seed", "2025", "--max-steps", "20"});
    EXPECT_NE(a.traced("draw")[0].at("r").get<double>(), c.traced("draw")[0].at("r").get<double>());
    EXPECT_NE(a.trace, c.trace);
}

TEST(HeadlessGame, TheSeedComesFromTheOptionBeforeTheScript) {
    const std::string script = "seed 77\n" + setUpScript();
    EXPECT_EQ(runHeadless(script, {"--max-steps", "1"}).traced("setup")[0].at("seed"), 77);
    // The largest seed that fits 32 bits beats the 77 in the script. It is read as a double, which
    // holds it exactly, where a signed 32-bit int could not.
    EXPECT_EQ(runHeadless(script, {"--max-steps", "1", "--seed", "4294967295"}).traced("setup")[0].at("seed").get<double>(),
              4294967295.0);
}

TEST(HeadlessGame, TheSeedAfterAnEqualsSignSailsTheSameDay) {
    const std::string script = setUpScript();
    const ProgramRun apart = runHeadless(script, {"--seed", "7", "--max-steps", "20"});
    const ProgramRun joined = runHeadless(script, {"--seed=7", "--max-steps=20"});
    EXPECT_EQ(joined.status, 4) << joined.errors;
    EXPECT_FALSE(joined.trace.empty());
    EXPECT_EQ(joined.transcript, apart.transcript);
    EXPECT_EQ(joined.trace, apart.trace);

    // Nothing after the equals sign is refused just like a letter, and is not taken as 0. The
    // count of line ends keeps the message to one line.
    for (const char* bad : {"--seed=", "--seed=x"}) {
        const ProgramRun r = runHeadless(script, {bad});
        EXPECT_EQ(r.status, 2) << bad;
        EXPECT_TRUE(r.errors.starts_with("kelvano: --seed needs a whole number from 0 to 4294967295")) << r.errors;
        EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 1) << r.errors;
    }
}

TEST(HeadlessGame, FramesAreSavedForEveryGraphicsScreen) {
    const ProgramRun r = runHeadless(setUpScript(), {"--seed", "3", "--max-steps", "2", "--frames", "frames"});
    EXPECT_EQ(r.status, 4) << r.errors;
    int graphics = 0;
    for (const auto& s : r.screens()) {
        if (s.at("mode") != "graphics") continue;
        ++graphics;
        ASSERT_TRUE(s.at("png").is_string());
        // The transcript gives the picture's path relative to the run's own folder, so the two
        // have to be joined before looking for it.
        EXPECT_TRUE(std::filesystem::exists(r.folder / s.at("png").get<std::string>())) << s.at("png").get<std::string>();
        EXPECT_EQ(s.at("hash").get<std::string>().size(), 16u);
    }
    // Without this the test would pass on a run that never reached a graphics screen.
    EXPECT_GT(graphics, 0);
}

// The script holds no answers beyond the set-up, yet the race must reach its results. Status 0
// also shows that it took fewer than 2000 steps, as the limit would have given 4.
TEST(HeadlessGame, TheSetUpAnswersAlonePlayAWholeRaceToTheResults) {
    const ProgramRun r = runHeadless(setUpScript(3), {"--seed", "2024", "--max-steps", "2000"});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(r.errors.empty()) << r.errors;
    EXPECT_EQ(r.traced("results").size(), 1u);
    const auto lines = parseJsonLines(r.transcript);
    EXPECT_EQ(lines.back().at("type"), "end");
    EXPECT_EQ(lines.back().at("status"), 0);
}

TEST(HeadlessGame, AScriptUsedUpEndsTheRunNamingThePrompt) {
    // The 0 is refused, so the question is put again and finds the script used up. That second
    // prompt is the one the error has to name.
    const ProgramRun r = runHeadless("seed 1\nline 0\n");
    EXPECT_EQ(r.status, 3);
    EXPECT_NE(r.errors.find(PROMPT), std::string::npos) << r.errors;
    const auto lines = parseJsonLines(r.transcript);
    EXPECT_EQ(lines.back().at("type"), "end");
    EXPECT_EQ(lines.back().at("status"), 3);
    // The last screen is still written, marked as the end, just before the closing line with the
    // status.
    EXPECT_EQ(lines[lines.size() - 2].at("wait"), "end");
}

TEST(HeadlessGame, AScriptWithAMistakeIsRefusedNamingTheLine) {
    const ProgramRun r = runHeadless("seed 1\nline 5\njump 3\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.errors.find("line 3"), std::string::npos) << r.errors;
    // The first two lines are good, but nothing of them is played: the whole script is checked
    // before the run begins.
    EXPECT_TRUE(r.transcript.empty());
}

// Status 2 means a command line that cannot be used, status 1 a file that cannot be read or
// written. The message names the option or the path at fault, and a folder that does not exist is
// not created for the transcript.
TEST(HeadlessGame, ExitStatusesOfTheCommandLineAndTheSurroundings) {
    EXPECT_EQ(runProgram({"--help"}).status, 0);
    const ProgramRun version = runProgram({"--version"});
    EXPECT_EQ(version.status, 0);
    const ProgramRun bad = runProgram({"--headless", "--script", "script.txt", "--seed", "x"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.errors.find("--seed"), std::string::npos) << bad.errors;
    const ProgramRun missing = runProgram({"--headless", "--script", "no-such-script.txt"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.errors.find("no-such-script.txt"), std::string::npos) << missing.errors;
    const ProgramRun unwritable = runProgram({"--headless", "--script", "script.txt", "--transcript", "no/such/folder/t.jsonl"}, "line 1\n");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_NE(unwritable.errors.find("no/such/folder/t.jsonl"), std::string::npos) << unwritable.errors;
}

}  // namespace
