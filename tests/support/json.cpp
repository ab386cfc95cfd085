/*
 * Cuts a text at its newlines and parses each non-empty line as one JSON value, in order.
 */
#include "support/json.h"

std::vector<Json> parseJsonLines(std::string_view text) {
    std::vector<Json> out;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (!line.empty()) out.push_back(Json::parse(line));
        // A last line without a newline ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    }
    return out;
}
