#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>

#include "app/options.h"
#include "board/board.h"
#include "board/board_options.h"
#include "board/days.h"
#include "board/metrics.h"
#include "board/postgres_store.h"
#include "board/request_log.h"
#include "board/server.h"
#include "board/sqlite_store.h"
#include "pc/printable.h"

namespace {

struct Fault {
    std::string message;
};

std::string readFile(const std::string& what, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Fault{"cannot read " + what + " " + printable(path) + ": " + std::strerror(errno)};
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw Fault{"cannot read " + what + " " + printable(path)};
    return text.str();
}

// The token, from a file that only its owner may read: never from the
// command line, which every user of the machine can see. The file is
// checked as it is read, open.
std::string readAdminToken(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw Fault{"cannot read the admin token file " + printable(path) + ": " + std::strerror(errno)};
    std::string token;
    struct stat st {};
    const bool shared = fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
    char buffer[4096];
    ssize_t n = 0;
    while (!shared && (n = read(fd, buffer, sizeof buffer)) > 0 && token.size() < 65536)
        token.append(buffer, static_cast<size_t>(n));
    close(fd);
    if (shared)
        throw Fault{"the admin token file " + printable(path) + " is open to others than its owner: chmod 600 it"};
    if (n < 0) throw Fault{"cannot read the admin token file " + printable(path) + ": " + std::strerror(errno)};
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' ')) token.pop_back();
    if (token.size() < 16) throw Fault{"the admin token in " + printable(path) + " is shorter than 16 characters"};
    return token;
}

// The game's page: the file --page names, else the one scripts/web built in
// the clone the board was built in, found from the board's own folder;
// nothing when there is none.
std::optional<board::GamePage> gamePage(const std::string& named) {
    if (!named.empty()) return board::servedPage(readFile("the page", named));
    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n > 0) {
        std::string path(self, static_cast<size_t>(n));
        path = path.substr(0, path.rfind('/') + 1) + KELVANO_PAGE_BESIDE;
        if (std::ifstream(path, std::ios::binary)) return board::servedPage(readFile("the page", path));
    }
    return std::nullopt;
}

// Unix seconds: the clock, or the time KELVANO_BOARD_TIME holds it at.
std::function<int64_t()> boardClock() {
    const char* fixed = std::getenv("KELVANO_BOARD_TIME");
    if (!fixed || !*fixed) return [] { return static_cast<int64_t>(std::time(nullptr)); };
    const auto when = board::parseIsoTime(fixed);
    if (!when) throw Fault{"KELVANO_BOARD_TIME is a time such as 2026-12-25T09:30:00Z"};
    return [t = *when] { return t; };
}

// When an SQLite board's commits reach the disk: at each commit, unless
// KELVANO_BOARD_TEST_FLUSH=checkpoint holds them to the checkpoints, for
// the test that shows a power cut then loses acknowledged posts.
board::SqliteFlush sqliteFlush() {
    const char* flush = std::getenv("KELVANO_BOARD_TEST_FLUSH");
    if (!flush || !*flush) return board::SqliteFlush::everyCommit;
    if (std::string_view(flush) == "checkpoint") return board::SqliteFlush::atCheckpoint;
    throw Fault{"KELVANO_BOARD_TEST_FLUSH is checkpoint, or not set"};
}

int serve(const board::BoardOptions& o) {
    board::BoardSettings settings;
    settings.page = gamePage(o.page);
    const bool page = settings.page.has_value();
    settings.postsPerMinute = o.postsPerMinute;
    if (!o.adminTokenFile.empty()) settings.adminToken = readAdminToken(o.adminTokenFile);
    settings.stepCap = DEFAULT_MAX_STEPS;
    settings.now = boardClock();

    // SIGINT and SIGTERM end the board, after the requests in hand; SIGHUP
    // opens the log again. Blocked here, before any thread is made, so that
    // only sigwait below takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    board::RequestLog log(o.log);
    // One connection to the database for each thread that serves requests
    // (on SQLite, one to read; the one writer is shared).
    const board::StoreLimits limits{o.entriesPerAddress, o.maxDatabaseSize};
    std::unique_ptr<board::Store> store;
    if (board::isPostgresUri(o.database))
        store = std::make_unique<board::PostgresStore>(o.database, o.threads, limits);
    else
        store = std::make_unique<board::SqliteStore>(o.database, o.threads, sqliteFlush(), limits);
    const std::string secret = store->sharedSecret();
    const auto now = settings.now;
    board::Metrics metrics;
    store->countInto(&metrics);
    settings.metrics = &metrics;
    board::Board handlers(*store, std::move(settings));
    const board::ServerSettings s{.address = o.address,
                                  .port = o.port,
                                  .threads = o.threads,
                                  .connections = o.connections,
                                  .connectionsPerAddress = o.connectionsPerAddress,
                                  .requestSeconds = o.requestSeconds,
                                  .maxBody = board::MAX_RECORDING_BYTES,
                                  .trustedProxy = o.trustedProxy};
    board::Server server(s, [&](const board::Request& r) {
        const auto began = std::chrono::steady_clock::now();
        board::Response answer = handlers.handle(r);
        if (r.method == "POST" && r.path.ends_with("/entries")) metrics.posted(answer.status);
        const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count();
        log.write(board::requestLine(now(), board::addressHash(secret, r.client), r, answer, took));
        return answer;
    });
    // The operators' figures, on a listener of their own: never the public one.
    std::unique_ptr<board::Server> figures;
    if (!o.metricsAddress.empty()) {
        board::ServerSettings m;
        m.address = o.metricsAddress;
        m.port = o.metricsPort;
        m.threads = 1;
        m.connections = 16;
        figures = std::make_unique<board::Server>(m, [&](const board::Request& r) {
            if (r.path != "/metrics") return board::Response{404, "text/plain; charset=utf-8", {}, "Nothing here.\n"};
            if (r.method != "GET" && r.method != "HEAD")
                return board::Response{405, "text/plain; charset=utf-8", {{"Allow", "GET, HEAD"}}, "GET is taken here.\n"};
            const board::Metrics::Gauges g{store->entries(), server.openConnections(), store->postsWaiting()};
            return board::Response{200, "text/plain; version=0.0.4; charset=utf-8", {}, metrics.text(g)};
        });
    }
    const auto hostOf = [](const std::string& a) { return a.find(':') == std::string::npos ? a : "[" + a + "]"; };
    // A connection string may name a user and a host, which are no secret;
    // its password is never there (refused before).
    std::cout << "kelvano-board: serving http://" << hostOf(o.address) << ":" << server.port() << "/ with the entries in "
              << printable(o.database) << std::endl;
    if (figures)
        std::cout << "kelvano-board: its figures at http://" << hostOf(o.metricsAddress) << ":" << figures->port()
                  << "/metrics" << std::endl;
    if (!page)
        std::cerr << "kelvano-board: no game page to serve at /: build it in the clone with scripts/web and start "
                     "the board again, or name it with --page FILE"
                  << std::endl;
    for (;;) {
        int signal = 0;
        sigwait(&signals, &signal);
        if (signal != SIGHUP) break;
        try {
            log.reopen();
        } catch (const std::exception& e) {
            std::cerr << "kelvano-board: " << printable(e.what(), std::string::npos) << "; the log goes on in the old file\n";
        }
    }
    // Within systemd's stop timeout: the requests in hand are answered,
    // and those that outlast the grace are cut.
    if (figures) figures->drain(std::chrono::seconds(1));
    if (!server.drain(std::chrono::seconds(10)))
        std::cerr << "kelvano-board: stopped with requests still unanswered after 10 seconds\n";
    return 0;
}

void say(const std::string& message) { std::cerr << "kelvano-board: " << printable(message, std::string::npos) << "\n"; }


// kelvano-board backup FILE [--database FILE]: a copy of an SQLite board's
// file, taken while it serves.
int backUp(const std::vector<std::string_view>& arguments) {
    if (arguments.empty() || arguments[0].starts_with("-")) {
        say("backup needs the file to copy the board to: kelvano-board backup FILE [--database FILE]");
        return 2;
    }
    const std::string copy(arguments[0]);
    const auto parsed = board::parseBoardOptions({arguments.begin() + 1, arguments.end()},
                                                 [](const char* name) { return std::getenv(name); });
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        say(*error + " (kelvano-board --help lists the options)");
        return 2;
    }
    const board::BoardOptions& o = std::get<board::BoardOptions>(parsed);
    if (board::isPostgresUri(o.database)) {
        say("backup copies an SQLite board; a PostgreSQL board is copied with pg_dump (the README shows how)");
        return 2;
    }
    try {
        board::backUpSqlite(o.database, copy);
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
    std::cout << "kelvano-board: the entries of " << printable(o.database) << " are copied to " << printable(copy)
              << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (!arguments.empty() && arguments[0] == "backup") return backUp({arguments.begin() + 1, arguments.end()});
    const auto parsed = board::parseBoardOptions(arguments, [](const char* name) { return std::getenv(name); });
    if (const auto* error = std::get_if<std::string>(&parsed)) {
        say(*error + " (kelvano-board --help lists the options)");
        return 2;
    }
    const board::BoardOptions& o = std::get<board::BoardOptions>(parsed);
    if (o.help) {
        std::cout << board::boardUsage();
        return 0;
    }
    if (o.version) {
        std::cout << "kelvano-board " << KELVANO_VERSION << "\n";
        return 0;
    }
    if (board::isPostgresUri(o.database)) {
        if (const std::string fault = board::passwordInConnection(o.database); !fault.empty()) {
            say(fault);
            return 2;
        }
    }
    try {
        return serve(o);
    } catch (const Fault& e) {
        say(e.message);
    } catch (const std::exception& e) {
        say(e.what());
    }
    return 1;
}
