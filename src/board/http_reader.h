#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/http.h"

namespace board {

// How much of a request the board reads: more is refused, never buffered.
struct ReaderLimits {
    size_t maxBody = 0;          // bytes of a body kept; past them the request is marked and the rest not read
    size_t maxTarget = 2048;     // bytes of the request line's target (414 past it)
    size_t maxHead = 16384;      // bytes of the request line and headers together (431 past them)
    size_t maxHeaders = 100;     // header lines
    size_t maxParameters = 64;   // query parameters
};

// One request read from a connection's bytes as they come, strictly: only
// what is unambiguous HTTP/1.1 (or 1.0) is taken, so that no request can
// be read two ways by the board and by anything in front of it. One
// Content-Length or `Transfer-Encoding: chunked`, never both; a header
// line ends with CR LF; nothing is folded.
class RequestReader {
public:
    enum class State {
        head,      // the request line and headers coming in
        body,      // the body coming in
        done,      // the request whole (or its body past the limit): request() holds it
        refused,   // not a request the board reads: status() and reason() say why
    };

    explicit RequestReader(const ReaderLimits& limits) : limits_(limits) {}

    // Reads as much of `bytes` as belongs to this request; how much that was.
    // Bytes after a whole request are the next request's, for a new reader.
    size_t feed(std::string_view bytes);

    State state() const { return state_; }
    bool begun() const { return begun_; }  // a byte of the request has come
    // Once the head is read: whether the client waits for "100 Continue"
    // before it sends the body, the board having not refused it yet.
    bool wantsContinue() const { return state_ == State::body && expectsContinue_ && bodyRead_ == 0; }
    // Once done: the connection may carry another request after the answer.
    bool keepAlive() const { return keepAlive_; }

    Request& request() { return request_; }
    int status() const { return status_; }
    const std::string& reason() const { return reason_; }

private:
    enum class Framing { none, length, chunked };
    enum class Chunk { size, data, dataEnd, trailer };

    size_t feedHead(std::string_view bytes);
    size_t feedBody(std::string_view bytes);
    void readHead(std::string_view head);  // up to and including the empty line
    void refuse(int status, std::string reason);
    void takeBody(std::string_view bytes);
    void tooLarge();
    void finish() { state_ = State::done; }

    ReaderLimits limits_;
    State state_ = State::head;
    bool begun_ = false;
    bool skippedBlank_ = false;
    bool methodRead_ = false;  // its blank seen
    bool lineRead_ = false;    // the request line's CR LF seen
    std::string head_;
    Framing framing_ = Framing::none;
    uint64_t remaining_ = 0;  // of the length, or of the chunk in hand
    Chunk chunk_ = Chunk::size;
    std::string line_;        // a chunk's size line or a trailer line, as it comes
    size_t trailerBytes_ = 0;
    uint64_t bodyRead_ = 0;
    bool expectsContinue_ = false;
    bool keepAlive_ = true;
    Request request_;
    int status_ = 0;
    std::string reason_;
};

// %XX decoded ('+' too, as a blank, where `plus`); a '%' not followed by
// two hex digits stays as it is.
std::string percentDecoded(std::string_view text, bool plus);

}  // namespace board
