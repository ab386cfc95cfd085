#pragma once

// Whether a terminal shows a text screen of a headless transcript as it
// should in however many rows it has: the rows that must be seen, and where.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "pc/text_screen.h"
#include "screen_reader.h"
#include "tmux_pane.h"

namespace terminal {

// The rows of a transcript's screen that must be seen: those with text, and the cursor's.
inline std::vector<int> rowsToSeeOf(const TranscriptScreen& s) {
    std::vector<int> rows;
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        if (s.rows[static_cast<size_t>(r - 1)].find_first_not_of(' ') != std::string::npos || r == s.cursorRow)
            rows.push_back(r);
    return rows;
}

// What is wrong with how the terminal, its cursor where it is, shows a
// screen's rows to see: empty when they are all there, each on a row of its
// own, in their order, the cursor's row where the cursor is, and the cursor
// on its column; or, when they are more than the terminal's rows, when every
// row of the terminal shows one of them, those nearest the cursor's row
// (without a cursor, the first ones), the cursor's among them.
inline std::string misplaced(const ScreenReader& terminal, std::optional<CellPosition> cursor, int columns, int rows,
                             const TranscriptScreen& s) {
    const std::vector<int> toSee = rowsToSeeOf(s);
    const int left = (columns - TextScreen::COLUMNS) / 2;
    const auto shows = [&](int at, int row) {
        return terminal.text(at, left, TextScreen::COLUMNS) == s.rows[static_cast<size_t>(row - 1)];
    };
    if (s.cursorRow > 0) {
        if (!cursor) return "the cursor is hidden";
        if (cursor->column != left + s.cursorColumn - 1) return "the cursor is in another column";
        if (cursor->row >= rows) return "the cursor is below the terminal";
        if (!shows(cursor->row, s.cursorRow)) return "the cursor's row is not where the cursor is";
    }
    const int cursorAt = cursor ? cursor->row : 0;
    const int count = static_cast<int>(toSee.size());
    if (count > rows) {
        // The terminal's rows are rows first..first+rows-1 of those to see.
        const auto ofCursor = std::find(toSee.begin(), toSee.end(), s.cursorRow) - toSee.begin();
        const int first = s.cursorRow > 0 ? static_cast<int>(ofCursor) - cursorAt : 0;
        if (first < 0 || first + rows > count) return "the rows to see do not fill the terminal";
        for (int at = 0; at < rows; ++at)
            if (!shows(at, toSee[static_cast<size_t>(first + at)]))
                return "row " + std::to_string(toSee[static_cast<size_t>(first + at)]) + " is not in its place";
        if (s.cursorRow > 0) {
            const auto distance = [&](int k) { return std::abs(toSee[static_cast<size_t>(k)] - s.cursorRow); };
            const int farthest = std::max(distance(first), distance(first + rows - 1));
            if ((first > 0 && distance(first - 1) < farthest) ||
                (first + rows < count && distance(first + rows) < farthest))
                return "a row nearer the cursor is left out";
        }
        return {};
    }
    // Each row in turn, at the first place for it below the one before:
    // where there is a place for every row, this finds one.
    int from = 0;
    for (const int r : toSee) {
        if (r == s.cursorRow) {
            if (cursorAt < from) return "a row above the cursor's is below it";
            from = cursorAt + 1;
            continue;
        }
        const int below = s.cursorRow > 0 && r < s.cursorRow ? cursorAt : rows;
        int at = from;
        while (at < below && !shows(at, r)) ++at;
        if (at >= below) return "row " + std::to_string(r) + " is not shown";
        from = at + 1;
    }
    return {};
}

}  // namespace terminal
