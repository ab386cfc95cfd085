/*
 * Runs the board program as a child process for the tests and makes the scripts, recordings and
 * connections they use with it. spawn() forks the child with its standard output on a pipe; the
 * BoardProcess constructor reads that pipe until the line with the address comes and takes the
 * port from it. From then on the process id is the shared state: stop() and kill() signal the
 * child, wait for it and set the id to -1, after which they return -1. startFails() uses the same
 * spawn() for starts expected to fail.
 */
#include "board_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "pc/text_sink.h"
#include "script/recording.h"
#include "script/script.h"
#include "support/run.h"

namespace {

// A signal's end is given as a shell gives it: SIGKILL, number 9, as 137.
int exitStatus(int raw) { return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw); }

// Runs the board with its standard output into a pipe and its errors into errors.txt.
pid_t spawn(const std::filesystem::path& folder, const std::vector<std::string>& arguments, const std::string& time,
            int& output, const std::string& binary = KELVANO_BOARD_BINARY) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) throw std::runtime_error("no pipe");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("cannot fork");
    if (pid == 0) {
        // A test that dies, even by a sanitizer's abort, takes its board with it.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent id shows it.
        if (getppid() != parent) _exit(125);
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(folder.c_str()) != 0) _exit(126);
        // Opened after chdir, so `folder` must be an absolute path. Appending keeps what earlier
        // boards in the folder said.
        const std::string errors = (folder / "errors.txt").string();
        if (!freopen(errors.c_str(), "a", stderr)) _exit(126);
        if (time.empty())
            unsetenv("KELVANO_BOARD_TIME");
        else
            setenv("KELVANO_BOARD_TIME", time.c_str(), 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    // With the parent's copy of the write end closed, a board that dies at the start ends the
    // pipe, and the reader sees it at once.
    close(pipeEnds[1]);
    output = pipeEnds[0];
    return pid;
}

}  // namespace

TestFolder::TestFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "kelvano-board-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a folder for the test");
    path = name;
    // The pointer is null, but a shared_ptr given a deleter runs it all the same when the last
    // copy goes. The path is captured by value, as the TestFolder may be gone by then.
    cleanup = std::shared_ptr<void>(nullptr, [p = path](void*) { std::filesystem::remove_all(p); });
}

BoardProcess::BoardProcess(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                           const std::string& time, const std::filesystem::path& binary) {
    std::vector<std::string> all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    int output = -1;
    pid_t pid = spawn(folder, all, time, output, binary.empty() ? std::string(KELVANO_BOARD_BINARY) : binary.string());
    pid_ = pid;
    // The line that says where it serves, within a generous time.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{output, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(output, buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<size_t>(n));
    }
    close(output);
    const size_t at = line.find("http://127.0.0.1:");
    if (at == std::string::npos) {
        // The destructor does not run when a constructor throws, so the child is ended and waited
        // for here, before its errors are read.
        stop();
        throw std::runtime_error("the board did not start: " + line + slurp(folder / "errors.txt"));
    }
    // stoi stops at the first character that is not a digit, so what follows the port does no
    // harm.
    port_ = std::stoi(line.substr(at + std::strlen("http://127.0.0.1:")));
}

BoardProcess::~BoardProcess() { stop(); }

bool BoardProcess::running() {
    if (pid_ < 0) return false;
    return waitpid(pid_, nullptr, WNOHANG) == 0;
}

void BoardProcess::send(int signal) {
    if (pid_ >= 0) ::kill(pid_, signal);
}

// Waits without a limit, so the signal must be one that ends the board.
int BoardProcess::kill(int signal) {
    if (pid_ < 0) return -1;
    ::kill(pid_, signal);
    int raw = 0;
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    return exitStatus(raw);
}

int BoardProcess::stop() {
    if (pid_ < 0) return -1;
    ::kill(pid_, SIGTERM);
    int raw = 0;
    // A board that will not stop on SIGTERM is killed after a generous wait.
    for (int i = 0; i < 600; ++i) {
        // 600 looks, 100 milliseconds apart, give the board about 60 seconds.
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            pid_ = -1;
            return exitStatus(raw);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    waitpid(pid_, &raw, 0);
    pid_ = -1;
    return exitStatus(raw);
}

FailedStart startFails(const std::filesystem::path& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> all;
    if (std::find(arguments.begin(), arguments.end(), "--listen") == arguments.end()) all = {"--listen", "127.0.0.1:0"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    // What this start says alone, not what a board before it in the folder said.
    std::filesystem::remove(folder / "errors.txt");
    int output = -1;
    const pid_t pid = spawn(folder, all, "", output);
    // A board that does start is stopped at once: the caller finds status 0 or a signal's.
    pollfd p{output, POLLIN, 0};
    // Output means that the board started; a pipe closed without any makes read return 0, and the
    // status is then the program's own.
    if (poll(&p, 1, 60000) > 0) {
        char buffer[256];
        if (read(output, buffer, sizeof buffer) > 0) kill(pid, SIGTERM);
    }
    close(output);
    int raw = 0;
    waitpid(pid, &raw, 0);
    return {exitStatus(raw), slurp(folder / "errors.txt")};
}

std::string recordingOf(const std::string& script, uint32_t seed) {
    const auto parsed = parseScript(script);
    if (!std::holds_alternative<Script>(parsed)) throw std::runtime_error("the test's script does not parse");
    StringSink out;
    Recorder recorder(out, seed);
    for (const ScriptKey& k : std::get<Script>(parsed).keys) recorder.key(k.key, k.stamp);
    recorder.end();
    return out.text();
}

std::string setUpScript(int difficulty, int sailPower) {
    return "line " + std::to_string(difficulty) +
           "\nwait 1.5\nkey Enter\nkey Enter\nkey Enter\nkey Enter\nline B\nline 45\nline " +
           std::to_string(sailPower) + "\n";
}

int connectFrom(const char* local, int port) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the system picks one, and bind fixes only the address the board sees
    // the client come from. The caller closes the socket returned.
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, local, &from.sin_addr);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
        close(s);
        return -1;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(s);
        return -1;
    }
    return s;
}
