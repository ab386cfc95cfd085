#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "board/http.h"

namespace board {

// The board's log: one line a request, to standard error (the journal,
// under systemd) or to a file, which reopen() opens again by name, so that
// logrotate can move the old one away and send SIGHUP. Lines are written
// whole, each at once, from any thread.
class RequestLog {
public:
    explicit RequestLog(const std::string& path);  // empty: standard error; throws when the file cannot be opened
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void reopen();  // throws when it cannot; the old file is kept then
    void write(const std::string& line);

private:
    std::string path_;
    std::mutex mutex_;
    int fd_ = 2;
};

// A client's address as the log names it: 16 hex digits of its HMAC-SHA256
// under the board's secret, the same on every server of one board, so that
// one client's requests can be followed without its address being kept.
std::string addressHash(const std::string& secret, const std::string& address);

// The line of one request: when it was answered (UTC), the hashed client,
// the method and path (without the query, where the name is), the status,
// the bytes of the answer's body and the time it took. Nothing the client
// sent is written as it came: the path is percent-encoded.
std::string requestLine(int64_t when, const std::string& clientHash, const Request& request, const Response& response,
                        double milliseconds);

}  // namespace board
