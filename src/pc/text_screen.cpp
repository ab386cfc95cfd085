#include "pc/text_screen.h"

#include <algorithm>

void TextScreen::setColours(int foreground, int background, int border) {
    fg_ = foreground;
    bg_ = background;
    border_ = border;
}

void TextScreen::clear() {
    row_ = 1;
    column_ = 1;
    pendingWrap_ = false;
    if (!drawn_) return;
    // One blank row, copied down the screen in doubling blocks: a few
    // copies are much quicker than a cell at a time, and every panel clears
    // the screen.
    std::fill_n(cells_.begin(), COLUMNS, Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)});
    for (size_t r = 1; r < ROWS; r *= 2)
        std::copy_n(cells_.begin(), std::min(r, size_t{ROWS} - r) * COLUMNS, cells_.begin() + r * COLUMNS);
}

void TextScreen::locate(int row, int column) {
    if (row < 1) row = 1;
    if (row > ROWS) row = ROWS;
    if (column < 1) column = 1;
    if (column > COLUMNS) column = COLUMNS;
    row_ = row;
    column_ = column;
    pendingWrap_ = false;
    cursorShown_ = true;
}

void TextScreen::print(std::string_view text) {
    const Cell blank{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '\n') {
            newLine();
            ++i;
            continue;
        }
        if (pendingWrap_) {
            pendingWrap_ = false;
            newLine();
        }
        // The characters up to the end of the row or of the line, written as one run.
        const size_t room = static_cast<size_t>(COLUMNS - column_ + 1);
        const size_t lineEnd = std::min(text.find('\n', i), text.size());
        const size_t run = std::min(room, lineEnd - i);
        if (drawn_) {
            Cell* cell = &cells_[index(row_, column_)];
            for (size_t n = 0; n < run; ++n) {
                cell[n] = blank;
                cell[n].ch = text[i + n];
            }
        }
        i += run;
        if (run == room) {
            column_ = COLUMNS;
            pendingWrap_ = true;
        } else {
            column_ += static_cast<int>(run);
        }
    }
}

void TextScreen::newLine() {
    // A line that filled all 40 columns has already taken the cursor to its
    // end; its line break goes to the next row once, not twice.
    pendingWrap_ = false;
    column_ = 1;
    if (row_ == ROWS)
        scroll();
    else
        ++row_;
}

void TextScreen::backspace() {
    if (pendingWrap_) {
        pendingWrap_ = false;
    } else if (column_ > 1) {
        --column_;
    } else if (row_ > 1) {
        --row_;
        column_ = COLUMNS;
    } else {
        return;
    }
    if (drawn_) cells_[index(row_, column_)] = Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
}

void TextScreen::scroll() {
    if (!drawn_) return;
    for (int r = 1; r < ROWS; ++r)
        for (int c = 1; c <= COLUMNS; ++c) cells_[index(r, c)] = cells_[index(r + 1, c)];
    for (int c = 1; c <= COLUMNS; ++c)
        cells_[index(ROWS, c)] = Cell{' ', static_cast<uint8_t>(fg_), static_cast<uint8_t>(bg_)};
}

std::string TextScreen::rowText(int row) const {
    std::string s;
    s.reserve(COLUMNS);
    for (int c = 1; c <= COLUMNS; ++c) s.push_back(cells_[index(row, c)].ch);
    return s;
}
