#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The 40 x 25 colour text screen. Rows and columns count from 1.
struct Cell {
    char ch = ' ';
    uint8_t fg = 7;
    uint8_t bg = 5;
};

class TextScreen {
public:
    static constexpr int COLUMNS = 40;
    static constexpr int ROWS = 25;

    void setColours(int foreground, int background, int border);
    void clear();                     // all blank in the current colours, cursor to row 1, column 1
    void locate(int row, int column); // moves the cursor there and shows it
    void print(std::string_view text);  // at the cursor; "\n" breaks the line; wraps at column 40, scrolls below row 25
    void newLine();                     // the line break of a printed line
    void printLine(std::string_view text) {
        print(text);
        newLine();
    }
    void backspace();  // the character before the cursor erased, the cursor on it (line entry)
    void showCursor(bool shown) { cursorShown_ = shown; }
    // An undrawn screen keeps its cursor moving as text is printed, and
    // leaves its cells as they were: nothing may read them meanwhile.
    void setDrawn(bool drawn) { drawn_ = drawn; }
    bool drawn() const { return drawn_; }

    int row() const { return row_; }
    int column() const { return column_; }
    bool cursorShown() const { return cursorShown_; }
    int foreground() const { return fg_; }
    int background() const { return bg_; }
    int border() const { return border_; }
    const Cell& cell(int row, int column) const { return cells_[index(row, column)]; }
    std::string rowText(int row) const;  // exactly 40 characters

private:
    static size_t index(int row, int column) { return static_cast<size_t>((row - 1) * COLUMNS + (column - 1)); }
    void scroll();

    std::array<Cell, COLUMNS * ROWS> cells_{};
    int row_ = 1, column_ = 1;
    bool pendingWrap_ = false;  // a character was written in column 40; the next one goes to the next row
    bool cursorShown_ = false;
    bool drawn_ = true;
    int fg_ = 7, bg_ = 5, border_ = 5;
};
