#include "board/game_page.h"

#include <string_view>
#include <vector>

#include "board/text.h"

namespace board {

namespace {

// The hashes of every inline element `tag` (script, style) of the page.
std::string inlineHashes(std::string_view html, std::string_view tag) {
    const std::string open = "<" + std::string(tag), close = "</" + std::string(tag) + ">";
    std::string hashes;
    for (size_t at = html.find(open); at != std::string_view::npos; at = html.find(open, at)) {
        const size_t body = html.find('>', at);
        if (body == std::string_view::npos) break;
        const size_t end = html.find(close, body);
        if (end == std::string_view::npos) break;
        hashes += " 'sha256-" + sha256Base64(html.substr(body + 1, end - body - 1)) + "'";
        at = end + close.size();
    }
    return hashes;
}

}  // namespace

GamePage servedPage(const std::string& html) {
    GamePage page;
    page.html = html;
    // The mark goes into the head, where it changes neither inline element.
    const std::string mark = "<meta name=\"kelvano-board\" content=\"\">\n";
    const size_t head = page.html.find("<head>");
    const size_t at = head == std::string::npos ? 0 : head + 6;
    page.html.insert(at, head == std::string::npos ? mark : "\n" + mark);
    page.clockAt = at + (head == std::string::npos ? 0 : 1) + mark.find("\"\">") + 1;
    // The page unpacks its WebAssembly from its own script and fetches only
    // from the board itself.
    page.contentSecurityPolicy = "default-src 'none'; script-src" + inlineHashes(html, "script") +
                                 " 'wasm-unsafe-eval'; style-src" + inlineHashes(html, "style") +
                                 "; img-src data: blob:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
                                 "frame-ancestors 'none'";
    return page;
}

std::string pageAt(const GamePage& page, int64_t now) {
    std::string html = page.html;
    html.insert(page.clockAt, std::to_string(now));
    return html;
}

}  // namespace board
