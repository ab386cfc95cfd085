// The board's reading of HTTP, given arbitrary bytes: read in any pieces
// it reads the same requests as read at once, never keeps a body past the
// limit, and the real server on a loopback socket, its handler's work done
// on workers while each connection waits, runs the handler exactly once
// for each request the reader finds, and answers every one of them.
//
// The input's first byte chooses where the bytes are cut into pieces; the
// rest is what a client sends, chunked bodies and pipelined requests and all.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/http_reader.h"
#include "board/server.h"

namespace {

constexpr size_t MAX_BODY = 4096;

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}

void expect(bool held, const char* rule) {
    if (!held) broken(rule);
}

board::ReaderLimits limits() {
    board::ReaderLimits l;
    l.maxBody = MAX_BODY;
    return l;
}

// The requests one connection's bytes hold, as the reader finds them in
// pieces of `step` bytes (0: all at once), up to the first after which the
// connection closes; and how the last one ended.
struct Reading {
    std::vector<board::Request> requests;
    board::RequestReader::State last = board::RequestReader::State::head;
    bool closes = false;
};
Reading readAll(std::string_view bytes, size_t step) {
    Reading out;
    for (;;) {
        board::RequestReader reader(limits());
        while (!bytes.empty() && (reader.state() == board::RequestReader::State::head ||
                                  reader.state() == board::RequestReader::State::body)) {
            const std::string_view piece = bytes.substr(0, step == 0 ? bytes.size() : step);
            const size_t used = reader.feed(piece);
            expect(used <= piece.size(), "the reader took more than it was given");
            bytes.remove_prefix(used);
            if (used < piece.size()) break;
        }
        out.last = reader.state();
        if (reader.state() != board::RequestReader::State::done) return out;
        board::Request& r = reader.request();
        expect(r.body.size() <= MAX_BODY, "a body kept past the limit");
        expect(!r.bodyTooLarge || r.body.empty(), "a body too large, kept");
        expect(!r.path.empty() && r.path[0] == '/', "a path that is not one");
        expect(r.path.find('\0') == std::string::npos, "a NUL in a path");
        out.requests.push_back(std::move(r));
        if (!reader.keepAlive()) {
            out.closes = true;
            return out;
        }
    }
}

bool same(const board::Request& a, const board::Request& b) {
    return a.method == b.method && a.path == b.path && a.target == b.target && a.query == b.query &&
           a.headers == b.headers && a.body == b.body && a.bodyTooLarge == b.bodyTooLarge;
}

// The server, once for the whole run: each request it hands on is counted,
// and answered after a moment on a worker, the connection waiting.
std::atomic<int> handled{0};
board::Server& server() {
    static board::ServerSettings settings = [] {
        board::ServerSettings s;
        s.port = 0;
        s.threads = 2;
        s.maxBody = MAX_BODY;
        s.connectionsPerAddress = 0;
        return s;
    }();
    static board::Server s(settings, [](const board::Request& r) {
        ++handled;
        if (r.body.size() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        return board::Response{200, "text/plain", {}, "ok\n"};
    });
    return s;
}

// Sends the bytes in pieces, then says it sends no more; all that comes back until the server closes.
std::string exchange(std::string_view bytes, size_t step) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    // From addresses all over the loopback's 127/8, so that a long run runs
    // out of no one address's ports.
    static uint32_t next = 0;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(0x7F000000u | (1 + next++ % 0xFFFFFD));
    bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(server().port());
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The fuzzer's own signals may interrupt a call: each goes on where it was.
    while (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EISCONN) {
        if (errno != EINTR && errno != EALREADY) broken("no connection to the server");
        pollfd p{s, POLLOUT, 0};
        poll(&p, 1, 100);
    }
    std::string heard;
    const auto hear = [&](int wait) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(s, buffer, sizeof buffer);
        if (n > 0) heard.append(buffer, static_cast<size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR);
    };
    bool open = true;
    while (!bytes.empty() && open) {
        const ssize_t n = send(s, bytes.data(), std::min(bytes.size(), step == 0 ? bytes.size() : step), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.remove_prefix(static_cast<size_t>(n));
        open = hear(0);
    }
    shutdown(s, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (open && std::chrono::steady_clock::now() < deadline) open = hear(100);
    // Reset rather than closed, so that a long run leaves no ports waiting out their time.
    const linger reset{1, 0};
    setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(s);
    if (open) broken("the server neither answered nor closed the connection");
    return heard;
}

// The final answers, by their status lines: "100 Continue" is none.
int answers(const std::string& heard) {
    int n = 0;
    for (size_t at = heard.find("HTTP/1.1 "); at != std::string::npos; at = heard.find("HTTP/1.1 ", at + 1))
        n += (at == 0 || heard[at - 1] == '\n') && heard.compare(at, 12, "HTTP/1.1 100") != 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t step = data[0] % 17;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Reading whole = readAll(bytes, 0);
    const Reading pieces = readAll(bytes, step == 0 ? 1 : step);
    expect(whole.requests.size() == pieces.requests.size() && whole.last == pieces.last,
           "read in pieces, the bytes hold other requests");
    for (size_t i = 0; i < whole.requests.size(); ++i)
        expect(same(whole.requests[i], pieces.requests[i]), "read in pieces, a request reads otherwise");

    // What the server's handler gets is what the reader finds: one call a
    // request, never a second for one, however the bytes come.
    const int before = handled;
    const std::string heard = exchange(bytes, step == 0 ? bytes.size() : step * 97);
    const int calls = handled - before;
    expect(calls == static_cast<int>(whole.requests.size()), "the handler ran other than once a request");
    const bool refused = whole.last == board::RequestReader::State::refused;
    expect(answers(heard) == calls + (refused ? 1 : 0), "a request went unanswered, or one was answered twice");
    return 0;
}
