// A file that two runs, or two options, could write at once: each run holds
// a lock on each file it writes until the file is in place, writes it first
// as a temporary file of its own (NAME.PID.partial), and refuses at the start
// what it could not finish at the end.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/files_support.h"
#include "support/json.h"
#include "support/run.h"

namespace {

using files::Folder;
using files::program;
using files::programForAnyone;
using files::shellStatus;
using files::snapshot;
using files::wholeJsonLines;
using files::wholeRace;
namespace fs = std::filesystem;



// Waits, with a generous cap, until `done` holds.
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// The names in a folder that begin with `start` and end with `end`.
std::vector<std::string> namesLike(const fs::path& folder, const std::string& start, const std::string& end) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        // The name must be longer than `start`, so a file is not listed beside itself: for
        // "t.jsonl" and an empty `end`, "t.jsonl" has 7 characters, not more than 7, and is left
        // out, while "t.jsonl.812.partial" is kept.
        if (name.size() > start.size() && name.starts_with(start) && name.ends_with(end)) found.push_back(name);
    }
    return found;
}

// A headless race that writes `trace` and then waits at its end, its race
// chart a pipe no one reads yet, until release() reads it: meanwhile the
// run is writing the trace. Its exit status comes in `status`.
class HeldRun {
public:
    HeldRun(const Folder& f, const std::string& trace) : f_(f) {
        mkfifo((f / "chart.fifo").c_str(), 0600);
        // The inner shell starts the run, notes its process id, waits for it and notes its status;
        // the outer braces put that shell in the background, so this call returns while the run
        // goes on. Each note is written under a .tmp name and then moved, so whoever sees held.pid
        // or held.status reads it complete. `trace` stands unquoted in the command and must be a
        // plain name.
        shellStatus("cd " + quoted(f.path()) + " && { sh -c '" + std::string(KELVANO_BINARY) +
                    " --headless --script race.txt --trace " + trace +
                    " --race-chart chart.fifo >/dev/null 2>held-errors & echo $! > held.pid.tmp; mv held.pid.tmp held.pid;"
                    " wait $!; echo $? > held.status.tmp; mv held.status.tmp held.status' & }");
        waitFor([&] { return fs::exists(f / "held.pid"); });
        pid_ = std::stoi(slurp(f / "held.pid"));
        // It writes the trace once its temporary file holds the first lines.
        waitFor([&] {
            const std::vector<std::string> partial = namesLike(f.path(), trace + ".", "partial");
            std::error_code e;
            return !partial.empty() && fs::file_size(f.path() / partial[0], e) > 0;
        });
    }
    // A test that leaves early by a failed ASSERT still lets the run end here. After an earlier
    // release() or kill() the status is already noted, and this only reads it again.
    ~HeldRun() { release(); }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    pid_t pid() const { return pid_; }
    // The chart read, and the run's exit status once it has ended.
    int release() {
        if (!fs::exists(f_ / "held.status")) {
            // Opening the pipe for reading lets the run go on. A killed run may never open its own
            // end, and cat would then wait out its 120 seconds.
            if (!killed_) shellStatus("timeout 120 cat " + quoted(f_ / "chart.fifo") + " >/dev/null");
            waitFor([&] { return fs::exists(f_ / "held.status"); });
        }
        // The zero in front leaves a status as it is, "0137" being 137 in base ten, and keeps stoi
        // from throwing on an empty text.
        return std::stoi("0" + slurp(f_ / "held.status"));
    }
    int kill(int signal) {
        // Set before the signal, so that release() leaves the pipe alone from here on. The signal
        // goes to the program alone: the shell around it lives on to note the status.
        killed_ = true;
        ::kill(pid_, signal);
        waitFor([&] { return fs::exists(f_ / "held.status"); });
        return release();
    }

private:
    // Held by reference, so the Folder must outlive the run: the tests declare it first.
    const Folder& f_;
    pid_t pid_ = 0;
    bool killed_ = false;
};

TEST(SharedFiles, ASecondRunNamingAFileThatAnotherWritesIsRefusedInOneLine) {
    Folder f;
    f.write("race.txt", wholeRace());
    // Once this is made, the first run is already writing t.jsonl, so it is surely the second that
    // finds the file taken.
    HeldRun held(f, "t.jsonl");
    const int status = shellStatus("cd " + quoted(f.path()) + " && " + program() +
                                   " --headless --script race.txt --trace t.jsonl >out.txt 2>errors.txt");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(slurp(f / "errors.txt"), "kelvano: another game is writing t.jsonl\n");
    EXPECT_EQ(slurp(f / "out.txt"), "");
    // Only now can the first run finish: its status and its whole trace show that the refused run
    // did not disturb it.
    EXPECT_EQ(held.release(), 0) << slurp(f / "held-errors");
    EXPECT_TRUE(wholeJsonLines(slurp(f / "t.jsonl")));
    // Nothing is left beside it.
    EXPECT_EQ(namesLike(f.path(), "t.jsonl", ""), std::vector<std::string>{});
}

TEST(SharedFiles, ARunKilledLeavesNoLockAndItsOwnTemporaryFile) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        Folder f;
        f.write("race.txt", wholeRace());
        HeldRun held(f, "t.jsonl");
        const std::string own = "t.jsonl." + std::to_string(held.pid()) + ".partial";
        // The shell reports a process ended by a signal as 128 plus the signal's number: 137 for
        // SIGKILL, 143 for SIGTERM.
        EXPECT_EQ(held.kill(signal), 128 + signal);
        if (signal == SIGKILL) {
            EXPECT_TRUE(fs::exists(f / own)) << "the killed run's trace is not " << own;
        } else {
            EXPECT_FALSE(fs::exists(f / own)) << "SIGTERM finishes the trace";
            // SIGTERM finishes the trace: in place, its lines whole.
            ASSERT_TRUE(fs::exists(f / "t.jsonl"));
            const std::string trace = slurp(f / "t.jsonl");
            EXPECT_TRUE(trace.empty() || wholeJsonLines(trace)) << trace;
        }
        // Read before the next run, to show afterwards that it neither took up nor changed the
        // file: its own process id gives it another temporary name.
        const std::string left = slurp(f / own);
        // A lock that outlived the killed run would have this one refused with status 1, as in the
        // test above.
        const int status = shellStatus("cd " + quoted(f.path()) + " && " + program() +
                                       " --headless --script race.txt --trace t.jsonl >/dev/null 2>errors.txt");
        EXPECT_EQ(status, 0) << slurp(f / "errors.txt");
        EXPECT_EQ(slurp(f / "errors.txt"), "");
        EXPECT_TRUE(wholeJsonLines(slurp(f / "t.jsonl")));
        // What the killed run wrote is its own, and stays.
        EXPECT_EQ(slurp(f / own), left);
        std::vector<std::string> beside = namesLike(f.path(), "t.jsonl", "");
        if (signal == SIGKILL) EXPECT_EQ(beside, std::vector<std::string>{own});
        else EXPECT_EQ(beside, std::vector<std::string>{});
    }
}

TEST(SharedFiles, AnOutputNamedAsAnothersTemporaryOrLockFileIsRefusedAtTheStart) {
    // The shell's own process id is the program's once it is exec'd.
    const struct {
        std::string options, line;
    } cases[] = {
        {"--trace x.jsonl --transcript x.jsonl.$$.partial",
         "kelvano: the transcript x.jsonl.PID.partial and the temporary file of the trace x.jsonl are one file\n"},
        {"--trace x.jsonl --debrief x.jsonl.$$.partial",
         "kelvano: the debrief x.jsonl.PID.partial and the temporary file of the trace x.jsonl are one file\n"},
        {"--debrief x.txt --trace x.txt.lock",
         "kelvano: the trace x.txt.lock and the lock file of the debrief x.txt are one file\n"},
    };
    for (const auto& c : cases) {
        Folder f;
        f.write("race.txt", wholeRace());
        const auto before = snapshot(f.path());
        // The single quotes keep $$ from the outer shell, so the inner one puts in its own process
        // id, the same in the pid file and in the options.
        const int status = shellStatus("cd " + quoted(f.path()) + " && sh -c 'echo $$ > pid; exec " +
                                       std::string(KELVANO_BINARY) + " --headless --script race.txt " + c.options +
                                       " >out.txt 2>errors.txt'");
        std::string line = c.line;
        // The line of the third case has no PID in it and is compared as it stands.
        if (const size_t at = line.find("PID"); at != std::string::npos) line.replace(at, 3, linesOf(slurp(f / "pid")).at(0));
        EXPECT_EQ(status, 2) << c.options;
        EXPECT_EQ(slurp(f / "errors.txt"), line);
        EXPECT_EQ(slurp(f / "out.txt"), "");
        // The test's own files go first, so the snapshots differ if the program left a trace, a
        // temporary file or a lock.
        for (const char* name : {"pid", "out.txt", "errors.txt"}) fs::remove(f / name);
        EXPECT_EQ(snapshot(f.path()), before) << c.options;
    }
}

TEST(SharedFiles, ANameTooLongForItsTemporaryFileIsRefusedAtTheStart) {
    Folder f;
    f.write("race.txt", wholeRace());
    const auto before = snapshot(f.path());
    for (const size_t length : {248u, 252u, 255u}) {
        // The name is `length` bytes long: for 248, 242 n's and the 6 of ".jsonl". Even a
        // one-digit process id, as in ".1.partial", adds 10 and makes 258, over the 255 that Linux
        // filesystems commonly allow, so the refusal does not hang on the id.
        const std::string name = std::string(length - 6, 'n') + ".jsonl";
        // The output goes beside the folder, not into it, so that the snapshot stays comparable;
        // the folder's name in it keeps tests running at once apart.
        const int status = shellStatus("cd " + quoted(f.path()) + " && " + program() +
                                       " --headless --script race.txt --trace " + name + " >../out-" +
                                       f.path().filename().string() + " 2>../errors-" + f.path().filename().string());
        const fs::path out = f.path().parent_path() / ("out-" + f.path().filename().string());
        const fs::path errors = f.path().parent_path() / ("errors-" + f.path().filename().string());
        EXPECT_EQ(status, 1) << length;
        const std::string said = slurp(errors);
        EXPECT_TRUE(said.starts_with("kelvano: cannot write the trace nnn")) << said;
        EXPECT_TRUE(said.ends_with(": its temporary file's name would be too long\n")) << said;
        EXPECT_EQ(linesOf(said).size(), 1u) << said;
        // Refused before the game: no result line.
        EXPECT_EQ(slurp(out), "");
        fs::remove(out);
        fs::remove(errors);
        EXPECT_EQ(snapshot(f.path()), before) << length;
    }
}

TEST(SharedFiles, AnothersFileInAStickyFolderIsWrittenInPlace) {
    if (geteuid() != 0) GTEST_SKIP() << "runs the program as nobody, which needs root";
    Folder f;
    programForAnyone(f);
    f.write("race.txt", wholeRace());
    // As /tmp: anyone makes files in it, and only a file's owner renames over it.
    fs::create_directories(f.path() / "sticky");
    // Set by chmod because the umask would cut a mode given when the folder is made.
    ASSERT_EQ(chmod((f / "sticky").c_str(), 01777), 0);
    for (const std::string option : {"--debrief", "--trace"}) {
        const std::string path = "sticky/" + option.substr(2) + ".txt";
        f.write(path, "root's\n", fs::perms(0666));
        // The root shell opens the redirection before runuser starts, so nobody needs no right to
        // make errors.txt.
        const int status = shellStatus("cd " + quoted(f.path()) + " && runuser -u nobody -- ./kelvano --headless --script race.txt " +
                                       option + " " + path + " >/dev/null 2>" + quoted(f / "errors.txt"));
        EXPECT_EQ(status, 0) << option << ": " << slurp(f / "errors.txt");
        EXPECT_EQ(slurp(f / "errors.txt"), "");
        EXPECT_NE(slurp(f / path).find(option == "--trace" ? "{\"type\"" : "KELVANO day 3"), std::string::npos) << option;
        struct stat st{};
        ASSERT_EQ(stat((f / path).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 0u) << "written in place, it stays root's";
        EXPECT_EQ(namesLike(f.path() / "sticky", option.substr(2) + ".txt", ""), std::vector<std::string>{});
    }
}

TEST(SharedFiles, AFaultLineIsSaidOnceWhenStandardOutputIsAClosedPipe) {
    Folder f;
    f.write("race.txt", wholeRace());
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    // Closed before the fork, so neither process holds the read end, and a write to the program's
    // standard output raises SIGPIPE or fails with EPIPE.
    close(pipeEnds[0]);
    const pid_t child = fork();
    if (child == 0) {
        const int errors = open((f / "errors.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(errors, STDERR_FILENO);
        // An ignored SIGPIPE would stay ignored through exec. With the default, a program that
        // does nothing about the signal is ended by it, which WIFEXITED shows below.
        signal(SIGPIPE, SIG_DFL);
        execl(KELVANO_BINARY, KELVANO_BINARY, "--headless", "--script", (f / "race.txt").c_str(), "--trace", "/dev/full",
              static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit skips the exit handlers copied from the test program,
        // and 127 fails the status check.
        _exit(127);
    }
    close(pipeEnds[1]);
    int raw = 0;
    ASSERT_EQ(waitpid(child, &raw, 0), child);
    EXPECT_TRUE(WIFEXITED(raw)) << "ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
    EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
    EXPECT_EQ(slurp(f / "errors.txt"), "kelvano: cannot write the trace /dev/full: No space left on device\n");
}

}  // namespace
