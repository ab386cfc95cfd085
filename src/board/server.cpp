#include "board/server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "board/client_address.h"

namespace board {

namespace {

// One request and its answer: what it gathers while its body comes in, and the answer once a worker has it.
struct Exchange {
    std::string body;
    bool tooLarge = false;
    std::optional<Response> answer;
};

std::string addressOf(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = "";
    if (!a) return "unknown";
    if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
    else if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, text, sizeof text);
    return text[0] ? text : "unknown";
}

MHD_Result collect(void* cls, MHD_ValueKind, const char* key, size_t keyLength, const char* value, size_t valueLength) {
    auto* pairs = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
    pairs->emplace_back(std::string(key, keyLength), value ? std::string(value, valueLength) : std::string());
    return MHD_YES;
}

MHD_Result answer(MHD_Connection* connection, const Response& r, bool closing) {
    MHD_Response* response = MHD_create_response_from_buffer(r.body.size(), const_cast<char*>(r.body.data()),
                                                             MHD_RESPMEM_MUST_COPY);
    if (!response) return MHD_NO;
    if (!r.contentType.empty()) MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, r.contentType.c_str());
    for (const auto& [name, value] : r.headers) MHD_add_response_header(response, name.c_str(), value.c_str());
    // A server on its way out keeps no connection for another request.
    if (closing) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, static_cast<unsigned>(r.status), response);
    MHD_destroy_response(response);
    return queued;
}

// libmicrohttpd's own lines go to standard error, but for those of its start
// (a port in use), whose failure the server's fault says in one line.
thread_local bool starting = false;
void libraryLog(void*, const char* format, va_list list) {
    if (!starting) std::vfprintf(stderr, format, list);
}

}  // namespace

// libmicrohttpd's callbacks, which reach the server's own.
struct ServerCalls {
    static MHD_Result access(void* cls, MHD_Connection* connection, const char* url, const char* method,
                             const char*, const char* upload, size_t* uploadSize, void** context) {
        auto& server = *static_cast<Server*>(cls);
        if (!*context) {
            *context = new Exchange;
            ++server.inFlight_;
            // A body announced too large is refused before it is read.
            const char* length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length && std::strlen(length) > 0) {
                char* end = nullptr;
                const unsigned long long n = std::strtoull(length, &end, 10);
                if (*end == '\0' && n > server.settings_.maxBody) static_cast<Exchange*>(*context)->tooLarge = true;
            }
            if (!static_cast<Exchange*>(*context)->tooLarge) return MHD_YES;
        }
        auto& exchange = *static_cast<Exchange*>(*context);
        if (exchange.answer) return answer(connection, *exchange.answer, server.draining_);
        // A body that grows too large is answered at once: the rest is not read.
        if (*uploadSize > 0 && !exchange.tooLarge) {
            if (exchange.body.size() + *uploadSize <= server.settings_.maxBody) {
                exchange.body.append(upload, *uploadSize);
                *uploadSize = 0;
                return MHD_YES;
            }
            exchange.tooLarge = true;
            exchange.body.clear();
        }
        Request request;
        request.method = method;
        request.path = url;
        MHD_get_connection_values_n(connection, MHD_GET_ARGUMENT_KIND, collect, &request.query);
        MHD_get_connection_values_n(connection, MHD_HEADER_KIND, collect, &request.headers);
        request.body = std::move(exchange.body);
        request.bodyTooLarge = exchange.tooLarge;
        const MHD_ConnectionInfo* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
        request.client =
            clientAddress(addressOf(info ? info->client_addr : nullptr), request.headers, server.settings_.trustedProxy);
        *uploadSize = 0;
        // A worker answers, while the connection waits suspended: the
        // threads that read the sockets never sail a race.
        MHD_suspend_connection(connection);
        server.workers_.add([&server, connection, &exchange, request = std::move(request)] {
            exchange.answer = server.handler_(request);
            MHD_resume_connection(connection);
        });
        return MHD_YES;
    }

    static void connection(void* cls, MHD_Connection*, void**, MHD_ConnectionNotificationCode code) {
        auto& open = static_cast<Server*>(cls)->connections_;
        if (code == MHD_CONNECTION_NOTIFY_STARTED) ++open;
        else --open;
    }

    static void completed(void* cls, MHD_Connection*, void** context, MHD_RequestTerminationCode) {
        if (!*context) return;
        delete static_cast<Exchange*>(*context);
        *context = nullptr;
        --static_cast<Server*>(cls)->inFlight_;
    }
};

Workers::Workers(unsigned count) {
    for (unsigned i = 0; i < count; ++i)
        threads_.emplace_back([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock lock(mutex_);
                    ready_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                    if (jobs_.empty()) return;
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                job();
            }
        });
}

Workers::~Workers() { finish(); }

void Workers::finish() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

void Workers::add(std::function<void()> job) {
    {
        const std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
}

Server::Server(const ServerSettings& settings, Handler handler)
    : settings_(settings), handler_(std::move(handler)), workers_(settings.threads) {
    sockaddr_storage bound{};
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bound);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&bound);
    unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG | MHD_ALLOW_SUSPEND_RESUME;
    if (inet_pton(AF_INET, settings.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(settings.port);
    } else if (inet_pton(AF_INET6, settings.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(settings.port);
        flags |= MHD_USE_IPv6;
    } else {
        throw ServerFault("not a numeric IPv4 or IPv6 address: " + settings.address);
    }
    starting = true;
    daemon_ = MHD_start_daemon(flags, settings.port, nullptr, nullptr, &ServerCalls::access, this,
                               MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&bound),
                               MHD_OPTION_CONNECTION_LIMIT, settings.connections,
                               MHD_OPTION_CONNECTION_TIMEOUT, settings.idleSeconds,
                               MHD_OPTION_NOTIFY_COMPLETED, &ServerCalls::completed, this,
                               MHD_OPTION_NOTIFY_CONNECTION, &ServerCalls::connection, this,
                               // Its clients are browsers and curl: HTTP/1.1 without a Host is refused.
                               MHD_OPTION_STRICT_FOR_CLIENT, 1,
                               MHD_OPTION_EXTERNAL_LOGGER, &libraryLog, nullptr,
                               MHD_OPTION_END);
    const int failure = errno;
    starting = false;
    if (!daemon_)
        throw ServerFault("cannot serve on " + settings.address + ":" + std::to_string(settings.port) + ": " +
                          std::strerror(failure));
}

Server::~Server() {
    // Not drained: no new requests, those in hand answered by the workers,
    // then the sockets closed.
    if (daemon_) {
        listening_ = MHD_quiesce_daemon(daemon_);
        workers_.finish();
        MHD_stop_daemon(daemon_);
    }
    // libmicrohttpd's threads are gone: the listening socket may close now.
    if (listening_ != MHD_INVALID_SOCKET) close(listening_);
}

bool Server::drain(std::chrono::milliseconds grace) {
    draining_ = true;
    listening_ = MHD_quiesce_daemon(daemon_);
    // Refused from now on, rather than left waiting in the queue; the socket
    // itself is closed once the threads are gone, as libmicrohttpd asks.
    if (listening_ != MHD_INVALID_SOCKET) shutdown(listening_, SHUT_RDWR);
    // Until every connection is gone: a request whose headers are still
    // coming in is not in hand yet, but will be, and every answer from now
    // on closes its connection. One left idle closes at its idle timeout.
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while ((inFlight_ > 0 || connections_ > 0) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finished = inFlight_ == 0;
    workers_.finish();
    MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
    return finished;
}

uint16_t Server::port() const {
    const MHD_DaemonInfo* info = MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

}  // namespace board
