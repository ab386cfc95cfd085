#include "frontends/terminal/help_picture.h"

#include <algorithm>

namespace terminal {

namespace {

constexpr char32_t BRAILLE_BLANK = U'\u2800';
constexpr char32_t UPPER_HALF = U'\u2580', LOWER_HALF = U'\u2584', FULL_BLOCK = U'\u2588';
// The braille dot of each pixel of a 2 x 4 cell, by row and column.
constexpr uint8_t BRAILLE_DOT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

bool inFigure(const status::HelpScreen& help, int row) {
    return std::any_of(help.figures.begin(), help.figures.end(),
                       [row](const status::HelpFigure& f) { return row >= f.row && row < f.row + f.rows; });
}

bool rowHoldsSomething(const status::HelpScreen& help, int row) {
    for (int c = 1; c <= TextScreen::COLUMNS; ++c)
        if (help.text.cell(row, c).ch != ' ') return true;
    return inFigure(help, row);
}

// The screen's rows that a terminal of `rows` rows shows, from the top, by
// the rule of every text screen: the rows that hold something must be seen.
std::vector<int> shownRows(const status::HelpScreen& help, int rows) {
    std::vector<int> toSee;
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        if (rowHoldsSomething(help, r)) toSee.push_back(r);
    // Cursor row 0 means there is no cursor to keep in view.
    return fittedRows(toSee, 0, rows);
}

// The figure's pixel at a dot of its box, the figure centred in the box; water outside it.
uint8_t dotAt(const status::HelpFigure& f, int x, int y, int boxWidth, int boxHeight) {
    // A figure 30 wide in a box 40 wide starts at x = 5, so dot 5 is its pixel 0 and dot 4 is
    // water.
    const int fx = x - (boxWidth - f.width) / 2, fy = y - (boxHeight - f.height) / 2;
    return fx >= 0 && fx < f.width && fy >= 0 && fy < f.height ? f.at(fx, fy) : 0;
}

// A figure's lines are white, a ghost's magenta: every pixel off the water is
// a dot, in the highest colour among the cell's.
TermCell figureCell(const status::HelpFigure& f, int boxColumn, int boxRow, int boxWidth, int boxHeight, bool braille,
                    bool colour) {
    TermCell cell;
    uint8_t highest = 0;
    const auto drawn = [&](int x, int y) {
        const uint8_t v = dotAt(f, x, y, boxWidth, boxHeight);
        highest = std::max(highest, v);
        return v != 0;
    };
    if (braille) {
        uint8_t dots = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                if (drawn(boxColumn * 2 + c, boxRow * 4 + r)) dots |= BRAILLE_DOT[r][c];
        cell.glyph = dots ? BRAILLE_BLANK + dots : U' ';
    } else {
        const bool top = drawn(boxColumn, boxRow * 2);
        const bool bottom = drawn(boxColumn, boxRow * 2 + 1);
        cell.glyph = top && bottom ? FULL_BLOCK : top ? UPPER_HALF : bottom ? LOWER_HALF : U' ';
    }
    if (colour) {
        cell.bg = f.colours[0];
        cell.fg = cell.glyph == U' ' ? cell.bg : f.colours[highest];
    }
    return cell;
}

}  // namespace

int rowsHeld(const status::HelpScreen& help) {
    int held = 0;
    for (int r = 1; r <= TextScreen::ROWS; ++r) held += rowHoldsSomething(help, r) ? 1 : 0;
    return held;
}

Picture helpPicture(const status::HelpScreen& help, int columns, int rows, bool braille, bool colour) {
    const uint32_t border = rgbiColour(help.text.border());
    Picture p(columns, rows, TermCell{U' ', border, border});
    const std::vector<int> shown = shownRows(help, rows);
    const int left = (columns - TextScreen::COLUMNS) / 2;
    // When fewer rows are shown than the terminal has, the spare ones are split above and below.
    const int top = (rows - static_cast<int>(shown.size())) / 2;
    for (size_t k = 0; k < shown.size(); ++k) {
        const int y = top + static_cast<int>(k);
        // The text goes first, since the figure's cells replace those of the same row.
        drawTextRow(p, help.text, shown[k], left, y);
        for (const status::HelpFigure& box : help.figures) {
            if (shown[k] < box.row || shown[k] >= box.row + box.rows) continue;
            const int across = braille ? 2 : 1, down = braille ? 4 : 2;
            // The box in dots: 10 x 5 cells are 20 x 20 in braille and 10 x 10 in half-blocks.
            const int w = box.columns * across, h = box.rows * down;
            const status::HelpFigure f = status::reducedFigure(box, w, h);
            for (int c = 0; c < box.columns; ++c)
                p.at(left + box.column - 1 + c, y) = figureCell(f, c, shown[k] - box.row, w, h, braille, colour);
        }
    }
    return p;
}

}  // namespace terminal
