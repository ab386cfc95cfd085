#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Recording number n of a day: n typed at the first prompt and rubbed out,
// so that no two are the same race to the board (which keys an entry by
// the keys the game took), then the set-up, with the difficulty and the
// sail power going round with n: each a whole race.
std::string distinctRecording(uint32_t day, int n);

// What one post got: the status, or 0 when no answer came (the connection
// refused or cut), and the body.
struct PostOutcome {
    int recording = 0;  // its n
    int status = 0;
    std::string body;
};

// Clients posting distinct recordings to a board, each on a connection of
// its own, until every recording of theirs is posted or they are stopped.
// Recordings `first` to `first + count - 1` are shared out among them, and
// a client whose post gets no answer goes on with its next one.
class PostingLoad {
public:
    PostingLoad(int port, uint32_t day, int clients, int first, int count);
    ~PostingLoad();  // stops the clients
    PostingLoad(const PostingLoad&) = delete;
    PostingLoad& operator=(const PostingLoad&) = delete;

    // Waits until `n` posts got `status` (within a generous time); whether they did.
    bool waitFor(int status, int n);
    // Stops the clients after the posts they are sending, and returns every outcome.
    std::vector<PostOutcome> finish();
    int count(int status);

private:
    std::vector<std::thread> clients_;
    std::atomic<bool> stop_{false};
    std::atomic<int> next_;
    int end_;
    std::mutex mutex_;
    std::vector<PostOutcome> outcomes_;
};
