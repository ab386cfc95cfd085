#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace board {

// A request as the server read it (board/http_reader.h), and all the
// board's handlers see of it: no socket, so that tests and the fuzzer hand
// them requests of their own.
struct Request {
    std::string method;  // GET, HEAD, POST, DELETE ...
    std::string path;    // without the query, percent-decoded
    std::string target;  // the path as the request line sent it, for the log; empty: as `path`
    std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
    std::vector<std::pair<std::string, std::string>> headers;  // names as sent
    std::string body;
    bool bodyTooLarge = false;  // more was sent than the server keeps: `body` holds none of it
    std::string client;         // the peer's address, the key of the rate limit

    // The first value of a query parameter or header (names of headers
    // compared without case); nullopt when absent.
    std::optional<std::string_view> parameter(std::string_view name) const;
    std::optional<std::string_view> header(std::string_view name) const;
};

struct Response {
    int status = 200;
    std::string contentType;  // empty: no body
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
};

}  // namespace board
