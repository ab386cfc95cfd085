#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/http.h"

struct MHD_Daemon;

namespace board {

struct ServerSettings {
    std::string address = "127.0.0.1";  // IPv4 or IPv6, numeric
    uint16_t port = 8080;                 // 0: one the system chooses
    unsigned threads = 4;                 // workers answering requests
    unsigned connections = 256;           // at once; more wait until a place is free
    unsigned idleSeconds = 10;            // a connection that sends nothing that long is closed
    size_t maxBody = 0;                   // bytes of a body kept; more are dropped and the request marked
    std::string trustedProxy;             // whose X-Forwarded-For names the client (board/client_address.h); empty: nobody's
};

// The threads that answer the requests, each taking the next in turn.
class Workers {
public:
    explicit Workers(unsigned count);
    ~Workers();  // after the jobs in hand
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    void add(std::function<void()> job);
    void finish();  // every job added done, the threads ended

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

struct ServerFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The HTTP server: libmicrohttpd reads and parses the requests (answering
// 400 to what is not HTTP) on one thread watching every connection, so that
// a slow client holds no thread; each parsed request goes to the handler on
// one of the workers, its connection waiting meanwhile.
class Server {
public:
    using Handler = std::function<Response(const Request&)>;
    Server(const ServerSettings& settings, Handler handler);  // serving once made; throws ServerFault
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const;  // the one bound

    // Stops taking connections, lets the requests in hand, and those still
    // coming in on connections already open, finish and be answered for up
    // to `grace`, then closes every connection. Whether every request in
    // hand was answered.
    bool drain(std::chrono::milliseconds grace);

private:
    ServerSettings settings_;
    Handler handler_;
    Workers workers_;
    MHD_Daemon* daemon_ = nullptr;
    std::atomic<int> inFlight_{0};      // requests begun and not yet answered in full
    std::atomic<int> connections_{0};   // open
    std::atomic<bool> draining_{false};
    int listening_ = -1;                // the socket quiescing took over

    friend struct ServerCalls;
};

}  // namespace board
