// The board's handlers, given parsed requests with no socket: whatever the
// method, path, query, headers and body, the board answers a status it
// means (never 500), with the headers that keep a browser in bounds, JSON
// that parses on one line, and an entry only for a good name's recording of
// the day.
//
// The input is text: the method, the path, the query (k=v pairs split on
// '&', taken as decoded), the headers ("Name: value" split on '\t'), each
// on a line, then the body.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "board/board.h"
#include "board/days.h"
#include "board/names.h"
#include "board/sqlite_store.h"

namespace {

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}

void expect(bool held, const char* rule) {
    if (!held) broken(rule);
}

std::string_view nextLine(std::string_view& text) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

std::vector<std::pair<std::string, std::string>> pairs(std::string_view text, char between, std::string_view is) {
    std::vector<std::pair<std::string, std::string>> out;
    while (!text.empty()) {
        const size_t end = text.find(between);
        const std::string_view item = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const size_t at = item.find(is);
        out.emplace_back(std::string(item.substr(0, at)),
                         at == std::string_view::npos ? std::string() : std::string(item.substr(at + is.size())));
    }
    return out;
}

std::string header(const board::Response& r, std::string_view name) {
    for (const auto& [key, value] : r.headers)
        if (key == name) return value;
    return {};
}

const int64_t NOW = *board::parseIsoTime("2026-12-25T10:00:00Z");

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static board::SqliteStore store(":memory:");
    static board::Board handlers(store, board::BoardSettings{board::servedPage("<html><head></head><script>x</script></html>"),
                                                             0, "a-token-for-the-fuzzer", DEFAULT_MAX_STEPS,
                                                             [] { return NOW; }});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    board::Request r;
    r.method = nextLine(text);
    r.path = nextLine(text);
    r.query = pairs(nextLine(text), '&', "=");
    r.headers = pairs(nextLine(text), '\t', ": ");
    r.body = text;
    r.bodyTooLarge = r.body.size() > board::MAX_RECORDING_BYTES;
    r.client = "192.0.2.1";

    const board::Response answer = handlers.handle(r);
    expect(answer.status >= 200 && answer.status < 500, "the board answers a status it does not mean");
    expect(header(answer, "X-Content-Type-Options") == "nosniff", "an answer without nosniff");
    expect(!header(answer, "Referrer-Policy").empty(), "an answer without a referrer policy");
    expect(header(answer, "Content-Security-Policy").starts_with("default-src 'none'"), "an answer without its policy");
    if (answer.contentType == "application/json") {
        expect(!answer.body.empty() && answer.body.back() == '\n' && answer.body.find('\n') == answer.body.size() - 1,
               "a JSON answer is not one line");
        expect(nlohmann::json::accept(answer.body), "a JSON answer does not parse");
    }
    if (answer.status == 201) {
        expect(r.method == "POST", "an entry made by another method than POST");
        expect(board::nameFault(board::trimmedName(r.parameter("name").value_or(""))).empty(),
               "an entry under a name the board refuses");
        expect(r.body.size() <= board::MAX_RECORDING_BYTES, "an entry of a recording over the limit");
    }
    return 0;
}
