// The files a run names on its command line: a run that is refused touches
// none of them; a game writes each beside its place and puts it there when
// it ends, through a link to the file it leads to, keeping the old file's
// mode; a fault keeps the old file and leaves the part written as
// NAME.partial; a pipe is written in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/files_support.h"
#include "frontends/terminal/tmux_pane.h"
#include "pc/printable.h"
#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

namespace {

using files::Folder;
using files::program;
using files::programForAnyone;
using files::shellStatus;
using files::snapshot;
using files::wholeJsonLines;
using files::wholeRace;
namespace fs = std::filesystem;


// The files a refused run finds: old ones of every kind it could write, and its scripts.
void oldFiles(const Folder& f) {
    // Seed 3 makes this race day 3. The ghost cases below depend on that: ghost7.txt is refused
    // because its day 7 is not day 3.
    f.write("race.txt", wholeRace());
    f.write("broken.txt", "seed 3\nkey Nope\n");
    // The mode differs from the 0644 that write() gives by default, so a run that rewrote the same
    // bytes into a new file would still show up in the snapshot.
    f.write("good.jsonl", "{\"old\":\"trace\"}\n", fs::perms(0640));
    f.write("good-tr.jsonl", "{\"old\":\"transcript\"}\n");
    f.write("rec.txt", "seed 3\nkey 5\n");
    f.write("chart.png", "an old race chart");
    f.write("debrief.txt", "an old debrief\n");
    // The target is relative to the folder the link lies in, so link.jsonl and good.jsonl are two
    // names for one file. The case that gives both to one run needs this.
    fs::create_symlink("good.jsonl", f.path() / "link.jsonl");
    f.write("ghost7.txt", "format 2\nseed 7\n" + setUpScript());
    f.write("later.txt", "format 9\nseed 3\nline 5\n");
}

// Each row runs in a fresh folder of old files. The row gives the arguments, the exit status and
// the start of the message; a snapshot from before the run is then compared with one from after
// it.
TEST(Files, ARefusedRunTouchesNoFileAndSaysOneLine) {
    const struct {
        std::vector<std::string> arguments;
        // In these rows 1 means a file or folder that cannot be read or written, and 2 means
        // arguments or file contents that the program does not accept.
        int status;
        std::string line;  // the start of the one line on stderr
        // Assignments for env, separated by spaces. It comes last and has a default, so rows that
        // need no variables leave it out.
        std::string environment = "";
    } cases[] = {
        {{"--headless", "--script", "race.txt", "--trace", "good.jsonl", "--transcript", "good-tr.jsonl", "--race-chart",
          "/nonexistent/x.png"},
         1, "kelvano: cannot write the race chart /nonexistent/x.png: No such file or directory"},
        {{"--headless", "--play", "broken.txt", "--trace", "good.jsonl"}, 2, "kelvano: script broken.txt line 2: unknown key"},
        {{"--headless", "--script", ".", "--trace", "good.jsonl", "--record", "rec.txt"}, 2,
         "kelvano: --record works only in the window or the terminal"},
        {{"--headless", "--script", ".", "--trace", "good.jsonl"}, 1, "kelvano: cannot read the script .: Is a directory"},
        {{"--headless", "--script", "race.txt", "--trace", "good.jsonl", "--transcript", "good-tr.jsonl", "--frames",
          "new/frames", "--debrief", "no/d.txt"},
         1, "kelvano: cannot write the debrief no/d.txt: No such file or directory"},
        {{"--headless", "--script", "race.txt", "--trace", "good.jsonl", "--race-chart", "chart.jpg"}, 2,
         "kelvano: --race-chart saves a PNG picture: name it with .png, not .jpg"},
        {{"--headless", "--script", "race.txt", "--trace", "good.jsonl", "--debrief", "good.jsonl"}, 2,
         "kelvano: the trace good.jsonl and the debrief good.jsonl are one file"},
        {{"--headless", "--script", "race.txt", "--trace", "good.jsonl", "--transcript", "link.jsonl"}, 2,
         "kelvano: the transcript link.jsonl and the trace good.jsonl are one file"},
        // A window that could open says nothing of its sound before the refusal.
        {{"--window", "--record", "/nonexistent/x.txt", "--trace", "good.jsonl"}, 1,
         "kelvano: cannot write the recording /nonexistent/x.txt: No such file or directory",
         "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver"},
        {{"--window", "--play", "broken.txt", "--trace", "good.jsonl", "--race-chart", "chart.png"}, 2,
         "kelvano: script broken.txt line 2: unknown key", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver"},
        // A ghost sails beside its own day's race, of a format this program reads.
        {{"--headless", "--script", "race.txt", "--ghost", "ghost7.txt", "--trace", "good.jsonl", "--debrief", "debrief.txt"},
         2, "kelvano: the ghost ghost7.txt sailed day 7, not day 3: a ghost sails beside its own day's race"},
        {{"--headless", "--script", "ghost7.txt", "--ghost", "ghost7.txt", "--seed", "8", "--trace", "good.jsonl"}, 2,
         "kelvano: the ghost ghost7.txt sailed day 7, not day 8"},
        {{"--headless", "--script", "race.txt", "--ghost", "none.txt", "--trace", "good.jsonl", "--race-chart", "chart.png"},
         1, "kelvano: cannot read the ghost none.txt: No such file or directory"},
        {{"--headless", "--script", "race.txt", "--ghost", "later.txt", "--trace", "good.jsonl"}, 2,
         "kelvano: later.txt: made by a later kelvano, format 9"},
        {{"--headless", "--script", "race.txt", "--ghost", "rec.txt", "--trace", "good.jsonl"}, 2,
         "kelvano: the ghost rec.txt is not a recording"},
        {{"--window", "--ghost", "ghost7.txt", "--today", "--trace", "good.jsonl", "--record", "rec.txt"}, 2,
         "kelvano: the ghost ghost7.txt sailed day 7, not day ", "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver"},
        {{"--window", "--ghost", "later.txt", "--trace", "good.jsonl"}, 2, "kelvano: later.txt: made by a later kelvano",
         "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver"},
    };
    for (const auto& c : cases) {
        Folder f;
        oldFiles(f);
        // Taken before the shell creates out.txt and errors.txt in the same folder. Those two must
        // be removed again before the second snapshot, or every case would differ.
        const auto before = snapshot(f.path());
        // The environment goes in unquoted because env must see each assignment as a word of its
        // own. When it is empty, env just runs the program.
        std::string command = "cd " + quoted(f.path()) + " && env " + c.environment + " " + program();
        for (const std::string& a : c.arguments) command += " " + quoted(a);
        const int status = shellStatus(command + " </dev/null >out.txt 2>errors.txt");
        const std::string errors = slurp(f / "errors.txt");
        EXPECT_EQ(status, c.status) << errors;
        // A second line would mean that something else was reported besides the refusal, such as
        // the sound driver that does not exist in the window cases.
        EXPECT_EQ(linesOf(errors).size(), 1u) << errors;
        // Only the start is compared, because some endings are not fixed: with --today the line
        // stops at "not day ", and the number after it depends on when the test runs.
        EXPECT_EQ(errors.substr(0, c.line.size()), c.line) << errors;
        EXPECT_EQ(slurp(f / "out.txt"), "");
        fs::remove(f / "errors.txt");
        fs::remove(f / "out.txt");
        // The snapshot lists folders too, so a run that made new/frames before it found the
        // debrief's folder missing would fail here, as would any file left beside the old ones.
        EXPECT_EQ(snapshot(f.path()), before) << c.line;
    }
}

TEST(Files, ARefusedGameInTheTerminalTouchesNoFileAndPlaysNothing) {
    Folder f;
    oldFiles(f);
    const auto before = snapshot(f.path());
    // Standard error goes to a file next to the folder, not into it, so the snapshot needs no
    // clearing up. The folder's unique name keeps that file's name unique too. The sleep keeps the
    // pane open after the program has ended, so that its text can still be read.
    terminal::TmuxPane pane(80, 25,
                            "cd " + quoted(f.path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY TERM=tmux-256color " +
                                program() + " --terminal --play broken.txt --trace good.jsonl 2>../errors-" +
                                f.path().filename().string() + "; echo \"status $?\"; sleep 60");
    // The shell prints the status only once the program has ended, so the checks on the files
    // below cannot run too early.
    ASSERT_TRUE(pane.waitForText("status 2")) << terminal::describe(pane);
    EXPECT_EQ(pane.text().find("KELVANO"), std::string::npos) << "the title was played";
    const fs::path errors = f.path().parent_path() / ("errors-" + f.path().filename().string());
    EXPECT_EQ(linesOf(slurp(errors)).size(), 1u) << slurp(errors);
    // This file lies outside the folder, so the folder's destructor would not remove it.
    fs::remove(errors);
    EXPECT_EQ(snapshot(f.path()), before);
}

TEST(Files, AGameReplacesEachFileWhenItEndsThroughLinksKeepingTheirModes) {
    Folder f;
    f.write("race.txt", wholeRace());
    // The old files' modes all differ from one another and from the usual 0644 of a new file, so a
    // mode that was not carried over, or was taken from another file, is noticed.
    f.write("trace.jsonl", "{\"old\":1}\n", fs::perms(0640));
    f.write("transcript.jsonl", "{\"old\":2}\n", fs::perms(0600));
    f.write("chart.png", "old", fs::perms(0604));
    f.write("kept/debrief.txt", "old debrief\n", fs::perms(0660));
    fs::create_symlink("kept/debrief.txt", f.path() / "debrief.txt");
    fs::create_symlink("kept/new-trace.jsonl", f.path() / "dangling.jsonl");
    const int status = shellStatus("cd " + quoted(f.path()) + " && " + program() +
                                   " --headless --script race.txt --trace trace.jsonl --transcript transcript.jsonl"
                                   " --race-chart chart.png --debrief debrief.txt --frames frames"
                                   " >/dev/null 2>errors.txt");
    EXPECT_EQ(status, 0) << slurp(f / "errors.txt");
    EXPECT_EQ(slurp(f / "errors.txt"), "");
    // fs::status follows links, so this gives the mode of the file itself and never that of a
    // link.
    const auto mode = [&](const std::string& name) { return fs::status(f.path() / name).permissions(); };
    EXPECT_TRUE(wholeJsonLines(slurp(f / "trace.jsonl")));
    EXPECT_TRUE(wholeJsonLines(slurp(f / "transcript.jsonl")));
    EXPECT_EQ(mode("trace.jsonl"), fs::perms(0640));
    EXPECT_EQ(mode("transcript.jsonl"), fs::perms(0600));
    // A PNG file starts with the byte 0x89 and the letters PNG. The old content was "old", so this
    // also shows that the chart was replaced.
    EXPECT_EQ(slurp(f / "chart.png").substr(0, 4), "\x89PNG");
    EXPECT_EQ(mode("chart.png"), fs::perms(0604));
    // The links stay links, and what they lead to is written.
    EXPECT_TRUE(fs::is_symlink(f.path() / "debrief.txt"));
    EXPECT_NE(slurp(f / "kept/debrief.txt").find("KELVANO day 3"), std::string::npos) << slurp(f / "kept/debrief.txt");
    EXPECT_EQ(mode("kept/debrief.txt"), fs::perms(0660));
    // Nothing is left beside them.
    for (const auto& [name, entry] : snapshot(f.path())) EXPECT_FALSE(name.ends_with(".partial") || name.ends_with(".lock")) << name;
}

TEST(Files, AWriteFaultKeepsTheOldFileAndLeavesThePartWrittenBesideIt) {
    // A small tmpfs that fills, where one can be mounted; and a file-size
    // limit, whose signal the program ignores by itself: no shell trap here.
    Folder f;
    f.write("race.txt", wholeRace());
    const std::string disk = f / "disk";
    fs::create_directories(disk);
    // Mounting needs rights that the test may not have. A failure is no error here: it only drops
    // the full-disk case, and the size limit still runs.
    const bool mounted = shellStatus("mount -t tmpfs -o size=96k tmpfs " + quoted(disk) + " 2>/dev/null") == 0;
    struct Case {
        std::string folder, launcher, reason;
    };
    // The limit is in bytes and holds for each file on its own, not for their sum, so the trace
    // can run into it while the shorter debrief is still written whole.
    std::vector<Case> cases = {{f.path().string(), "prlimit --fsize=20000", "File too large"}};
    if (mounted)
        cases.push_back({disk, "", "No space left on device"});
    else
        std::cerr << "no tmpfs could be mounted: the full disk is left to the size limit\n";
    for (const Case& c : cases) {
        const std::string trace = c.folder + "/trace.jsonl";
        std::ofstream(trace) << "{\"yesterday\":true}\n";
        // An empty launcher leaves the program to run directly. The debrief goes into the test's
        // folder in both cases, never onto the small disk, so a full disk cannot stop it.
        const int status = shellStatus("cd " + quoted(f.path()) + " && " + c.launcher + " " + program() +
                                       " --headless --script race.txt --trace " + quoted(trace) +
                                       " --debrief debrief.txt >/dev/null 2>errors.txt");
        const std::string errors = slurp(f / "errors.txt");
        EXPECT_EQ(status, 1) << errors;
        // The partial file's name is not known beforehand, so it is taken from the message. The
        // trace was named by its full path, and the name read here is opened as it stands.
        const std::string partial = writtenIn(errors, trace);
        ASSERT_FALSE(partial.empty()) << errors;
        // The whole of standard error is compared, so the fault must be reported once and not
        // again for each later line of the trace.
        EXPECT_EQ(errors, "kelvano: cannot write the trace " + printable(trace) + ": " + c.reason +
                              "; what was written is in " + printable(partial) + "\n");
        EXPECT_EQ(slurp(trace), "{\"yesterday\":true}\n");
        const std::string part = slurp(partial);
        // This much text shows that the trace was well under way when the fault came, so the check
        // on whole lines below has something to work on.
        EXPECT_GT(part.size(), 1000u);
        // The limit can fall in the middle of a line, yet the part must end with a newline and
        // parse line by line: what is kept stops at the last whole line.
        EXPECT_TRUE(wholeJsonLines(part)) << part.substr(part.size() - 80);
        // The other files are complete all the same.
        EXPECT_NE(slurp(f / "debrief.txt").find("KELVANO day 3"), std::string::npos);
        fs::remove(partial);
    }
    // A folder cannot be removed while something is mounted on it, so this has to come before the
    // folder's destructor clears everything away.
    if (mounted) shellStatus("umount " + quoted(disk));
}

TEST(Files, APipeIsWrittenInPlaceAndARaceChartPipeIsNotOpenedUntilTheChartIsWritten) {
    Folder f;
    f.write("race.txt", wholeRace());
    // Each reader takes everything until the program closes its end: a check
    // that opened the pipe would end the reader before the chart came.
    const int status = shellStatus("cd " + quoted(f.path()) +
                                   " && mkfifo chart.fifo trace.fifo && { cat chart.fifo > chart.png & cat trace.fifo > "
                                   "trace.jsonl & timeout 120 " + program() +
                                   " --headless --script race.txt --race-chart chart.fifo --trace trace.fifo"
                                   " >/dev/null 2>errors.txt; s=$?; wait; exit $s; }");
    // This is the program's own status: the shell saves it in s before wait, which would replace
    // it, and wait lets both readers finish their files. Opening a pipe can block for ever, so
    // timeout ends a stuck run, with status 124.
    EXPECT_EQ(status, 0) << slurp(f / "errors.txt");
    EXPECT_EQ(slurp(f / "chart.png").substr(0, 4), "\x89PNG");
    EXPECT_TRUE(wholeJsonLines(slurp(f / "trace.jsonl")));
    // Putting a finished file in the pipe's place would leave a regular file under this name.
    EXPECT_TRUE(fs::is_fifo(f.path() / "chart.fifo"));
    EXPECT_TRUE(fs::is_fifo(f.path() / "trace.fifo"));
}

TEST(Files, AFrameNotWrittenIsNullInTheTranscriptAndNoFrameIsLeftHalfWritten) {
    Folder f;
    f.write("race.txt", wholeRace());
    // Frames of the chart run to a few kilobytes: the first large one fails.
    // The transcript goes through a pipe, which knows no size limit.
    const int status = shellStatus("cd " + quoted(f.path()) + " && prlimit --fsize=600 " + program() +
                                   " --headless --script race.txt --max-steps 40 --transcript /dev/stdout"
                                   " --frames frames 2>errors.txt | cat >transcript.jsonl");
    // A pipeline's status is that of its last command, so the program's own status is not seen
    // here. The size limit applies to the program alone, and cat can write a transcript of any
    // length.
    EXPECT_EQ(status, 0) << "the status of cat";
    EXPECT_NE(slurp(f / "errors.txt").find("kelvano: cannot write into the frames folder frames ("), std::string::npos)
        << slurp(f / "errors.txt");
    int written = 0, missing = 0;
    for (const Json& line : parseJsonLines(slurp(f / "transcript.jsonl"))) {
        // The type is tested first, so "mode" is asked only of screen records. Text screens are
        // passed over because the count is of graphics frames.
        if (line.at("type") != "screen" || line.at("mode") != "graphics") continue;
        if (line.at("png").is_null()) {
            ++missing;
            continue;
        }
        // Records come in the order they were written, so once one frame is null every later one
        // must be null too, even a frame small enough to fit the limit.
        EXPECT_EQ(missing, 0) << "a frame named after one that failed";
        const std::string png = slurp(f.path() / line.at("png").get<std::string>());
        EXPECT_EQ(png.substr(0, 4), "\x89PNG");
        // A PNG file ends with the IEND chunk: its name and then its four checksum bytes. A
        // picture cut short would not end this way.
        EXPECT_TRUE(png.ends_with(std::string("IEND\xae\x42\x60\x82", 8))) << line.at("png");
        ++written;
    }
    // Without a missing frame the limit was never reached, and the rest of the test would prove
    // nothing.
    EXPECT_GT(missing, 0);
    for (const auto& [name, entry] : snapshot(f.path() / "frames")) EXPECT_FALSE(name.ends_with(".partial")) << name;
    // The folder must hold exactly the frames that the transcript names. With three named, a
    // fourth entry would be a leftover of a failed write.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.path() / "frames"), fs::directory_iterator{}), written);
}

TEST(Files, AClosedStandardStreamIsNeverTakenByAFile) {
    Folder f;
    f.write("short.txt", "seed 3\nline 5\n");
    // A newly opened file gets the lowest free descriptor. With 2 closed, a trace could become
    // descriptor 2 and receive the messages meant for standard error; the other rows free 1 and 0
    // as well.
    for (const char* closed : {"2>&-", ">&- 2>&-", "<&- >&- 2>&-"}) {
        const int status = shellStatus("cd " + quoted(f.path()) + " && " + program() +
                                       " --headless --script short.txt --trace r.jsonl --transcript t.jsonl " + closed);
        // The script runs out long before the results, so the run ends with 3 and not 0.
        EXPECT_EQ(status, 3) << closed;
        // A message that strayed into the file would be a line that is not JSON, and would fail
        // here.
        EXPECT_TRUE(wholeJsonLines(slurp(f / "r.jsonl"))) << closed;
        EXPECT_TRUE(wholeJsonLines(slurp(f / "t.jsonl"))) << closed;
    }
}

// As a user who is not root, for whom permissions hold: what the user could
// not write is refused, whichever option names it.
TEST(Files, WhatTheUserCouldNotWriteIsRefusedAndALinkIsWrittenThrough) {
    if (geteuid() != 0) GTEST_SKIP() << "runs the program as nobody, which needs root";
    Folder f;
    // The user nobody may have no way into the build folder, so the program is run from a copy in
    // the open test folder.
    programForAnyone(f);
    f.write("race.txt", wholeRace());
    // In a folder of its own, nobody could swap a new file in for a locked one. The refusals below
    // therefore come from the mode of the file itself, not from the folder.
    ASSERT_EQ(shellStatus("chown nobody " + quoted(f.path())), 0);
    const struct {
        std::string option, path;
        int status;
        std::string errors;
    } cases[] = {
        {"--debrief", "locked.txt", 1, "kelvano: cannot write the debrief locked.txt: Permission denied\n"},
        {"--race-chart", "locked.png", 1, "kelvano: cannot write the race chart locked.png: Permission denied\n"},
        {"--trace", "locked.jsonl", 1, "kelvano: cannot write the trace locked.jsonl: Permission denied\n"},
        {"--transcript", "sealed/t.jsonl", 1, "kelvano: cannot write the transcript sealed/t.jsonl: Permission denied\n"},
        {"--debrief", "link.txt", 0, ""},
        // Writable in a folder that takes no new file: written in place.
        {"--debrief", "sealed/open.txt", 0, ""},
        {"--trace", "sealed/open.jsonl", 0, ""},
    };
    for (const auto& c : cases) {
        // The files are set up afresh for each case, so nothing written by one case reaches the
        // next. Root can rewrite them in spite of mode 0444.
        f.write("locked.txt", "keep\n", fs::perms(0444));
        f.write("locked.png", "keep\n", fs::perms(0444));
        f.write("locked.jsonl", "keep\n", fs::perms(0444));
        f.write("mine.txt", "mine\n", fs::perms(0644));
        f.write("sealed/open.txt", "open\n", fs::perms(0666));
        f.write("sealed/open.jsonl", "open\n", fs::perms(0666));
        // Root owns this folder, so with 0755 nobody can enter it but cannot create a file there.
        // Only the files already in it with mode 0666 can be written.
        fs::permissions(f.path() / "sealed", fs::perms(0755));
        ASSERT_EQ(shellStatus("chown nobody " + quoted(f / "mine.txt")), 0);
        // This removes the link and not the file it leads to, and does nothing in the first round.
        // create_symlink would fail on a name that is already taken.
        fs::remove(f.path() / "link.txt");
        fs::create_symlink("mine.txt", f.path() / "link.txt");
        const auto before = snapshot(f.path());
        // The shell, still running as root, opens errors.txt before runuser changes the user, so
        // what nobody may write has no effect on collecting the messages.
        const int status = shellStatus("cd " + quoted(f.path()) + " && runuser -u nobody -- ./kelvano --headless --script race.txt " +
                                       c.option + " " + quoted(c.path) + " >/dev/null 2>" + quoted(f / "errors.txt"));
        const std::string errors = slurp(f / "errors.txt");
        fs::remove(f.path() / "errors.txt");
        EXPECT_EQ(status, c.status) << c.path << ": " << errors;
        EXPECT_EQ(errors, c.errors);
        if (c.status != 0) {
            EXPECT_EQ(snapshot(f.path()), before) << c.path;
            continue;
        }
        // The debrief asked for as link.txt has to arrive in mine.txt, so that is the file to
        // read.
        const fs::path written = c.path == "link.txt" ? f.path() / "mine.txt" : f.path() / c.path;
        EXPECT_TRUE(fs::is_symlink(f.path() / "link.txt"));
        EXPECT_NE(slurp(written).find(c.option == "--trace" ? "{\"type\"" : "KELVANO day 3"), std::string::npos) << c.path;
        for (const auto& [name, entry] : snapshot(f.path())) EXPECT_FALSE(name.ends_with(".partial") || name.ends_with(".lock")) << name;
    }
}

TEST(Files, AHeadlessRaceToTheResultsPrintsItsResultToShareThenTheDebrief) {
    const ProgramRun r = runProgram({"--headless", "--script", "script.txt", "--debrief", "-"}, wholeRace());
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_TRUE(r.output.starts_with("KELVANO day 3: ")) << r.output;
    const std::vector<std::string> lines = linesOf(r.output);
    // Stops the test before lines[1] is read from output that is too short.
    ASSERT_GT(lines.size(), 3u);
    // The first line is the result to share, with a colon after the day; the debrief's own heading
    // must follow directly on the second.
    EXPECT_EQ(lines[1].substr(0, std::string("KELVANO day 3").size()), "KELVANO day 3") << r.output;
    // A race that did not finish has no result to share.
    const ProgramRun early = runProgram({"--headless", "--script", "script.txt", "--max-steps", "40"}, wholeRace());
    // Stopping at the step limit has a status of its own, 4, unlike the 3 of a script that runs
    // out.
    EXPECT_EQ(early.status, 4);
    EXPECT_EQ(early.output, "");
    // Where standard output is a file of the run, it holds only that file.
    const ProgramRun json = runProgram({"--headless", "--script", "script.txt", "--transcript", "/dev/stdout"}, wholeRace());
    EXPECT_EQ(json.status, 0) << json.errors;
    const std::vector<std::string> transcript = linesOf(json.output);
    ASSERT_GT(transcript.size(), 10u);
    // The result line starts with KELVANO, so if it were printed among the records it would fail
    // this check.
    for (const std::string& line : transcript) EXPECT_TRUE(line.starts_with("{\"")) << line;
}

}  // namespace
