/*
 * Finds a request's query parameters and headers by walking the pairs in order; the view returned
 * points into the Request and must not outlive it.
 */
#include "board/http.h"

#include <algorithm>

namespace board {

namespace {

bool sameNoCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    // Sizes are compared first, as std::equal would read past a shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

std::optional<std::string_view> Request::parameter(std::string_view name) const {
    for (const auto& [key, value] : query)
        if (key == name) return value;
    return std::nullopt;
}

std::optional<std::string_view> Request::header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (sameNoCase(key, name)) return value;
    return std::nullopt;
}

}  // namespace board
