#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/http.h"

namespace board {

struct ServerSettings {
    std::string address = "127.0.0.1";  // IPv4 or IPv6, numeric
    uint16_t port = 8080;                 // 0: one the system chooses
    unsigned threads = 4;                 // workers answering requests
    unsigned connections = 256;           // at once; more wait until a place is free
    unsigned connectionsPerAddress = 16;  // at once from one address (an IPv6 /64); more are refused; 0: no cap
    unsigned idleSeconds = 10;            // a connection that sends nothing that long is closed
    unsigned requestSeconds = 10;         // from a request's first byte to its last, however it trickles in
    size_t maxBody = 0;                   // bytes of a body kept; more are never read and the request marked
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

// The HTTP server: one thread watches every connection, reading each
// request as it comes (board/http_reader.h) and writing each answer, so that
// a slow client holds no thread; a request read whole goes to the handler
// on one of the workers, its connection reading nothing more meanwhile, and
// its answer comes back to the watching thread. A worker never touches a
// connection: one that is gone when its answer comes is simply not answered.
class Server {
public:
    using Handler = std::function<Response(const Request&)>;
    Server(const ServerSettings& settings, Handler handler);  // serving once made; throws ServerFault
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const { return port_; }  // the one bound
    int openConnections() const { return connections_; }

    // Stops taking connections, lets the requests in hand, and those still
    // coming in on connections already open, finish and be answered for up
    // to `grace`, then closes every connection. Whether every request in
    // hand was answered.
    bool drain(std::chrono::milliseconds grace);

private:
    struct Loop;
    void stop();

    ServerSettings settings_;
    Handler handler_;
    Workers workers_;
    uint16_t port_ = 0;
    std::unique_ptr<Loop> loop_;
    std::thread thread_;
    std::atomic<int> inFlight_{0};      // requests begun and not yet answered in full
    std::atomic<int> connections_{0};   // open
};

}  // namespace board
