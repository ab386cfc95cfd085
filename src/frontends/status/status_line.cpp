/*
 * Holds one text per level and shows the highest level that is not empty; only the notice has an
 * end time, which callers poll with their own clock.
 */
#include "frontends/status/status_line.h"

#include <algorithm>
#include <cmath>

namespace status {

void StatusLine::notify(std::string text, double nowMs) {
    set(Level::Notice, std::move(text));
    noticeEnds_ = nowMs + NOTICE_MS;
}

bool StatusLine::expire(double nowMs) {
    if (texts_[index(Level::Notice)].empty() || nowMs < noticeEnds_) return false;
    // A copy, since clear() empties the very string shown() may refer to.
    const std::string before = shown();
    clear(Level::Notice);
    return shown() != before;
}

int StatusLine::untilExpiryMs(double nowMs) const {
    if (texts_[index(Level::Notice)].empty()) return -1;
    // Rounded up: 0.2 ms left, or an overdue notice, gives 1.
    return std::max(1, static_cast<int>(std::ceil(noticeEnds_ - nowMs)));
}

const std::string& StatusLine::shown() const {
    for (size_t k = texts_.size(); k-- > 0;)
        if (!texts_[k].empty()) return texts_[k];
    return texts_[0];
}

}  // namespace status
