#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/store.h"

// The kelvano-board program, run in a folder of the test's own on a port
// the system chooses, on the loopback address; stopped when the test ends.
class BoardProcess {
public:
    // Starts the board in `folder` with these arguments after --listen,
    // its clock held at `time` (KELVANO_BOARD_TIME) unless empty; the
    // program built, or a copy of it at `binary`.
    BoardProcess(const std::filesystem::path& folder, const std::vector<std::string>& arguments,
                 const std::string& time, const std::filesystem::path& binary = {});
    ~BoardProcess();
    BoardProcess(const BoardProcess&) = delete;
    BoardProcess& operator=(const BoardProcess&) = delete;

    int port() const { return port_; }
    // Ends it with SIGTERM; its exit status.
    int stop();
    // Sends it a signal, and for one that ends it (SIGKILL) waits for the
    // end: its exit status, else 0.
    void send(int signal);
    int kill(int signal);
    bool running();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};

// What a board program that does not start says, and its status; on a
// port the system chooses unless the arguments give --listen.
struct FailedStart {
    int status = -1;
    std::string errors;
};
FailedStart startFails(const std::filesystem::path& folder, const std::vector<std::string>& arguments);

// A folder of the test's own, removed with the last copy.
struct TestFolder {
    TestFolder();
    std::filesystem::path path;
    std::shared_ptr<void> cleanup;
};

// A recording as the game writes one: its version, format and seed, then
// each key of the script's with the wait before it.
std::string recordingOf(const std::string& script, uint32_t seed);
// The set-up answers, difficulty `difficulty`, then the race sails itself.
std::string setUpScript(int difficulty, int sailPower = 1);

// A connection to the board from one of the loopback's addresses (all of
// 127.0.0.0/8 reaches it), so that a test has clients of two addresses,
// or -1 if it cannot connect.
int connectFrom(const char* local, int port);
