#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pc/graphics.h"
#include "pc/machine.h"
#include "pc/text_screen.h"

namespace terminal {

// One character cell of the terminal: a character and its two colours (0xRRGGBB).
struct TermCell {
    char32_t glyph = U' ';
    uint32_t fg = 0xAAAAAA;
    uint32_t bg = 0x000000;
    bool operator==(const TermCell&) const = default;
};

struct CellPosition {
    int column = 0, row = 0;  // from 0, top left
    bool operator==(const CellPosition&) const = default;
};

// What the terminal shows: its whole grid of cells and the cursor, if shown.
struct Picture {
    int columns = 0, rows = 0;
    std::vector<TermCell> cells;
    std::optional<CellPosition> cursor;
    uint32_t ground = 0;  // the colour around: the border, the water

    Picture() = default;
    Picture(int columns, int rows, TermCell fill);
    TermCell& at(int column, int row) { return cells[static_cast<size_t>(row * columns + column)]; }
    const TermCell& at(int column, int row) const { return cells[static_cast<size_t>(row * columns + column)]; }
};

// The smallest terminal the game plays in: the 40 x 25 screen fits 20 rows
// by leaving out blank rows.
constexpr int MIN_COLUMNS = TextScreen::COLUMNS;
constexpr int MIN_ROWS = 20;

// A terminal with a row to spare below the 40 x 25 screen always shows a
// status line there: what the game waits for, or what the help is. A
// smaller one shows it in the place of a row the picture leaves blank.
constexpr int STATUS_MIN_ROWS = TextScreen::ROWS + 1;
constexpr uint32_t STATUS_TEXT = 0xAAAAAA, STATUS_GROUND = 0x000000;

// The picture with one row more below it: the status line, centred, light
// grey on black (a UTF-8 text).
Picture withStatusLine(const Picture& picture, std::string_view text);

// The rows of the text screen that must be seen, top to bottom: those that
// show something, and the cursor's.
std::vector<int> rowsToSee(const TextScreen& text);

// The rows of a 25-row screen a terminal of `rows` rows shows, top to
// bottom, given the rows that must be seen (top to bottom) and the cursor's
// row (0: none shown): all 25 where they fit. In fewer rows the screen
// leaves out the others, the lowest first. Where more rows must be seen than
// there are, it shows the cursor's row and those nearest it (the upper of two
// as near), so that what is typed is seen; without a cursor, the first.
std::vector<int> fittedRows(const std::vector<int>& toSee, int cursorRow, int rows);

// The text screen's rows a terminal of `rows` rows shows (fittedRows).
std::vector<int> shownRows(const TextScreen& text, int rows);

// Whether the last of `rows` rows is the status line's below the text
// screen: from STATUS_MIN_ROWS on, and in fewer where a blank row can give way.
bool statusRowBelowText(const TextScreen& text, int rows);

// A row of the text screen (1 to 25) in the picture's row y, from column left.
void drawTextRow(Picture& p, const TextScreen& text, int row, int left, int y);
// The text screen's rows shown (shownRows) centred in the terminal, the rest
// of it in the border colour.
Picture textPicture(const TextScreen& text, int columns, int rows);

// How the chart is drawn in character cells.
enum class ChartCells { braille, halfBlocks };

struct ChartLayout {
    ChartCells cells = ChartCells::braille;
    int width = Graphics::WIDTH, height = Graphics::HEIGHT;  // pixels shown: the chart reduced to fit
    bool operator==(const ChartLayout&) const = default;
};

// The chart in braille, or in half-blocks where the terminal lacks braille,
// at full size where it fits (braille: 160 x 50 cells), else reduced to the
// largest size that fits.
ChartLayout chartLayoutFor(int columns, int rows, bool braille = true);

// Whether the last of `rows` rows is the status line's below the chart in
// cells: the chart drawn a row shorter, in its own proportions, unless only
// that row lets it show whole, pixel for pixel.
bool statusRowBelowChart(int columns, int rows, bool braille = true);

// Whether a terminal of this TERM shows braille: the Linux console's fonts
// have none, only the block elements.
bool showsBraille(const char* term);

// The chart reduced to width x height: a reduced pixel is white (3) when any
// pixel it stands for is, else magenta (2, a ghost's track) when any is,
// otherwise the most frequent of them, so that no one-pixel line disappears.
std::vector<uint8_t> reduceChart(const Graphics::Image& image, int width, int height);

// The chart centred in the terminal on its background colour. Without colour
// the white lines are drawn solid and the land shaded. Reduced and in colour,
// the cell of the player's marker, when there is one, shows its white in yellow.
// The cell of a ghost's mark, when there is one, is a mark of its own at any
// size and in any colours: a cell of all eight dots in braille, a diamond in
// half-blocks, in the chart's magenta where there is colour.
Picture chartPicture(const Graphics::Image& image, const std::array<uint32_t, 4>& colours, int columns, int rows,
                     bool colour, bool braille = true, std::optional<Machine::Pixel> marker = std::nullopt,
                     std::optional<Machine::Pixel> ghost = std::nullopt);

// The glyphs of a ghost's cell.
constexpr char32_t GHOST_BRAILLE = U'\u28FF';
constexpr char32_t GHOST_DIAMOND = U'\u25C6';

}  // namespace terminal
