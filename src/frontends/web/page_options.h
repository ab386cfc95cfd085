#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace web {

// What the page's address asks for: ?day=N sails day N, ?speed=F plays F
// times as fast as --speed does, ?debug=trace keeps the trace for a test.
struct PageOptions {
    std::optional<uint32_t> day;
    double speed = 1.0;
    bool keepTrace = false;
    std::string mistake;  // a value that is wrong, for the status line; that option is left out
};

// `search` is the address's query, with or without its leading '?'.
// Names the page does not know are left alone: a web host may add its own.
PageOptions readPageOptions(std::string_view search);

}  // namespace web
