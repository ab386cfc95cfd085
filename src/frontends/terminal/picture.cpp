#include "frontends/terminal/picture.h"

#include <algorithm>
#include <cstring>

namespace terminal {

namespace {

constexpr uint8_t WHITE = 3;  // the pixel value of the chart's lines
constexpr uint8_t GHOST_MAGENTA = 2;  // the one no line of the game's chart is drawn in
constexpr uint32_t PLAYER_YELLOW = 0xFFFF00;
constexpr char32_t BRAILLE_BLANK = U'\u2800';
constexpr char32_t UPPER_HALF = U'\u2580';
constexpr char32_t LOWER_HALF = U'\u2584';
constexpr char32_t FULL_BLOCK = U'\u2588';
constexpr char32_t LIGHT_SHADE = U'\u2591';

// The braille dot of each pixel of a 2 x 4 cell, by row and column.
constexpr uint8_t BRAILLE_DOT[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

char32_t glyphOf(char ch) {
    const auto u = static_cast<unsigned char>(ch);
    return u >= 32 && u <= 126 ? char32_t{u} : U' ';
}

// A row shows something where a cell holds a glyph or stands out from the border.
bool rowShows(const TextScreen& text, int row) {
    for (int c = 1; c <= TextScreen::COLUMNS; ++c) {
        const Cell& cell = text.cell(row, c);
        if (glyphOf(cell.ch) != U' ' || rgbiColour(cell.bg) != rgbiColour(text.border())) return true;
    }
    return false;
}

// The most frequent pixel value among count[], leaving out `skip`; ties go to the lower value.
int mostFrequent(const std::array<int, 4>& count, int skip) {
    int best = -1;
    for (int v = 0; v < 4; ++v)
        if (v != skip && count[v] > 0 && (best < 0 || count[v] > count[best])) best = v;
    return best;
}

// A braille cell in colour: the white pixels, else a ghost's magenta ones,
// which are lines too, or else the pixels of the less frequent colour, as
// dots over the cell's main colour.
TermCell brailleCell(const uint8_t px[4][2], const std::array<uint32_t, 4>& colours) {
    std::array<int, 4> count{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) ++count[px[r][c]];
    int dotValue = WHITE;
    int background = mostFrequent(count, WHITE);
    if (count[WHITE] == 0 && count[GHOST_MAGENTA] > 0) {
        dotValue = GHOST_MAGENTA;
        background = std::max(0, mostFrequent(count, GHOST_MAGENTA));
    } else if (count[WHITE] == 0) {
        dotValue = mostFrequent(count, background);
    } else if (background < 0) {
        background = 0;
    }
    uint8_t dots = 0;
    if (dotValue >= 0)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                if (px[r][c] == dotValue) dots |= BRAILLE_DOT[r][c];
    TermCell cell;
    cell.bg = colours[static_cast<size_t>(background)];
    cell.fg = dotValue >= 0 ? colours[static_cast<size_t>(dotValue)] : cell.bg;
    cell.glyph = dots ? BRAILLE_BLANK + dots : U' ';
    if (!dots) cell.fg = cell.bg;
    return cell;
}

// Without colour: white pixels as dots, land every other dot.
TermCell brailleCellWithoutColour(const uint8_t px[4][2], int cellColumn, int cellRow) {
    uint8_t dots = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            const int v = px[r][c];
            const bool shade = v != 0 && v != WHITE && (cellColumn * 2 + c + cellRow * 4 + r) % 2 == 0;
            if (v == WHITE || shade) dots |= BRAILLE_DOT[r][c];
        }
    TermCell cell;
    cell.glyph = dots ? BRAILLE_BLANK + dots : U' ';
    return cell;
}

// Of the ways to draw two halves, the one that keeps the water as the
// background: along the lines the background then seldom changes.
TermCell halfBlockCell(int top, int bottom, const std::array<uint32_t, 4>& colours) {
    const uint32_t t = colours[static_cast<size_t>(top)], b = colours[static_cast<size_t>(bottom)];
    const uint32_t water = colours[0];
    if (t == b) return t == water ? TermCell{U' ', water, water} : TermCell{FULL_BLOCK, t, water};
    if (t == water) return TermCell{LOWER_HALF, b, water};
    return TermCell{UPPER_HALF, t, b};
}

TermCell halfBlockCellWithoutColour(int top, int bottom) {
    TermCell cell;
    const bool t = top == WHITE, b = bottom == WHITE;
    if (t && b) {
        cell.glyph = FULL_BLOCK;
    } else if (t) {
        cell.glyph = UPPER_HALF;
    } else if (b) {
        cell.glyph = LOWER_HALF;
    } else if (top != 0 || bottom != 0) {
        cell.glyph = LIGHT_SHADE;
    }
    return cell;
}

}  // namespace

Picture::Picture(int columns_, int rows_, TermCell fill)
    : columns(columns_), rows(rows_), cells(static_cast<size_t>(columns_) * static_cast<size_t>(rows_), fill), ground(fill.bg) {}

Picture withStatusLine(const Picture& picture, std::string_view text) {
    Picture p(picture.columns, picture.rows + 1, TermCell{U' ', STATUS_GROUND, STATUS_GROUND});
    std::copy(picture.cells.begin(), picture.cells.end(), p.cells.begin());
    p.cursor = picture.cursor;
    p.ground = picture.ground;
    std::u32string glyphs;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const int length = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t g = length == 1 ? b : b & (0x3F >> (length - 1));
        for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
            g = g << 6 | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
        glyphs += g;
        i += static_cast<size_t>(length);
    }
    if (glyphs.size() > static_cast<size_t>(p.columns)) glyphs.resize(static_cast<size_t>(p.columns));
    const int left = (p.columns - static_cast<int>(glyphs.size())) / 2;
    for (size_t k = 0; k < glyphs.size(); ++k)
        p.at(left + static_cast<int>(k), picture.rows) =
            TermCell{glyphs[k], glyphs[k] == U' ' ? STATUS_GROUND : STATUS_TEXT, STATUS_GROUND};
    return p;
}

std::vector<int> rowsToSee(const TextScreen& text) {
    std::vector<int> seen;
    for (int r = 1; r <= TextScreen::ROWS; ++r)
        if (rowShows(text, r) || (text.cursorShown() && text.row() == r)) seen.push_back(r);
    return seen;
}

std::vector<int> fittedRows(const std::vector<int>& seen, int cursorRow, int rows) {
    std::vector<int> shown;
    const int count = static_cast<int>(seen.size());
    if (count <= rows) {
        // Blank rows give way from the bottom up until the rest fits.
        int leftOut = std::max(0, TextScreen::ROWS - rows);
        for (int r = TextScreen::ROWS; r >= 1; --r) {
            if (leftOut > 0 && std::find(seen.begin(), seen.end(), r) == seen.end()) {
                --leftOut;
                continue;
            }
            shown.insert(shown.begin(), r);
        }
        return shown;
    }
    int first = 0, last = rows - 1;  // of seen[]
    const auto cursor = std::find(seen.begin(), seen.end(), cursorRow);
    if (cursorRow > 0 && cursor != seen.end()) {
        // Outwards from the cursor's row, the nearer row first.
        first = last = static_cast<int>(cursor - seen.begin());
        while (last - first + 1 < rows) {
            const bool above = first > 0 && (last + 1 >= count || cursorRow - seen[static_cast<size_t>(first - 1)] <=
                                                                      seen[static_cast<size_t>(last + 1)] - cursorRow);
            if (above)
                --first;
            else
                ++last;
        }
    }
    shown.assign(seen.begin() + first, seen.begin() + last + 1);
    return shown;
}

std::vector<int> shownRows(const TextScreen& text, int rows) {
    return fittedRows(rowsToSee(text), text.cursorShown() ? text.row() : 0, rows);
}

bool statusRowBelowText(const TextScreen& text, int rows) {
    return rows >= STATUS_MIN_ROWS || static_cast<int>(rowsToSee(text).size()) < rows;
}

void drawTextRow(Picture& p, const TextScreen& text, int row, int left, int y) {
    for (int c = 0; c < TextScreen::COLUMNS; ++c) {
        const Cell& cell = text.cell(row, c + 1);
        const char32_t glyph = glyphOf(cell.ch);
        const uint32_t bg = rgbiColour(cell.bg);
        // A blank shows no foreground: blanks of one background are the same cell.
        p.at(left + c, y) = TermCell{glyph, glyph == U' ' ? bg : rgbiColour(cell.fg), bg};
    }
}

Picture textPicture(const TextScreen& text, int columns, int rows) {
    const uint32_t border = rgbiColour(text.border());
    Picture p(columns, rows, TermCell{U' ', border, border});
    const std::vector<int> shown = shownRows(text, rows);
    const int left = (columns - TextScreen::COLUMNS) / 2;
    const int top = (rows - static_cast<int>(shown.size())) / 2;
    for (size_t r = 0; r < shown.size(); ++r) {
        const int y = top + static_cast<int>(r);
        drawTextRow(p, text, shown[r], left, y);
        if (text.cursorShown() && shown[r] == text.row()) p.cursor = CellPosition{left + text.column() - 1, y};
    }
    return p;
}

bool showsBraille(const char* term) { return !(term && std::strcmp(term, "linux") == 0); }

ChartLayout chartLayoutFor(int columns, int rows, bool braille) {
    // A braille cell holds 2 x 4 dots, a half-block cell 1 x 2 pixels. The
    // chart keeps its proportions and shrinks until it fits both ways.
    ChartLayout layout;
    layout.cells = braille ? ChartCells::braille : ChartCells::halfBlocks;
    const int across = braille ? 2 : 1, down = braille ? 4 : 2;
    const int wide = columns * across, high = rows * down;
    if (wide * Graphics::HEIGHT <= high * Graphics::WIDTH) {
        layout.width = std::min(wide, Graphics::WIDTH);
        layout.height = layout.width * Graphics::HEIGHT / Graphics::WIDTH;
    } else {
        layout.height = std::min(high, Graphics::HEIGHT);
        layout.width = layout.height * Graphics::WIDTH / Graphics::HEIGHT;
    }
    return layout;
}

bool statusRowBelowChart(int columns, int rows, bool braille) {
    const ChartLayout all = chartLayoutFor(columns, rows, braille), fewer = chartLayoutFor(columns, rows - 1, braille);
    // The chart of one row fewer keeps its proportions to a pixel (a cell's
    // rounding at most): only the one drawn whole, pixel for pixel, keeps
    // every row rather than be reduced.
    const bool whole = all.width == Graphics::WIDTH, wholeInFewer = fewer.width == Graphics::WIDTH;
    return !(whole && !wholeInFewer);
}

std::vector<uint8_t> reduceChart(const Graphics::Image& image, int width, int height) {
    std::vector<uint8_t> reduced(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        const int y0 = y * Graphics::HEIGHT / height, y1 = (y + 1) * Graphics::HEIGHT / height;
        for (int x = 0; x < width; ++x) {
            const int x0 = x * Graphics::WIDTH / width, x1 = (x + 1) * Graphics::WIDTH / width;
            std::array<int, 4> count{};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) ++count[image[static_cast<size_t>(sy * Graphics::WIDTH + sx)] & 3];
            // A ghost's one-pixel track, the one thing drawn in magenta, is kept as the lines are.
            reduced[static_cast<size_t>(y * width + x)] = static_cast<uint8_t>(
                count[WHITE] > 0 ? WHITE : count[GHOST_MAGENTA] > 0 ? GHOST_MAGENTA : std::max(0, mostFrequent(count, WHITE)));
        }
    }
    return reduced;
}

Picture chartPicture(const Graphics::Image& image, const std::array<uint32_t, 4>& colours, int columns, int rows,
                     bool colour, bool braille, std::optional<Machine::Pixel> marker, std::optional<Machine::Pixel> ghost) {
    Picture p(columns, rows, TermCell{U' ', colours[0], colours[0]});
    if (!colour) p = Picture(columns, rows, TermCell{});
    const ChartLayout layout = chartLayoutFor(columns, rows, braille);
    const bool whole = layout.width == Graphics::WIDTH && layout.height == Graphics::HEIGHT;
    const std::vector<uint8_t> pixels =
        whole ? std::vector<uint8_t>(image.begin(), image.end()) : reduceChart(image, layout.width, layout.height);
    // Past the chart's edge the cells hold water.
    const auto pixel = [&](int x, int y) -> uint8_t {
        return x < layout.width && y < layout.height ? pixels[static_cast<size_t>(y * layout.width + x)] & 3 : 0;
    };
    const int across = braille ? 2 : 1, down = braille ? 4 : 2;
    const int cellsWide = (layout.width + across - 1) / across, cellsHigh = (layout.height + down - 1) / down;
    const int left = (columns - cellsWide) / 2, top = (rows - cellsHigh) / 2;
    for (int cr = 0; cr < cellsHigh; ++cr)
        for (int cc = 0; cc < cellsWide; ++cc) {
            TermCell& cell = p.at(left + cc, top + cr);
            if (braille) {
                uint8_t px[4][2];
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 2; ++c) px[r][c] = pixel(cc * 2 + c, cr * 4 + r);
                cell = colour ? brailleCell(px, colours) : brailleCellWithoutColour(px, cc, cr);
            } else {
                const int t = pixel(cc, 2 * cr), b = pixel(cc, 2 * cr + 1);
                cell = colour ? halfBlockCell(t, b, colours) : halfBlockCellWithoutColour(t, b);
            }
        }
    const auto onChart = [](const std::optional<Machine::Pixel>& at) {
        return at && at->x >= 0 && at->x < Graphics::WIDTH && at->y >= 0 && at->y < Graphics::HEIGHT;
    };
    // The cell that holds a pixel of the chart: of the reduced pixel whose block holds it.
    const auto cellOf = [&](const Machine::Pixel& at) -> TermCell& {
        const auto reduced = [](int v, int size, int full) {
            int r = v * size / full;
            while ((r + 1) * full / size <= v) ++r;
            return r;
        };
        const int x = reduced(at.x, layout.width, Graphics::WIDTH);
        const int y = reduced(at.y, layout.height, Graphics::HEIGHT);
        return p.at(left + x / across, top + y / down);
    };
    // A ghost's few pixels of magenta give way to any white line in their
    // cells and, without colour, look like the land: its cell is a mark of its own.
    if (onChart(ghost)) {
        TermCell& cell = cellOf(*ghost);
        cell.glyph = braille ? GHOST_BRAILLE : GHOST_DIAMOND;
        if (colour) {
            cell.fg = colours[GHOST_MAGENTA];
            if (cell.bg == cell.fg) cell.bg = colours[0];
        }
    }
    // The player's marker, a few pixels, is a blob among blobs once reduced:
    // its cell stands out in the yellow of the player's track in the race picture.
    if (colour && !whole && onChart(marker)) {
        TermCell& cell = cellOf(*marker);
        if (cell.fg == colours[WHITE]) cell.fg = PLAYER_YELLOW;
        if (cell.bg == colours[WHITE]) cell.bg = PLAYER_YELLOW;
    }
    return p;
}

}  // namespace terminal
