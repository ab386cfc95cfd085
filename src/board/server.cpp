#include "board/server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include "board/client_address.h"
#include "board/http_reader.h"

namespace board {

namespace {

using Clock = std::chrono::steady_clock;

// What the watching thread's epoll names: the listening socket, the wake-up
// of a finished job or a drain, else a connection by its number.
constexpr uint64_t LISTENER = 0, WAKE = 1;
// A connection closed after its answer is read from, and what it sends
// thrown away, for this long: closed at once with bytes unread, its answer
// could be lost to the reset that sends.
constexpr auto LINGER = std::chrono::seconds(2);

std::string addressOf(const sockaddr_storage& a) {
    char text[INET6_ADDRSTRLEN] = "";
    if (a.ss_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, text, sizeof text);
    else if (a.ss_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(&a)->sin6_addr, text, sizeof text);
    return text[0] ? text : "unknown";
}

const char* reasonPhrase(int status) {
    switch (status) {
    case 100: return "Continue";
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 410: return "Gone";
    case 413: return "Content Too Large";
    case 414: return "URI Too Long";
    case 422: return "Unprocessable Content";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    case 507: return "Insufficient Storage";
    default: return "Status";
    }
}

std::string httpDate() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    gmtime_r(&now, &t);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &t);
    return text;
}

// The bytes of an answer; a HEAD's without its body.
std::string wire(const Response& r, bool head, bool closing) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reasonPhrase(r.status) + "\r\nDate: " + httpDate() + "\r\n";
    const bool bodiless = r.status < 200 || r.status == 204 || r.status == 304;
    if (!bodiless) out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    if (!r.contentType.empty()) out += "Content-Type: " + r.contentType + "\r\n";
    for (const auto& [name, value] : r.headers) out += name + ": " + value + "\r\n";
    // A connection closed after this answer says so.
    if (closing) out += "Connection: close\r\n";
    out += "\r\n";
    if (!head && !bodiless) out += r.body;
    return out;
}

// The server's own answer, to what never reaches the handler.
Response ownAnswer(int status, const std::string& reason) {
    Response r{status, "text/plain; charset=utf-8", {}, reason + "\n"};
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Cache-Control", "no-cache");
    if (status == 503) r.headers.emplace_back("Retry-After", "5");
    return r;
}

}  // namespace

struct Server::Loop {
    enum class Phase {
        reading,    // a request coming in
        working,    // its handler at work on a worker
        writing,    // its answer going out
        lingering,  // answered and closing: what comes is read and dropped
    };
    struct Connection {
        Connection(int f, std::string from, const ReaderLimits& limits) : fd(f), peer(std::move(from)), reader(limits) {}
        int fd = -1;
        std::string peer;
        std::string key;  // in the count of its address, when counted
        RequestReader reader;
        std::string in;  // read, not yet the reader's
        Phase phase = Phase::reading;
        bool head = false;          // the request in hand is a HEAD
        bool closeAfter = false;    // no other request after this one's answer
        bool continued = false;     // "100 Continue" sent for the request in hand
        Clock::time_point began;    // the first byte of the request in hand came then (reader.begun())
        Clock::time_point heard;    // the last byte read or written
        Clock::time_point lingerEnds;
        std::string out;
        size_t sent = 0;
    };

    Server& server;
    ReaderLimits limits;
    int listener = -1, epoll = -1, wake = -1;
    bool listening = false;  // the listener in the epoll
    std::unordered_map<uint64_t, Connection> connections;
    // By address: its connections open, and those closing, which count apart
    // so that a client that reconnects at once is not refused for the last.
    struct Count {
        unsigned open = 0, lingering = 0;
    };
    std::unordered_map<std::string, Count> perAddress;
    uint64_t nextId = 2;
    std::string trustedProxy;  // canonical; its connections are not capped by address

    std::atomic<bool> draining{false}, stopping{false};
    std::mutex mutex;  // over `answered`, which the workers add to
    std::vector<std::pair<uint64_t, Response>> answered;

    explicit Loop(Server& s) : server(s) {
        limits.maxBody = s.settings_.maxBody;
        trustedProxy = canonicalAddress(s.settings_.trustedProxy);
    }
    ~Loop() {
        for (auto& [id, c] : connections) close(c.fd);
        if (listener >= 0) close(listener);
        if (epoll >= 0) close(epoll);
        if (wake >= 0) close(wake);
    }

    void watch(int op, int fd, uint32_t events, uint64_t id) {
        epoll_event e{};
        e.events = events;
        e.data.u64 = id;
        epoll_ctl(epoll, op, fd, &e);
    }
    void listen(bool on) {
        if (on == listening || listener < 0) return;
        watch(on ? EPOLL_CTL_ADD : EPOLL_CTL_DEL, listener, EPOLLIN, LISTENER);
        listening = on;
    }
    void poke() {
        const uint64_t one = 1;
        if (write(wake, &one, sizeof one) < 0) return;  // already poked: the counter is past zero
    }

    void run() {
        Clock::time_point swept = Clock::now();
        epoll_event events[64];
        while (!stopping) {
            const int n = epoll_wait(epoll, events, 64, 100);
            for (int i = 0; i < n; ++i) {
                const uint64_t id = events[i].data.u64;
                if (id == LISTENER) accept();
                else if (id == WAKE) woken();
                else if (auto it = connections.find(id); it != connections.end()) ready(id, it->second, events[i].events);
            }
            const auto now = Clock::now();
            if (now - swept >= std::chrono::milliseconds(100)) {
                sweep(now);
                swept = now;
            }
        }
    }

    void accept() {
        const unsigned cap = server.settings_.connectionsPerAddress;
        while (connections.size() < server.settings_.connections) {
            sockaddr_storage from{};
            socklen_t size = sizeof from;
            const int fd = accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0 && (errno == ECONNABORTED || errno == EINTR)) continue;
            if (fd < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors: the queue waits until the sweep looks again.
                listen(false);
                return;
            }
            if (fd < 0) break;
            Connection c(fd, addressOf(from), limits);
            // Behind a proxy every client is the proxy's address: its own cap is the whole one.
            if (cap > 0 && canonicalAddress(c.peer) != trustedProxy) {
                c.key = addressKey(c.peer);
                unsigned& open = perAddress[c.key].open;
                if (open >= cap) {
                    const std::string refused = wire(ownAnswer(503, "too many connections from one address"), false, true);
                    if (send(fd, refused.data(), refused.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                        // The client is gone already: nothing to say.
                    }
                    close(fd);
                    continue;
                }
                ++open;
            }
            c.heard = Clock::now();
            const uint64_t id = nextId++;
            watch(EPOLL_CTL_ADD, fd, EPOLLIN, id);
            connections.emplace(id, std::move(c));
            ++server.connections_;
        }
        // The rest wait in the listening queue until a place is free.
        if (connections.size() >= server.settings_.connections) listen(false);
    }

    void end(uint64_t id) {
        const auto it = connections.find(id);
        if (it == connections.end()) return;
        Connection& c = it->second;
        close(c.fd);
        if (!c.key.empty()) {
            Count& n = perAddress[c.key];
            --(c.phase == Phase::lingering ? n.lingering : n.open);
            if (n.open == 0 && n.lingering == 0) perAddress.erase(c.key);
        }
        connections.erase(it);
        --server.connections_;
        if (!draining && connections.size() < server.settings_.connections) listen(true);
    }

    void woken() {
        uint64_t count = 0;
        if (read(wake, &count, sizeof count) < 0) count = 0;
        if (draining && listener >= 0) {
            // Refused from now on, rather than left waiting in the queue.
            listen(false);
            close(listener);
            listener = -1;
            std::vector<uint64_t> idle;
            for (const auto& [id, c] : connections)
                if (c.phase == Phase::reading && !c.reader.begun() && c.in.empty()) idle.push_back(id);
            for (const uint64_t id : idle) end(id);
        }
        std::vector<std::pair<uint64_t, Response>> done;
        {
            const std::lock_guard lock(mutex);
            done.swap(answered);
        }
        for (auto& [id, response] : done) {
            --server.inFlight_;
            if (auto it = connections.find(id); it != connections.end()) respond(id, it->second, response);
        }
    }

    void ready(uint64_t id, Connection& c, uint32_t events) {
        if (c.phase == Phase::writing) {
            if (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) flush(id, c);
            return;
        }
        if (c.phase == Phase::working) {
            // Reset by the client while its handler works: its answer will find no one.
            if (events & (EPOLLERR | EPOLLHUP)) end(id);
            return;
        }
        char buffer[16384];
        for (;;) {
            const ssize_t n = read(c.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) break;
            c.heard = Clock::now();
            if (c.phase == Phase::lingering) continue;
            c.in.append(buffer, static_cast<size_t>(n));
            // Fed as it comes, so that what is kept stays within the limits.
            if (!take(id, c)) return;
            if (c.phase != Phase::reading) return;
        }
        // The client has sent all it will, and no request of it is whole.
        end(id);
    }

    // Feeds what has come to the reader; false when the connection is gone.
    bool take(uint64_t id, Connection& c) {
        if (c.phase != Phase::reading || c.in.empty()) return true;
        if (!c.reader.begun()) c.began = Clock::now();
        c.in.erase(0, c.reader.feed(c.in));
        switch (c.reader.state()) {
        case RequestReader::State::refused:
            c.closeAfter = true;
            return respond(id, c, ownAnswer(c.reader.status(), c.reader.reason()));
        case RequestReader::State::done:
            dispatch(id, c);
            return true;
        default:
            if (c.reader.wantsContinue() && !c.continued) {
                c.continued = true;
                static constexpr char CONTINUE[] = "HTTP/1.1 100 Continue\r\n\r\n";
                if (send(c.fd, CONTINUE, sizeof CONTINUE - 1, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                    // A client that cannot take it sends its body anyway, or goes.
                }
            }
            return true;
        }
    }

    void dispatch(uint64_t id, Connection& c) {
        Request request = std::move(c.reader.request());
        request.client = clientAddress(c.peer, request.headers, server.settings_.trustedProxy);
        c.head = request.method == "HEAD";
        c.closeAfter = c.closeAfter || !c.reader.keepAlive() || draining;
        c.phase = Phase::working;
        // Nothing more is read until it is answered: one job a request.
        watch(EPOLL_CTL_MOD, c.fd, 0, id);
        ++server.inFlight_;
        server.workers_.add([this, id, request = std::move(request)] {
            Response r = server.handler_(request);
            {
                const std::lock_guard lock(mutex);
                answered.emplace_back(id, std::move(r));
            }
            poke();
        });
    }

    bool respond(uint64_t id, Connection& c, const Response& r) {
        if (draining) c.closeAfter = true;
        c.out = wire(r, c.head, c.closeAfter);
        c.sent = 0;
        c.phase = Phase::writing;
        return flush(id, c);
    }

    bool flush(uint64_t id, Connection& c) {
        while (c.sent < c.out.size()) {
            const ssize_t n = send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n > 0) {
                c.sent += static_cast<size_t>(n);
                c.heard = Clock::now();
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                watch(EPOLL_CTL_MOD, c.fd, EPOLLOUT, id);
                return true;
            }
            end(id);
            return false;
        }
        c.out.clear();
        if (c.closeAfter) {
            if (!c.key.empty()) {
                // As many closing as open at most: past that, closed at once.
                Count& n = perAddress[c.key];
                if (n.lingering >= server.settings_.connectionsPerAddress) {
                    end(id);
                    return false;
                }
                --n.open;
                ++n.lingering;
            }
            shutdown(c.fd, SHUT_WR);
            c.phase = Phase::lingering;
            c.lingerEnds = Clock::now() + LINGER;
            c.in.clear();
            watch(EPOLL_CTL_MOD, c.fd, EPOLLIN, id);
            return true;
        }
        // Ready for the next request, which may have come already.
        c.reader = RequestReader(limits);
        c.phase = Phase::reading;
        c.continued = c.head = false;
        watch(EPOLL_CTL_MOD, c.fd, EPOLLIN, id);
        return take(id, c);
    }

    void sweep(Clock::time_point now) {
        const auto idle = std::chrono::seconds(server.settings_.idleSeconds);
        const auto whole = std::chrono::seconds(server.settings_.requestSeconds);
        std::vector<uint64_t> over, late;
        for (auto& [id, c] : connections) {
            if (c.phase == Phase::lingering ? now >= c.lingerEnds : c.phase != Phase::working && now - c.heard >= idle)
                over.push_back(id);
            else if (c.phase == Phase::reading && c.reader.begun() && now - c.began >= whole)
                late.push_back(id);
        }
        for (const uint64_t id : over) end(id);
        if (!draining && connections.size() < server.settings_.connections) listen(true);
        for (const uint64_t id : late) {
            Connection& c = connections.at(id);
            c.closeAfter = true;
            respond(id, c, ownAnswer(408, "a request is sent whole within " +
                                              std::to_string(server.settings_.requestSeconds) + " seconds"));
        }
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
    : settings_(settings), handler_(std::move(handler)), workers_(settings.threads), loop_(std::make_unique<Loop>(*this)) {
    sockaddr_storage bound{};
    socklen_t size = 0;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&bound);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&bound);
    if (inet_pton(AF_INET, settings.address.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(settings.port);
        size = sizeof *v4;
    } else if (inet_pton(AF_INET6, settings.address.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(settings.port);
        size = sizeof *v6;
    } else {
        throw ServerFault("not a numeric IPv4 or IPv6 address: " + settings.address);
    }
    Loop& l = *loop_;
    l.listener = socket(bound.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (l.listener >= 0) {
        setsockopt(l.listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bound.ss_family == AF_INET6) setsockopt(l.listener, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
    }
    if (l.listener < 0 || bind(l.listener, reinterpret_cast<sockaddr*>(&bound), size) != 0 || ::listen(l.listener, SOMAXCONN) != 0)
        throw ServerFault("cannot serve on " + settings.address + ":" + std::to_string(settings.port) + ": " +
                          std::strerror(errno));
    sockaddr_storage named{};
    socklen_t namedSize = sizeof named;
    getsockname(l.listener, reinterpret_cast<sockaddr*>(&named), &namedSize);
    port_ = ntohs(named.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&named)->sin_port
                                             : reinterpret_cast<sockaddr_in6*>(&named)->sin6_port);
    l.epoll = epoll_create1(EPOLL_CLOEXEC);
    l.wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (l.epoll < 0 || l.wake < 0) throw ServerFault(std::string("cannot watch the connections: ") + std::strerror(errno));
    l.watch(EPOLL_CTL_ADD, l.wake, EPOLLIN, WAKE);
    l.listen(true);
    thread_ = std::thread([&l] { l.run(); });
}

Server::~Server() { stop(); }

void Server::stop() {
    if (!thread_.joinable()) return;
    loop_->stopping = true;
    loop_->poke();
    thread_.join();
    // The jobs in hand finish; their answers, with no one to take them, are dropped.
    workers_.finish();
    loop_.reset();
}

bool Server::drain(std::chrono::milliseconds grace) {
    loop_->draining = true;
    loop_->poke();
    // Until every connection is gone: a request whose headers are still
    // coming in is not in hand yet, but will be, and every answer from now
    // on closes its connection.
    const auto deadline = Clock::now() + grace;
    while ((inFlight_ > 0 || connections_ > 0) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const bool finished = inFlight_ == 0;
    stop();
    return finished;
}

}  // namespace board
