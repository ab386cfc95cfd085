/*
 * Reads the page's options from its address's query. readPageOptions cuts the query at each '&'
 * and each pair at its first '=', and only then unescapes name and value, so an escaped '&' or '='
 * stays part of the text. A wrong value leaves a message and the reading goes on.
 */
#include "frontends/web/page_options.h"

#include "app/options.h"
#include "pc/random.h"

namespace web {

namespace {

// %XX escapes and '+' for a blank, as a browser writes a query.
std::string unescape(std::string_view text) {
    const auto hex = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out.push_back(' ');
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            // "%41" gives 4 * 16 + 1 = 65, the letter A.
            out.push_back(static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2])));
            i += 2;
        } else {
            // A '%' without two hex digits after it also lands here and is kept as it stands.
            out.push_back(text[i]);
        }
    }
    return out;
}

}  // namespace

PageOptions readPageOptions(std::string_view search) {
    PageOptions o;
    if (!search.empty() && search.front() == '?') search.remove_prefix(1);
    const auto complain = [&](const std::string& what) {
        // The first mistake is the one reported; later ones do not replace it.
        if (o.mistake.empty()) o.mistake = what;
    };
    while (!search.empty()) {
        const size_t amp = search.find('&');
        const std::string_view pair = search.substr(0, amp);
        search = amp == std::string_view::npos ? std::string_view{} : search.substr(amp + 1);
        const size_t eq = pair.find('=');
        const std::string name = unescape(pair.substr(0, eq));
        const std::string value = eq == std::string_view::npos ? std::string{} : unescape(pair.substr(eq + 1));
        if (name == "day") {
            // A later day replaces an earlier one, even with nothing when it is wrong; a wrong
            // speed leaves the value as it was.
            o.day = parseSeed(value);
            if (!o.day) complain("day needs a whole number from 0 to 4294967295");
        } else if (name == "speed") {
            if (const auto f = parseSpeed(value))
                o.speed = *f;
            else
                complain("speed needs a number above 0 and at most 1000, such as 0.5 or 2");
        } else if (name == "debug") {
            if (value == "trace")
                o.keepTrace = true;
            else
                complain("debug knows only trace");
        }
    }
    return o;
}

}  // namespace web
