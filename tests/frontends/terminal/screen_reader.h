/*
 * Keeps a grid of cells and a cursor, and plays the bytes given to write() on them. write() splits
 * its input into control sequences, line ends and glyphs; control() moves the cursor, erases cells
 * or hands colour numbers to colours(), and put() stores a glyph in the colours then set. Cursor
 * and colours last from one write() to the next, but a sequence or a glyph must be whole within
 * one call.
 */
#pragma once

// Reads back what a terminal shows from the bytes written to it: the cursor
// moves, erases and colours the terminal frontend writes, and the lines of
// `tmux capture-pane -e`.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/graphics.h"
#include "frontends/terminal/picture.h"

namespace terminal {

class ScreenReader {
public:
    // The top byte is set, so this differs from every 0xRRGGBB colour, black included.
    static constexpr uint32_t DEFAULT = 0xFF000000;  // the terminal's own colour

    // The RGBI colour an SGR colour stands for.
    static uint32_t sgrColour(int sgr) {
        // SGR has red in bit 0 and blue in bit 2, RGBI the other way round: SGR 1, red, becomes 4,
        // and 3, yellow, becomes 6. Bit 3, bright, stays.
        static constexpr int RGBI[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
        return rgbiColour(RGBI[sgr]);
    }

    // Cells nothing was written to hold the glyph 0 (tmux leaves out what was
    // only erased).
    ScreenReader(int columns, int rows)
        : columns_(columns),
          rows_(rows),
          cells_(static_cast<size_t>(columns * rows), TermCell{U'\0', DEFAULT, DEFAULT}) {}

    void write(std::string_view bytes) {
        size_t i = 0;
        while (i < bytes.size()) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                // Parameters run up to the first byte from 0x40 to 0x7E, which names the action.
                size_t end = i + 2;
                while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
                control(bytes.substr(i + 2, end - i - 2), bytes[end]);
                i = end + 1;
            } else if (b == '\n') {
                // A line feed also returns to the first column, as captured lines end without a
                // carriage return. Nothing scrolls: rows past the last are counted but not stored.
                ++row_;
                column_ = 0;
                ++i;
            } else if (b == '\r') {
                column_ = 0;
                ++i;
            } else {
                char32_t glyph = b;
                size_t length = 1;
                // UTF-8 of three bytes, or of two below: E2 96 80 gives 0x2000 + 0x580 = U+2580.
                if (b >= 0xE0) {
                    glyph = ((b & 0x0Fu) << 12) | ((bytes[i + 1] & 0x3Fu) << 6) | (bytes[i + 2] & 0x3Fu);
                    length = 3;
                } else if (b >= 0xC0) {
                    glyph = ((b & 0x1Fu) << 6) | (bytes[i + 1] & 0x3Fu);
                    length = 2;
                }
                put(glyph);
                i += length;
            }
        }
    }

    // An erased cell holds a space, so it counts as written.
    bool written(int column, int row) const { return at(column, row).glyph != U'\0'; }
    // Column and row count from 0 and must lie within the grid; they are not checked.
    const TermCell& at(int column, int row) const { return cells_[static_cast<size_t>(row * columns_ + column)]; }
    int cursorColumn() const { return column_; }
    int cursorRow() const { return row_; }
    bool cursorShown() const { return cursorShown_; }
    std::string text(int row, int from, int count) const {
        std::string s;
        for (int c = from; c < from + count; ++c) {
            const char32_t g = at(c, row).glyph;
            // One character for each cell, whatever its glyph, so that positions in the string
            // stay columns.
            s += g == U'\0' ? ' ' : g < 128 ? static_cast<char>(g) : '#';
        }
        return s;
    }

private:
    void put(char32_t glyph) {
        if (row_ < rows_ && column_ < columns_)
            cells_[static_cast<size_t>(row_ * columns_ + column_)] = TermCell{glyph, fg_, bg_};
        // The cursor moves on even past the right edge, without wrapping; what is put there is
        // dropped.
        ++column_;
    }

    void control(std::string_view params, char final) {
        std::vector<int> n;
        std::string digits;
        // The added semicolon ends the last number, so n has at least one entry even without
        // parameters. A number left out becomes -1: "5;;7" gives 5, -1, 7.
        for (const char c : std::string(params) + ";") {
            if (c == ';') {
                n.push_back(digits.empty() ? -1 : std::stoi(digits));
                digits.clear();
            } else if (c >= '0' && c <= '9') {
                digits += c;
            }
        }
        // The question mark is skipped as no digit, so "?25" leaves 25 in n[0]; h shows the
        // cursor, any other final byte hides it.
        if (!params.empty() && params[0] == '?') {
            if (n[0] == 25) cursorShown_ = final == 'h';
            return;
        }
        switch (final) {
        case 'H':
            // Positions are sent counting from 1: "3;5H" goes to row 2, column 4. Missing numbers
            // and 0 mean 1.
            row_ = std::max(1, n[0]) - 1;
            column_ = n.size() > 1 ? std::max(1, n[1]) - 1 : 0;
            break;
        case 'C': column_ = std::min(columns_ - 1, column_ + std::max(1, n[0])); break;
        case 'X':
            // Erasing leaves the cursor where it is and fills with the current background.
            for (int k = 0; k < std::max(1, n[0]) && column_ + k < columns_; ++k)
                cells_[static_cast<size_t>(row_ * columns_ + column_ + k)] = TermCell{U' ', fg_, bg_};
            break;
        case 'K':
            for (int c = column_; c < columns_; ++c)
                cells_[static_cast<size_t>(row_ * columns_ + c)] = TermCell{U' ', fg_, bg_};
            break;
        case 'J':
            // The whole grid is erased whatever the parameter, and the cursor stays.
            for (auto& cell : cells_) cell = TermCell{U' ', fg_, bg_};
            break;
        case 'm': colours(n); break;
        default: break;
        }
    }

    void colours(const std::vector<int>& n) {
        for (size_t k = 0; k < n.size(); ++k) {
            const int p = n[k];
            if ((p == 38 || p == 48) && k + 4 < n.size() && n[k + 1] == 2) {
                const uint32_t rgb = static_cast<uint32_t>(n[k + 2] << 16 | n[k + 3] << 8 | n[k + 4]);
                (p == 38 ? fg_ : bg_) = rgb;
                // Skips the 2 and the three colour parts, or a part of 0 would be taken for a
                // reset.
                k += 4;
            } else if (p <= 0) {
                fg_ = DEFAULT;
                bg_ = DEFAULT;
            } else if (p >= 30 && p <= 37) {
                fg_ = sgrColour(p - 30);
            } else if (p >= 90 && p <= 97) {
                fg_ = sgrColour(p - 90 + 8);
            } else if (p >= 40 && p <= 47) {
                bg_ = sgrColour(p - 40);
            } else if (p >= 100 && p <= 107) {
                bg_ = sgrColour(p - 100 + 8);
            } else if (p == 39) {
                fg_ = DEFAULT;
            } else if (p == 49) {
                bg_ = DEFAULT;
            }
        }
    }

    int columns_, rows_;
    std::vector<TermCell> cells_;
    int column_ = 0, row_ = 0;
    bool cursorShown_ = true;
    uint32_t fg_ = DEFAULT, bg_ = DEFAULT;
};

}  // namespace terminal
