/*
 * Keeps one text for each level and shows the highest level that is not empty, so a lower one
 * reappears when those above it are cleared. The hint's text is derived: setHint rebuilds it from
 * the parts. Time comes in from the caller, who has to call expire for a notice to go.
 */
#include "frontends/status/status_line.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace status {

void StatusLine::setHint(Part part, std::string text) {
    parts_[static_cast<size_t>(part)] = std::move(text);
    texts_[index(Level::Hint)] = joinedParts(parts_);
}

void StatusLine::notify(std::string text, double nowMs) {
    set(Level::Notice, std::move(text));
    noticeEnds_ = nowMs + NOTICE_MS;
}

bool StatusLine::expire(double nowMs) {
    if (texts_[index(Level::Notice)].empty() || nowMs < noticeEnds_) return false;
    // A copy, not a reference: clear empties the very string that shown may refer to. Under a
    // fault the text stays the same and the result is false.
    const std::string before = shown();
    clear(Level::Notice);
    return shown() != before;
}

int StatusLine::untilExpiryMs(double nowMs) const {
    if (texts_[index(Level::Notice)].empty()) return -1;
    // Rounded up so that a timer set to it does not fire early: 0.2 ms left gives 1, and so does a
    // notice already overdue.
    return std::max(1, static_cast<int>(std::ceil(noticeEnds_ - nowMs)));
}

namespace {

// Counts the bytes that do not continue a UTF-8 character, so the separator's 4 bytes make 3
// characters.
size_t characters(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The first `columns` characters of UTF-8 text.
std::string cut(std::string text, size_t columns) {
    size_t n = 0;
    for (size_t at = 0; at < text.size(); ++at)
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && n++ == columns) return text.substr(0, at);
    return text;
}

}  // namespace

std::string StatusLine::shownWithin(size_t columns) const {
    const std::string& line = shown();
    // Compares addresses to learn which level shows, as equal text would not tell. Only the hint
    // has parts to leave out; the other levels are simply cut.
    if (characters(line) <= columns || &line != &texts_[index(Level::Hint)]) return cut(line, columns);
    std::vector<std::string> parts;
    for (const std::string& p : parts_)
        if (!p.empty()) parts.push_back(p);
    std::string fitted = joinedParts(parts);
    // The keys' part goes first, then the ghost's. The last one left is never dropped, only cut.
    while (parts.size() > 1 && characters(fitted) > columns) {
        parts.pop_back();
        fitted = joinedParts(parts);
    }
    return cut(fitted, columns);
}

std::string joinedParts(std::span<const std::string> parts) {
    std::string joined;
    for (const std::string& p : parts) {
        if (p.empty()) continue;
        if (!joined.empty()) joined += StatusLine::SEPARATOR;
        joined += p;
    }
    return joined;
}

const std::string& StatusLine::shown() const {
    for (size_t k = texts_.size(); k-- > 0;)
        if (!texts_[k].empty()) return texts_[k];
    return texts_[0];
}

}  // namespace status
