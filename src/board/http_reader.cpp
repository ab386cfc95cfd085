/*
 * Reads one HTTP request out of bytes that arrive in pieces of any size. feed hands them to
 * feedHead, which gathers the head up to its empty line and has readHead take it apart; that call
 * decides whether a body follows and how it is framed, and feedBody then collects it. All of them
 * steer by state_: once it is done or refused, feed takes nothing more, and what is left over is
 * the caller's to give to a new reader. A body past the limit ends as done with bodyTooLarge set,
 * while malformed input ends as refused with a status and a reason.
 */
#include "board/http_reader.h"

#include <algorithm>
#include <charconv>

namespace board {

namespace {

bool isToken(char c) {
    const auto u = static_cast<unsigned char>(c);
    // Compared unsigned, so that bytes beyond ASCII fail each range. Setting bit 0x20 folds
    // capitals onto small letters and brings no other character into a to z.
    if (u >= '0' && u <= '9') return true;
    if ((u | 0x20) >= 'a' && (u | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A byte a header's value may hold: visible, a blank or a tab, or beyond ASCII.
bool isFieldByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == '\t' || (u >= 0x20 && u != 0x7F);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
    // Tells percentDecoded that the '%' does not begin an escape.
    return -1;
}

// ASCII letters only, whatever the locale: header names must not compare differently from one
// machine to another.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Whether a comma-separated header value names `token`, without case.
bool names(std::string_view value, std::string_view token) {
    while (!value.empty()) {
        const size_t comma = value.find(',');
        // Without a comma, substr up to npos is the whole rest, so the last item is compared too.
        // "keep-alive, Close" names close by its second item.
        if (sameNoCase(trimmed(value.substr(0, comma)), token)) return true;
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return false;
}

}  // namespace

std::string percentDecoded(std::string_view text, bool plus) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Decodes in one pass and never looks at its own output: "%2541" becomes "%41", not "A".
        // An escape cut short by the end of the text, such as "%4", is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += plus && text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

void RequestReader::refuse(int status, std::string reason) {
    state_ = State::refused;
    status_ = status;
    reason_ = std::move(reason);
}

size_t RequestReader::feed(std::string_view bytes) {
    size_t used = 0;
    // The head and the start of the body often come in one piece. feedHead stops at the empty line
    // and the next turn gives the rest to feedBody.
    while (used < bytes.size() && (state_ == State::head || state_ == State::body)) {
        const size_t n = state_ == State::head ? feedHead(bytes.substr(used)) : feedBody(bytes.substr(used));
        used += n;
        if (n == 0) break;
    }
    return used;
}

size_t RequestReader::feedHead(std::string_view bytes) {
    size_t used = 0;
    for (; used < bytes.size(); ++used) {
        const char c = bytes[used];
        begun_ = true;
        // One empty line before the request line is a client's habit, and let pass.
        if (!skippedBlank_ && (head_.empty() ? c == '\r' : head_ == "\r")) {
            if (head_.empty()) {
                // The lone CR is kept in head_ as a mark, so that the LF may come with a later
                // call.
                head_ = "\r";
                continue;
            }
            if (c != '\n') {
                refuse(400, "not an HTTP request");
                return used + 1;
            }
            // The skipped line counts toward no limit. A second empty line is not skipped: its CR
            // is no token character and is refused as the start of a method.
            head_.clear();
            skippedBlank_ = true;
            continue;
        }
        head_ += c;
        const size_t n = head_.size();
        // What cannot begin a request is refused at its first byte, not
        // waited on: the method is a token, the line ends with CR LF.
        if (!methodRead_) {
            // A request that starts with a blank passes here and is refused in readHead, where the
            // method turns out empty.
            if (c == ' ') methodRead_ = true;
            else if (!isToken(c)) {
                refuse(400, "not an HTTP request");
                return used + 1;
            }
        }
        if (c == '\n') {
            if (n < 2 || head_[n - 2] != '\r') {
                refuse(400, "a line of the request ends without CR LF");
                return used + 1;
            }
            lineRead_ = true;
        }
        // Stops an endless request line before its end is seen. The 32 bytes leave room for the
        // method, the blanks and the version; DELETE with HTTP/1.1 and its CR LF needs 18.
        // readHead then checks the target's exact length.
        if (!lineRead_ && n > limits_.maxTarget + 32) {
            refuse(414, "the request's target is longer than " + std::to_string(limits_.maxTarget) + " bytes");
            return used + 1;
        }
        if (n > limits_.maxHead) {
            refuse(431, "the request's headers are longer than " + std::to_string(limits_.maxHead) + " bytes");
            return used + 1;
        }
        if (c == '\n' && head_.ends_with("\r\n\r\n")) {
            // readHead works on views into head_ and copies what it keeps into request_, so head_
            // may be cleared only afterwards.
            readHead(head_);
            head_.clear();
            return used + 1;
        }
    }
    return used;
}

void RequestReader::readHead(std::string_view head) {
    const size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    const size_t a = line.find(' ');
    const size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    // Exactly two blanks: a third would leave open where the target ends.
    if (a == 0 || b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return refuse(400, "the request line is not METHOD TARGET VERSION");
    const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1), version = line.substr(b + 1);
    if (!std::all_of(method.begin(), method.end(), isToken)) return refuse(400, "the method is not a token");
    if (target.size() > limits_.maxTarget)
        return refuse(414, "the request's target is longer than " + std::to_string(limits_.maxTarget) + " bytes");
    // Takes only a target that starts with a slash, so neither "*" nor a full URL. Anything
    // outside visible ASCII has to come percent-encoded.
    if (target.empty() || target[0] != '/' ||
        !std::all_of(target.begin(), target.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return refuse(400, "the request's target is not a path");
    bool http10 = false;
    if (version == "HTTP/1.0")
        http10 = true;
    else if (version != "HTTP/1.1")
        return version.starts_with("HTTP/") ? refuse(505, "the board speaks HTTP/1.1")
                                            : refuse(400, "the request line names no HTTP version");

    request_.method = method;
    const size_t question = target.find('?');
    // Split at the '?' before decoding, so that a "%3F" in the path stays part of the path and
    // does not start a query.
    request_.target = target.substr(0, question);
    request_.path = percentDecoded(request_.target, false);
    // Raw NULs were refused with the target, so this one can only come from "%00".
    if (request_.path.find('\0') != std::string::npos) return refuse(400, "the path holds a NUL");
    if (question != std::string_view::npos) {
        std::string_view query = target.substr(question + 1);
        while (!query.empty()) {
            const size_t amp = query.find('&');
            const std::string_view item = query.substr(0, amp);
            // Empty items, as in "a&&b", are dropped and do not count toward the limit.
            if (!item.empty()) {
                if (request_.query.size() >= limits_.maxParameters)
                    return refuse(400, "more than " + std::to_string(limits_.maxParameters) + " query parameters");
                // Only the first '=' divides: "a=b=c" is a with the value "b=c", and "a" alone has
                // an empty value.
                const size_t is = item.find('=');
                request_.query.emplace_back(percentDecoded(item.substr(0, is), true),
                                            is == std::string_view::npos ? std::string()
                                                                         : percentDecoded(item.substr(is + 1), true));
            }
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }

    std::string_view rest = head.substr(lineEnd + 2);
    int hosts = 0, lengths = 0, encodings = 0;
    std::string_view length, encoding;
    keepAlive_ = !http10;
    // `rest` starts at a line's beginning and still holds the final empty line, so the search for
    // CR LF below always finds one.
    while (!rest.starts_with("\r\n")) {
        const size_t end = rest.find("\r\n");
        const std::string_view field = rest.substr(0, end);
        rest.remove_prefix(end + 2);
        if (request_.headers.size() >= limits_.maxHeaders)
            return refuse(431, "more than " + std::to_string(limits_.maxHeaders) + " headers");
        const size_t colon = field.find(':');
        const std::string_view name = field.substr(0, colon);
        // A blank is not a token character, so "Host : x" is refused, and so is a folded line,
        // which begins with a blank or a tab.
        if (colon == std::string_view::npos || name.empty() || !std::all_of(name.begin(), name.end(), isToken))
            return refuse(400, "a header line is not NAME: VALUE");
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (!std::all_of(value.begin(), value.end(), isFieldByte)) return refuse(400, "a header's value holds a control byte");
        request_.headers.emplace_back(std::string(name), std::string(value));
        if (sameNoCase(name, "Host")) ++hosts;
        if (sameNoCase(name, "Content-Length")) ++lengths, length = value;
        if (sameNoCase(name, "Transfer-Encoding")) ++encodings, encoding = value;
        if (sameNoCase(name, "Connection")) {
            // HTTP/1.1 keeps the connection unless told to close it; HTTP/1.0 closes it unless
            // asked to keep it. Where one header names both, close wins.
            if (names(value, "close")) keepAlive_ = false;
            else if (http10 && names(value, "keep-alive")) keepAlive_ = true;
        }
        if (sameNoCase(name, "Expect") && sameNoCase(value, "100-continue")) expectsContinue_ = !http10;
    }
    if (!http10 && hosts != 1) return refuse(400, "an HTTP/1.1 request names one Host");
    // Read two ways, a request could carry another inside it.
    if (lengths > 1) return refuse(400, "more than one Content-Length");
    // Something like "gzip, chunked" is refused too, since no other coding is undone here.
    if (encodings > 1 || (encodings == 1 && (http10 || !sameNoCase(encoding, "chunked"))))
        return refuse(400, "the only transfer coding taken is chunked, alone");
    if (encodings == 1 && lengths == 1) return refuse(400, "both a Content-Length and a transfer coding");
    if (encodings == 1) {
        framing_ = Framing::chunked;
        state_ = State::body;
        return;
    }
    if (lengths == 1) {
        // Digits alone: a sign, an empty value or a list such as "5, 5" is refused before the
        // number is read.
        if (length.empty() || !std::all_of(length.begin(), length.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return refuse(400, "the Content-Length is not a whole number");
        // Past the limit, however long: the body is never read.
        uint64_t n = 0;
        const auto [end, error] = std::from_chars(length.data(), length.data() + length.size(), n);
        // A number too big for 64 bits makes from_chars report an error; after the digit check
        // that can only mean too large, so it is treated like any length past the limit.
        if (error != std::errc() || end != length.data() + length.size() || n > limits_.maxBody) {
            request_.bodyTooLarge = true;
            keepAlive_ = false;
            return finish();
        }
        if (n > 0) {
            framing_ = Framing::length;
            remaining_ = n;
            state_ = State::body;
            return;
        }
    }
    // Reached with no framing header or with a length of 0: the request ends with its head, and
    // the bytes after it belong to the next one.
    finish();
}

void RequestReader::takeBody(std::string_view bytes) {
    // Counted before the limit is tested, since wantsContinue goes by it: once body bytes have
    // come, the client is no longer waiting.
    bodyRead_ += bytes.size();
    if (request_.bodyTooLarge) return;
    // Matters for chunked bodies, whose total is not announced. With a limit of 100, two chunks of
    // 60 each pass alone and the second one trips this.
    if (request_.body.size() + bytes.size() > limits_.maxBody) return tooLarge();
    request_.body.append(bytes);
}

void RequestReader::tooLarge() {
    // Answered now, and the rest never read.
    request_.body.clear();
    request_.body.shrink_to_fit();
    request_.bodyTooLarge = true;
    // The unread rest of the body is still to come on the connection and would be taken for the
    // next request.
    keepAlive_ = false;
    finish();
}

size_t RequestReader::feedBody(std::string_view bytes) {
    if (framing_ == Framing::length) {
        // Never reaches past the body, so a request sent right behind it is left to the caller.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, bytes.size()));
        takeBody(bytes.substr(0, n));
        remaining_ -= n;
        if (remaining_ == 0 && state_ == State::body) finish();
        return n;
    }
    size_t used = 0;
    // Each chunk goes from size to data to dataEnd and back to size; a size of 0 leads to the
    // trailers instead. "5", "hello", an empty line, "0" and an empty line make a whole body.
    // chunk_, remaining_ and line_ outlast the call, so the bytes may be cut anywhere.
    while (used < bytes.size() && state_ == State::body) {
        if (chunk_ == Chunk::data) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(remaining_, bytes.size() - used));
            takeBody(bytes.substr(used, n));
            used += n;
            remaining_ -= n;
            if (remaining_ == 0) chunk_ = Chunk::dataEnd;
            continue;
        }
        // The size line, the CR LF after a chunk's data and the trailers, a byte at a time.
        line_ += bytes[used++];
        if (line_.size() > 1024) return refuse(400, "a chunk's line is longer than 1024 bytes"), used;
        if (line_.back() != '\n') continue;
        if (line_.size() < 2 || line_[line_.size() - 2] != '\r') return refuse(400, "a chunk's line ends without CR LF"), used;
        const std::string_view line = std::string_view(line_).substr(0, line_.size() - 2);
        if (chunk_ == Chunk::dataEnd) {
            if (!line.empty()) return refuse(400, "a chunk is longer than its size"), used;
            chunk_ = Chunk::size;
        } else if (chunk_ == Chunk::size) {
            // What follows a ';' is an extension and is ignored: "1A;x=y" is a chunk of 26 bytes.
            const std::string_view digits = line.substr(0, std::min(line.find(';'), line.size()));
            uint64_t size = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
            // from_chars must use up all the digits, which refuses "0x1A" and "1A " alike. Sixteen
            // digits hold any 64-bit size; more are refused even when they are leading zeros.
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || digits.size() > 16)
                return refuse(400, "a chunk's size is not hexadecimal"), used;
            // One chunk past the limit ends the request at its size line, before any of its data
            // is taken.
            if (size > limits_.maxBody) {
                tooLarge();
                return used;
            }
            remaining_ = size;
            chunk_ = size == 0 ? Chunk::trailer : Chunk::data;
        } else {
            // Trailers are counted together and dropped, never added to the request's headers; an
            // empty line ends them and the request.
            trailerBytes_ += line_.size();
            if (trailerBytes_ > limits_.maxHead) return refuse(431, "the trailers are longer than " + std::to_string(limits_.maxHead) + " bytes"), used;
            if (line.empty()) finish();
        }
        // `line` is a view into line_, so this has to wait until the line has been dealt with.
        line_.clear();
    }
    return used;
}

}  // namespace board
