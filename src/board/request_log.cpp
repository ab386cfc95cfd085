#include "board/request_log.h"

#include <fcntl.h>
#include <nettle/hmac.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "board/days.h"
#include "pc/printable.h"

namespace board {

namespace {

int openLog(const std::string& path) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0640);
    if (fd < 0) throw std::runtime_error("cannot open the log " + printable(path) + ": " + std::strerror(errno));
    return fd;
}

// The path of a request as the log writes it: as the request line sent it
// (or the path, for a request made otherwise), at most 200 bytes, blanks,
// control bytes, quotes, backslashes and bytes beyond ASCII percent-encoded.
std::string loggedPath(const Request& request) {
    // As the request line sent it; a byte that could pass for the end of a
    // field, or not show, is written as %XX, as a path would carry it.
    const std::string& path = request.target.empty() ? request.path : request.target;
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path.substr(0, 200)) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '\'' || c == '\\') {
            out += '%';
            out += HEX[u >> 4];
            out += HEX[u & 15];
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

RequestLog::RequestLog(const std::string& path) : path_(path) {
    if (!path_.empty()) fd_ = openLog(path_);
}

RequestLog::~RequestLog() {
    // Descriptor 2 is the process's own standard error, so it is left open.
    if (fd_ != 2) close(fd_);
}

void RequestLog::reopen() {
    if (path_.empty()) return;
    // Opened before the lock is taken: a throw leaves fd_ as it was, and writers do not wait for
    // the open.
    const int fresh = openLog(path_);
    const std::lock_guard lock(mutex_);
    close(fd_);
    fd_ = fresh;
}

void RequestLog::write(const std::string& line) {
    const std::string whole = line + "\n";
    const std::lock_guard lock(mutex_);
    // A log that cannot take the line (a full disk) loses it, never the request.
    for (size_t done = 0; done < whole.size();) {
        // The system may take only part of the line; the next turn sends the rest from `done` on.
        const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

std::string addressHash(const std::string& secret, const std::string& address) {
    hmac_sha256_ctx context;
    hmac_sha256_set_key(&context, secret.size(), reinterpret_cast<const uint8_t*>(secret.data()));
    hmac_sha256_update(&context, address.size(), reinterpret_cast<const uint8_t*>(address.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    hmac_sha256_digest(&context, sizeof digest, digest);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    // Only the first 8 digest bytes are used, high half first: 0x3F gives "3f".
    for (int i = 0; i < 8; ++i) {
        out += HEX[digest[i] >> 4];
        out += HEX[digest[i] & 15];
    }
    return out;
}

std::string requestLine(int64_t when, const std::string& clientHash, const Request& request, const Response& response,
                        double milliseconds) {
    char took[32];
    std::snprintf(took, sizeof took, "%.1fms", milliseconds);
    return isoTime(when) + " " + clientHash + " " + printable(request.method, 16) + " " + loggedPath(request) +
           " " + std::to_string(response.status) + " " + std::to_string(response.body.size()) + " " + took;
}

}  // namespace board
