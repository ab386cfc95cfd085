#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#include "board/http.h"

struct MHD_Daemon;

namespace board {

struct ServerSettings {
    std::string address = "127.0.0.1";  // IPv4 or IPv6, numeric
    uint16_t port = 8080;                 // 0: one the system chooses
    unsigned threads = 4;                 // each serving its share of the connections
    unsigned connections = 256;           // at once, shared out among the threads; more are closed as they come
    unsigned idleSeconds = 10;            // a connection that sends nothing that long is closed
    size_t maxBody = 0;                   // bytes of a body kept; more are dropped and the request marked
};

struct ServerFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The HTTP server: libmicrohttpd parses the requests (answering 400 to what
// is not HTTP) on its own threads, each watching many connections, so that
// a slow client holds no thread; every parsed request goes to the handler.
class Server {
public:
    using Handler = std::function<Response(const Request&)>;
    Server(const ServerSettings& settings, Handler handler);  // serving once made; throws ServerFault
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    uint16_t port() const;  // the one bound

private:
    ServerSettings settings_;
    Handler handler_;
    MHD_Daemon* daemon_ = nullptr;

    friend struct ServerCalls;
};

}  // namespace board
