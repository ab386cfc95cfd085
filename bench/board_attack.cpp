// Slow connections against a running kelvano-board, from one address, and
// the latency other addresses see meanwhile: N connections from the
// attacker's address that each send a request's header lines one at a
// time, reopening any the board closes, while a reader from another
// loopback address asks for /health and a day's board over and over.
// Prints the reader's p50, p99 and worst latency, and how many of its
// requests got no answer within 5 s. Loopback only, bounded in time.
//   kelvano_board_attack --port P [--connections N] [--seconds S] [--day D]
//                        [--attacker 127.0.0.1] [--reader 127.0.0.2] [--quiet]
// --quiet measures the reader with no attack, for the figure to set it against.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    int port = 8080;
    int connections = 300;
    double seconds = 10;
    long day = 9855;
    std::string attacker = "127.0.0.1";
    std::string reader = "127.0.0.2";
    bool quiet = false;
};

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "kelvano_board_attack: %s\n", why.c_str());
    std::exit(2);
}

Settings parse(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--quiet") {
            s.quiet = true;
            continue;
        }
        if (i + 1 >= argc) usage(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--port") s.port = std::stoi(value);
        else if (option == "--connections") s.connections = std::stoi(value);
        else if (option == "--seconds") s.seconds = std::stod(value);
        else if (option == "--day") s.day = std::stol(value);
        else if (option == "--attacker") s.attacker = value;
        else if (option == "--reader") s.reader = value;
        else usage("unknown option " + option);
    }
    // Only the loopback is ever a target.
    for (const std::string& a : {s.attacker, s.reader})
        if (a.rfind("127.", 0) != 0) usage("the addresses are loopback ones, 127.x.y.z");
    if (s.connections < 0 || s.connections > 10000) usage("--connections is from 0 to 10000");
    if (s.seconds <= 0 || s.seconds > 600) usage("--seconds is from 0 to 600");
    return s;
}

int connectFrom(const std::string& local, int port) {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, local.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(s, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(s);
        return -1;
    }
    return s;
}

// One request on a connection of its own, answered in full or not within 5 s: its latency in ms, or -1.
double ask(const Settings& s, const std::string& path) {
    const auto began = Clock::now();
    const int c = connectFrom(s.reader, s.port);
    if (c < 0) return -1;
    const std::string request = "GET " + path + " HTTP/1.1\r\nHost: board\r\nConnection: close\r\n\r\n";
    if (send(c, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        close(c);
        return -1;
    }
    std::string heard;
    const auto deadline = began + std::chrono::seconds(5);
    bool whole = false;
    while (Clock::now() < deadline) {
        pollfd p{c, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        char buffer[8192];
        const ssize_t n = read(c, buffer, sizeof buffer);
        if (n <= 0) {
            whole = heard.starts_with("HTTP/1.1 200");
            break;
        }
        heard.append(buffer, static_cast<size_t>(n));
    }
    close(c);
    return whole ? std::chrono::duration<double, std::milli>(Clock::now() - began).count() : -1;
}

}  // namespace

int main(int argc, char** argv) {
    const Settings s = parse(argc, argv);
    std::atomic<bool> going = true;
    std::thread attack([&] {
        if (s.quiet) return;
        std::vector<int> open(static_cast<size_t>(s.connections), -1);
        while (going) {
            for (int& c : open) {
                if (c < 0) {
                    c = connectFrom(s.attacker, s.port);
                    if (c >= 0) send(c, "GET /health HTTP/1.1\r\nHost: board\r\n", 35, MSG_NOSIGNAL | MSG_DONTWAIT);
                    continue;
                }
                // A line of a header that never ends; one the board closed is opened again.
                char drop[4096];
                const ssize_t n = recv(c, drop, sizeof drop, MSG_DONTWAIT);
                if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                    send(c, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
                    close(c);
                    c = -1;
                }
            }
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
        for (const int c : open)
            if (c >= 0) close(c);
    });
    // The attack under way before the reader starts.
    if (!s.quiet) std::this_thread::sleep_for(std::chrono::seconds(2));
    std::vector<double> took;
    int unanswered = 0;
    const std::string day = "/api/days/" + std::to_string(s.day);
    const auto end = Clock::now() + std::chrono::duration<double>(s.seconds);
    for (int i = 0; Clock::now() < end; ++i) {
        const double ms = ask(s, i % 2 ? day : std::string("/health"));
        if (ms < 0) ++unanswered;
        else took.push_back(ms);
    }
    going = false;
    attack.join();
    std::sort(took.begin(), took.end());
    const auto at = [&](double q) { return took.empty() ? 0.0 : took[std::min(took.size() - 1, static_cast<size_t>(q * took.size()))]; };
    std::printf("%s: %zu answered, %d not within 5 s; latency p50 %.2f ms, p99 %.2f ms, worst %.2f ms\n",
                s.quiet ? "no attack" : (std::to_string(s.connections) + " trickling connections from " + s.attacker).c_str(),
                took.size(), unanswered, at(0.5), at(0.99), took.empty() ? 0.0 : took.back());
    return unanswered == 0 ? 0 : 1;
}
