/*
 * Client threads draw recording numbers from one shared atomic counter, build the text for each
 * number, post it over HTTP and append what came back to one vector under a mutex. Counting and
 * waiting read that vector while the threads still add to it. Finishing raises the stop flag,
 * joins the threads and copies the outcomes; the destructor finishes again, which does nothing to
 * threads already joined.
 */
#include "posting_load.h"

#include <httplib.h>

#include <chrono>

#include "board_process.h"

std::string distinctRecording(uint32_t day, int n) {
    // n typed at the first prompt and rubbed out: the same race, by other
    // keys, so each is an entry of its own.
    std::string typed = "wait 2\n";
    for (const char digit : std::to_string(n)) typed += std::string("key ") + digit + "\n";
    for (size_t i = 0; i < std::to_string(n).size(); ++i) typed += "key Backspace\n";
    // For n = 23 the arguments are 1 + 3 = 4 and 1 + 2 = 3; the pairs repeat after 70 numbers, so
    // the keys rubbed out above are what keeps later recordings apart.
    return recordingOf(typed + setUpScript(1 + n % 10, 1 + (n / 10) % 7), day);
}

PostingLoad::PostingLoad(int port, uint32_t day, int clients, int first, int count) : next_(first), end_(first + count) {
    for (int c = 0; c < clients; ++c)
        clients_.emplace_back([this, port, day] {
            httplib::Client client("127.0.0.1", port);
            client.set_connection_timeout(10);
            client.set_read_timeout(60);
            while (!stop_) {
                // The atomic increment hands a number to one thread alone. The counter may run
                // past end_, by one for each thread that finds nothing left.
                const int n = next_++;
                if (n >= end_) break;
                const auto r = client.Post("/api/days/" + std::to_string(day) + "/entries?name=load" + std::to_string(n),
                                           distinctRecording(day, n), "text/plain");
                const std::lock_guard lock(mutex_);
                outcomes_.push_back({n, r ? r->status : 0, r ? r->body : httplib::to_string(r.error())});
            }
        });
}

PostingLoad::~PostingLoad() { finish(); }

int PostingLoad::count(int status) {
    const std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& o : outcomes_) n += o.status == status;
    return n;
}

bool PostingLoad::waitFor(int status, int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        if (count(status) >= n) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::vector<PostOutcome> PostingLoad::finish() {
    stop_ = true;
    for (auto& c : clients_)
        if (c.joinable()) c.join();
    const std::lock_guard lock(mutex_);
    return outcomes_;
}
