// The board against clients that mean it harm, over real sockets: bodies
// of every framing past the limit, connections that trickle, requests
// shaped to be read two ways, and bytes that are no HTTP at all. Each gets
// its answer at once, and everyone else goes on being served.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "board_process.h"
#include "support/json.h"
#include "support/run.h"
#include "test_database.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Given to the board process as text, since that process has a clock of its own to set. DAY must
// still take posts at this time, or the recordings sent below would not get their 201.
const std::string NOW = "2026-12-25T10:00:00Z";
constexpr uint32_t DAY = 9855;

// A board process on a folder and database of its own. The order of the members matters: the
// database is made inside the folder, and the process, declared last, is destroyed first, before
// the files it uses.
struct Board {
    TestFolder folder;
    TestDatabase database{folder.path};
    std::unique_ptr<BoardProcess> process;

    // A caller's list replaces the default one, so tests that add an option repeat the
    // posts-per-minute setting. With 0 the board still accepts posts. The database argument is put
    // in front in either case.
    explicit Board(std::vector<std::string> arguments = {"--posts-per-minute", "0"}) {
        arguments.insert(arguments.begin(), {"--database", database.argument});
        process = std::make_unique<BoardProcess>(folder.path, arguments, NOW);
    }
    int port() const { return process->port(); }
};

// A single send may take just part of the bytes, so the rest is offered again until none is left.
// MSG_NOSIGNAL turns a connection closed by the other side into a false result, where SIGPIPE
// would end the whole test program.
bool sendAll(int s, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(s, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// What comes back within `within`, and whether the board closed the
// connection by then.
struct Heard {
    std::string bytes;
    bool closed = false;
};
// Collects bytes until the board closes or the time is up. An answer on a connection that stays
// open therefore costs the full wait, which is why requests here often ask for Connection: close.
Heard listen(int s, std::chrono::milliseconds within) {
    Heard h;
    const auto deadline = Clock::now() + within;
    while (Clock::now() < deadline) {
        pollfd p{s, POLLIN, 0};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Never below 1: a zero would make poll return at once and spin, and a negative timeout
        // would wait without end. A timeout or an interruption goes back to the deadline check.
        if (poll(&p, 1, static_cast<int>(std::max<long>(1, left))) <= 0) continue;
        char buffer[8192];
        const ssize_t n = read(s, buffer, sizeof buffer);
        // Zero is an orderly close and a negative result a reset. Both count as closed.
        if (n <= 0) {
            h.closed = true;
            break;
        }
        h.bytes.append(buffer, static_cast<size_t>(n));
    }
    return h;
}

// The bytes sent on a connection of their own, and what comes back within `within`.
Heard exchange(int port, std::string_view bytes, std::chrono::milliseconds within = 3000ms) {
    const int s = connectFrom("127.0.0.1", port);
    // The text takes the place of an answer, so a check for a status line fails and prints the
    // reason.
    if (s < 0) return {"no connection", true};
    // The result is left aside on purpose: the board may refuse and close before it has taken all
    // the bytes, and its answer is what the test wants to read.
    sendAll(s, bytes);
    Heard h = listen(s, within);
    close(s);
    return h;
}

// Counts status lines. More than one after a single bad request means that leftover bytes were
// read as another request.
int answers(const std::string& bytes) {
    int n = 0;
    for (size_t at = bytes.find("HTTP/1.1 "); at != std::string::npos; at = bytes.find("HTTP/1.1 ", at + 1)) ++n;
    return n;
}

// Frames a body in chunks, sizes in hexadecimal: 250 bytes by 100 give chunks headed 64, 64 and
// 32, then the closing zero chunk. An empty body gives the closing chunk alone. The chunk size
// must not be 0, or the loop would not advance.
std::string chunked(const std::string& body, size_t chunk) {
    std::string out;
    for (size_t at = 0; at < body.size(); at += chunk) {
        const std::string piece = body.substr(at, chunk);
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
        out += size + piece + "\r\n";
    }
    return out + "0\r\n\r\n";
}

// Stops short of the blank line, so that each test adds its own framing headers and ends the head
// itself.
const std::string POST_HEAD = "POST /api/days/9855/entries?name=Ann HTTP/1.1\r\nHost: board\r\n";

TEST(BoardUnderAttack, AChunkedPostOverTheLimitGets413AtOnceAndTheBoardServesOnAndStopsCleanly) {
    Board board;
    std::string body;
    while (body.size() < 40 * 4096) body += "# a comment line of a recording that never ends, to pad it out\n";
    // Exactly 163840 bytes, two and a half times the limit of 65536. In chunks of 4096 the limit
    // is reached after 16 and passed by the 17th, with 23 more still to come.
    body.resize(40 * 4096);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Heard h = exchange(board.port(), POST_HEAD + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body, 4096));
        EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 413")) << h.bytes.substr(0, 200);
        // The chunks left over after the refusal must not be taken for new requests.
        EXPECT_EQ(answers(h.bytes), 1);
        EXPECT_NE(h.bytes.find("at most 65536 bytes"), std::string::npos);
    }
    // A body just under the limit, chunked, is read whole and judged.
    const std::string recording = recordingOf(setUpScript(5), DAY);
    // Judging a race can take a while, hence the long wait. Connection: close lets the read end as
    // soon as the answer is complete.
    const Heard good = exchange(board.port(), POST_HEAD + "Transfer-Encoding: chunked\r\nConnection: close\r\n\r\n" + chunked(recording, 100), 60s);
    EXPECT_TRUE(good.bytes.starts_with("HTTP/1.1 201")) << good.bytes.substr(0, 200);
    httplib::Client client("127.0.0.1", board.port());
    const auto health = client.Get("/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    // Requests half sent, and one waiting for its answer, when SIGTERM comes.
    std::vector<int> open;
    for (int i = 0; i < 4; ++i) {
        open.push_back(connectFrom("127.0.0.1", board.port()));
        // These 40960 bytes are under the limit, so the board has no reason to refuse them yet.
        // Each framed chunk takes 4104 bytes, so the cut at 30000 falls inside the eighth and
        // leaves the board waiting for the rest.
        sendAll(open.back(), POST_HEAD + "Transfer-Encoding: chunked\r\n\r\n" + chunked(body.substr(0, 4096 * 10), 4096).substr(0, 30000));
    }
    open.push_back(connectFrom("127.0.0.1", board.port()));
    // This request is complete, but its answer is never read.
    sendAll(open.back(), POST_HEAD + "Transfer-Encoding: chunked\r\n\r\n" + chunked(recordingOf(setUpScript(6), DAY), 512));
    // The sockets are closed after the stop and not before, so the board has to end with its
    // clients still connected.
    EXPECT_EQ(board.process->stop(), 0);
    for (const int s : open) close(s);
}

TEST(BoardUnderAttack, OneAddressHoldingItsConnectionsWithTricklesLeavesOtherAddressesServed) {
    Board board;
    // 300 connections from one address, each sending a header line a second.
    std::vector<int> attack;
    for (int i = 0; i < 300; ++i) {
        const int s = connectFrom("127.0.0.1", board.port());
        if (s < 0) break;
        // The blank line that would end the headers is never sent, so these requests stay
        // unfinished.
        sendAll(s, "GET /health HTTP/1.1\r\nHost: board\r\n");
        attack.push_back(s);
    }
    // Shared with the trickling thread, hence atomic. The list of sockets needs no lock, as it is
    // complete before the thread starts and is not changed afterwards.
    std::atomic<bool> attacking = true;
    std::thread trickle([&] {
        while (attacking) {
            // The header line is 11 bytes long. MSG_DONTWAIT keeps one full socket from holding up
            // the others, and a connection the board has already closed merely fails its send.
            for (const int s : attack) send(s, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(1s);
        }
    });
    // Meanwhile another address reads the board as ever.
    int answered = 0;
    for (int probe = 0; probe < 3; ++probe) {
        for (const std::string path : {"/health", "/api/days/9855"}) {
            SCOPED_TRACE(path);
            // Another loopback address, so that a board counting connections by address sees a
            // different client.
            const int s = connectFrom("127.0.0.2", board.port());
            ASSERT_GE(s, 0);
            const auto began = Clock::now();
            sendAll(s, "GET " + path + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n");
            const Heard h = listen(s, 5000ms);
            close(s);
            EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 200")) << "after " << (Clock::now() - began).count() / 1e9 << " s";
            if (h.bytes.starts_with("HTTP/1.1 200")) ++answered;
        }
        std::this_thread::sleep_for(500ms);
    }
    // Three rounds of two paths each.
    EXPECT_EQ(answered, 6);
    attacking = false;
    // The thread must be done before the sockets are closed, or it could send on a number that has
    // since been given to something else. The wait is up to about a second, the length of its
    // sleep.
    trickle.join();
    for (const int s : attack) close(s);
}

// The time a request may take from its first byte to its last, whatever trickles in.
TEST(BoardUnderAttack, ARequestTrickledInIsCutAtItsTimeWhateverItSends) {
    Board board({"--posts-per-minute", "0", "--request-seconds", "2"});
    // A request that is begun by the head and never finished by the pieces: headers without a
    // blank line, a few bytes towards a length of 1000, and chunks without the closing one.
    struct Case {
        const char* what;
        std::string head;
        std::string drop;
    } cases[] = {{"headers a line at a time", "GET /health HTTP/1.1\r\nHost: board\r\n", "X-Slow: 1\r\n"},
                 {"a body a byte at a time", POST_HEAD + "Content-Length: 1000\r\n\r\n", "#"},
                 {"a chunked body a chunk at a time", POST_HEAD + "Transfer-Encoding: chunked\r\n\r\n", "1\r\n#\r\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int s = connectFrom("127.0.0.1", board.port());
        const auto began = Clock::now();
        sendAll(s, c.head);
        Heard h;
        // Each round sends one piece and listens for 300 ms, so about seven pieces go out in the
        // two seconds allowed. A limit on silence alone, started afresh by each piece, would not
        // run out, and the loop would give up at 8 seconds with the connection still open.
        while (!h.closed && Clock::now() - began < 8s) {
            send(s, c.drop.data(), c.drop.size(), MSG_NOSIGNAL);
            const Heard more = listen(s, 300ms);
            h.bytes += more.bytes;
            h.closed = more.closed;
        }
        const double took = std::chrono::duration<double>(Clock::now() - began).count();
        EXPECT_TRUE(h.closed);
        // Slightly under two seconds, because the board's count and this one do not start at the
        // same instant.
        EXPECT_GE(took, 1.9);
        EXPECT_LT(took, 4.0);
        EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 408")) << h.bytes;
        close(s);
    }
}

TEST(BoardUnderAttack, ARequestThatCouldBeReadTwoWaysGets400AndItsConnectionClosed) {
    Board board;
    // Put behind each doubtful request. Should the board settle for one reading and go on, this
    // one would be answered as well and the count of answers would be 2.
    const std::string second = "GET /health HTTP/1.1\r\nHost: board\r\n\r\n";
    // In the first shape a length of 5 ends after "hello", while 40 also takes in 35 of the 37
    // bytes of the second request. In the fourth, a length of 3 ends inside the closing chunk. The
    // last one gives a single framing but names a coding besides chunked, and is refused too.
    const std::string shapes[] = {
        POST_HEAD + "Content-Length: 5\r\nContent-Length: 40\r\n\r\nhello" + second,
        POST_HEAD + "Content-Length: 5, 40\r\n\r\nhello" + second,
        POST_HEAD + "Content-Length: 40\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n" + second,
        POST_HEAD + "Transfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n0\r\n\r\n" + second,
        POST_HEAD + "Transfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n" + second,
    };
    for (const std::string& shape : shapes) {
        SCOPED_TRACE(shape);
        const Heard h = exchange(board.port(), shape);
        EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 400")) << h.bytes;
        EXPECT_EQ(answers(h.bytes), 1) << h.bytes;
        // Once the end of a request is in doubt, nothing after it on the connection can be placed,
        // so the board has to hang up.
        EXPECT_TRUE(h.closed);
    }
}

TEST(BoardUnderAttack, BytesThatAreNoRequestGetA400AtOnce) {
    Board board;
    std::string parameters;
    // Builds a0=1&amp;a1=1 and so on. The names repeat after ten, so it is the number of
    // parameters that is large and not the number of different names.
    for (int i = 0; i < 476; ++i) parameters += (i ? "&a" : "a") + std::to_string(i % 10) + "=1";
    // An array with its size, because the bytes contain zeros: taken as a plain C string it would
    // end after four bytes. The size less one drops the terminator. The blank line at the end
    // means that a reader looking for the end of the headers does find one.
    static constexpr char HELLO[] = "\x16\x03\x01\x02\0\x01\0\x01\xfc\x03\x03\r\n\r\n";  // TLS, not HTTP
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"junk", "GARBAGE\r\n\r\n"},
        {"CRLFs alone", "\r\n\r\n\r\n\r\n"},
        {"a space in the path", "GET /to day HTTP/1.1\r\nHost: board\r\n\r\n"},
        {"a TLS hello", std::string(HELLO, sizeof HELLO - 1)},
        {"a bare line feed", "GET /health HTTP/1.1\nHost: board\n\n"},
        {"a folded header", "GET /health HTTP/1.1\r\nHost: board\r\n continued\r\n\r\n"},
        {"a blank before the colon", "GET /health HTTP/1.1\r\nHost : board\r\n\r\n"},
        {"476 query parameters", "GET /api/days/9855?" + parameters + " HTTP/1.1\r\nHost: board\r\n\r\n"},
        {"a post of 476 query parameters",
         "POST /api/days/9855/entries?" + parameters + " HTTP/1.1\r\nHost: board\r\nContent-Length: 4\r\n\r\nkey "},
        {"a NUL in the path", "GET /entries/1/recording%00.html HTTP/1.1\r\nHost: board\r\n\r\n"},
        {"no Host", "GET /health HTTP/1.1\r\n\r\n"},
        {"a negative length", "GET /health HTTP/1.1\r\nHost: board\r\nContent-Length: -5\r\n\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto began = Clock::now();
        const Heard h = exchange(board.port(), c.bytes);
        // A query that is too long may be answered with 414 instead.
        EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 400") || h.bytes.starts_with("HTTP/1.1 414")) << h.bytes;
        EXPECT_TRUE(h.closed);
        // Shorter than the 3 seconds that exchange listens, so the board must have closed the
        // connection itself.
        EXPECT_LT(Clock::now() - began, 2s);
        // The server's own answers carry the headers the board's do.
        EXPECT_NE(h.bytes.find("X-Content-Type-Options: nosniff"), std::string::npos) << h.bytes;
        EXPECT_NE(h.bytes.find("Cache-Control: no-cache"), std::string::npos) << h.bytes;
    }
    // The length has more digits than a 64-bit integer can hold, and must neither wrap round to a
    // small number nor pass for a malformed one. No body follows, so the refusal has to come from
    // the header alone.
    const Heard huge = exchange(board.port(), POST_HEAD + "Content-Length: 99999999999999999999999\r\n\r\n");
    EXPECT_TRUE(huge.bytes.starts_with("HTTP/1.1 413")) << huge.bytes;
    httplib::Client client("127.0.0.1", board.port());
    EXPECT_EQ(client.Get("/health")->status, 200);
}

// What strictness leaves as it was: requests sent together on one connection
// are answered in order, HTTP/1.0 closes after its answer, HEAD has no body.
TEST(BoardUnderAttack, PipelinedRequestsAreAnsweredInOrderAndHttp10Closes) {
    Board board;
    const int s = connectFrom("127.0.0.1", board.port());
    ASSERT_GE(s, 0);
    // All three go out together, before any answer is read. The last asks for the close, which
    // ends the listening early.
    sendAll(s, "GET /health HTTP/1.1\r\nHost: board\r\n\r\nHEAD /today HTTP/1.1\r\nHost: board\r\n\r\n"
               "GET /no/such/page HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n");
    const Heard h = listen(s, 5000ms);
    close(s);
    EXPECT_TRUE(h.closed);
    ASSERT_EQ(answers(h.bytes), 3) << h.bytes;
    // Each request has a status of its own, so the places of the three status lines give the order
    // of the answers.
    const size_t health = h.bytes.find("HTTP/1.1 200"), today = h.bytes.find("HTTP/1.1 302"),
                 missing = h.bytes.find("HTTP/1.1 404");
    EXPECT_TRUE(health < today && today < missing) << h.bytes;
    // HEAD's answer has its length but no body: the next status line follows its blank line at once.
    const size_t headEnd = h.bytes.find("\r\n\r\n", today) + 4;
    EXPECT_EQ(headEnd, missing) << h.bytes;
    // HTTP/1.0 does not require a Host header, so its absence is accepted here although the same
    // request as 1.1 gets a 400.
    const Heard old = exchange(board.port(), "GET /health HTTP/1.0\r\n\r\n");
    EXPECT_TRUE(old.bytes.starts_with("HTTP/1.1 200")) << old.bytes;
    EXPECT_TRUE(old.closed);
}

TEST(BoardUnderAttack, AKeyValueConnectionStringIsRefusedWithoutShowingIt) {
    TestFolder folder;
    const FailedStart refused = startFails(folder.path, {"--database", "host=db password=secret dbname=board"});
    EXPECT_EQ(refused.status, 2);
    // One line that names the accepted form of address and repeats nothing of what was given,
    // since the text holds a password.
    EXPECT_EQ(linesOf(refused.errors).size(), 1u) << refused.errors;
    EXPECT_NE(refused.errors.find("postgresql://"), std::string::npos) << refused.errors;
    EXPECT_EQ(refused.errors.find("secret"), std::string::npos) << refused.errors;
    // The string must not be taken for the name of a database file, which would leave the password
    // in a directory listing.
    EXPECT_FALSE(std::filesystem::exists(folder.path / "host=db password=secret dbname=board"));
    // From the environment too.
    setenv("KELVANO_BOARD_DATABASE", " user = poster password=secret", 1);
    const FailedStart fromEnvironment = startFails(folder.path, {});
    // Removed as soon as the start has failed, so that boards started by later tests do not
    // inherit it. The leading blank and the blanks around the equals sign in that value are
    // allowed in such strings, so they must be recognised as well.
    unsetenv("KELVANO_BOARD_DATABASE");
    EXPECT_EQ(fromEnvironment.status, 2);
    EXPECT_EQ(fromEnvironment.errors.find("secret"), std::string::npos) << fromEnvironment.errors;
}

// The log's fields are split at blanks: a path cannot add one.
TEST(BoardUnderAttack, TheLogWritesThePathAsItCameWithBlanksAndQuotesEncoded) {
    Board board({"--posts-per-minute", "0", "--log", "board.log"});
    // The third path, if decoded, would put a false status and time into the line. The second has
    // one quote already encoded and one raw.
    const std::string paths[] = {"/a%20b%09c", "/%22quoted%22/x\"y", "/days/9855%20200%201.0ms"};
    for (const std::string& path : paths) {
        const Heard h = exchange(board.port(), "GET " + path + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n");
        EXPECT_TRUE(h.bytes.starts_with("HTTP/1.1 404")) << h.bytes;
    }
    std::vector<std::string> lines;
    // The line may reach the file after the client has its answer, so the log is read again every
    // 100 ms, for up to a minute.
    for (int i = 0; i < 600 && lines.size() < 3; ++i) {
        lines = linesOf(slurp(board.folder.path / "board.log"));
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(lines.size(), 3u);
    // The whole line must match, and the path may hold no blank, so an added field would fail
    // here.
    const std::regex line(R"(\S+ [0-9a-f]{16} GET (\S+) 404 \d+ \d+\.\dms)");
    // Encoded characters stay as they were sent, and just the raw quote is changed, to %22. The
    // order is that of the requests, as each exchange ends before the next begins.
    const std::string logged[] = {"/a%20b%09c", "/%22quoted%22/x%22y", "/days/9855%20200%201.0ms"};
    for (size_t i = 0; i < 3; ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, line)) << lines[i];
        EXPECT_EQ(m[1], logged[i]);
    }
}

}  // namespace
