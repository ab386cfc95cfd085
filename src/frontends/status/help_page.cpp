/*
 * Builds the pages of the help. Each page is first a list of placed rows from pageRows, which
 * helpPage turns into plain lines and helpScreen prints on a coloured text screen, so that both
 * show the same words. The figures travel apart from the text: pageFigures gives them boxes in the
 * space the rows leave free, and the two agree only because they use the same layout constants. No
 * page number is kept here: the caller holds it, counted from 0, and turnHelpPage works out the
 * new one from a key.
 */
#include "frontends/status/help_page.h"

#include <algorithm>

#include "frontends/status/chart_key.h"

namespace status {

namespace {

constexpr int HELP_BACKGROUND = 1, HELP_TEXT = 15, HELP_HEADING = 14;  // blue, bright white, yellow
constexpr int FOOTER_ROW = TextScreen::ROWS;

// The line of how to play that names the key that takes the helm, and its words on a touch screen.
constexpr size_t HELM_LINE = 8;
// Takes the place of HOW_TO_PLAY[HELM_LINE], so it must still lead into the line after it, "at
// your next turn the helm is yours." HELM_LINE counts from 0 and has to move when a line is added
// or removed above it.
constexpr std::string_view HELM_LINE_TAPPED = "The race sails itself: tap a key and";

constexpr std::string_view HOW_TO_PLAY[] = {
    "You skipper one yacht against five:",
    "round the windward mark, the wing mark,",
    "then finish at the middle of the line.",
    "Choose a difficulty, 1 easy to 10 hard.",
    "Read the forecast, the tide and the",
    "wind at the line. Then pick your end of",
    "the line, a pointing angle of 40 to 50",
    "degrees and a sail power from 1 to 7.",
    "The race sails itself: press a key and",
    "at your next turn the helm is yours.",
};

constexpr std::string_view THE_HELM[] = {
    "Beating: tack? Then a new pointing",
    "angle or sail power?",
    "Reaching: sail power or spinnaker, then",
    "head for the mark, or steer higher or",
    "lower by some degrees.",
    "Answer Y or N or a number, then Enter.",
};

constexpr HelpKey HELP_KEYS[] = {{"F1, Escape", "back to the game"}, {"Space, PgDn/PgUp", "turn the help's pages"}};
constexpr HelpKey HELP_KEYS_TAPPED[] = {{"Help, Back", "back to the game"}, {"go on", "turn the help's pages"}};

// A figure of the chart with the words that name it, on the page of the chart.
struct KeyEntry {
    ChartFigure figure;
    // Only the first `rows` of these are shown, so an entry that gains or loses a line needs its
    // `rows` changed too.
    std::string_view words[3];
    int rows = 3;  // of its box and its words
};

// The chart's figures stand in a column of boxes 6 cells wide and 3 high (the
// ghost's 2, so that the page holds no more than 19 rows), their words beside
// them; the heel picture has a box of its own.
constexpr int KEY_BOX_COLUMNS = 6, KEY_WORDS_COLUMN = 8, KEY_FIRST_ROW = 2;
// The words run from column 8 to column 40, which leaves 33 characters a line; "the windward mark,
// rounded first;" fills them all.
constexpr KeyEntry CHART_KEY[] = {
    {ChartFigure::windwardMark,
     {"the windward mark, rounded first;", "its streamer blows downwind, the", "way the wind goes there"}},
    {ChartFigure::wingMark, {"the wing mark, the smaller cross,", "rounded second; then finish at", "the middle of the start line"}},
    {ChartFigure::startLine,
     {"the start line: the small square", "is the committee boat (C), the", "plain end the buoy (B)"}},
    {ChartFigure::currentArrow,
     {"the tidal current out on the", "water: the arrow points the way", "it flows, longer when stronger"}},
    {ChartFigure::tracks,
     {"your yacht: the wide track, and", "the cross where it is now; the", "thin tracks: the other five"}},
    {ChartFigure::ghost, {"a ghost: a recording of the day,", "its yacht as it was by now"}, 2},
};

// The box covers rows 9 to 19 and columns 1 to 11, with column 12 free before the words, which
// have 28 characters a line up to column 40. THE_HELM with its heading ends on row 7, so it can
// grow by one line before it touches the box.
constexpr int HEEL_BOX_ROW = 9, HEEL_BOX_COLUMNS = 11, HEEL_BOX_ROWS = 11, HEEL_WORDS_COLUMN = 13;
constexpr std::string_view HEEL_WORDS[] = {
    "your yacht from astern,",     "between the steps: the hull",
    "and the mast heeling with",   "the wind, the boom out on",
    "the side away from it. The",  "mainsail is lower for each",
    "reef; the spinnaker's",       "outline shows when it is up.",
};

// A page as rows of the screen, from row 1, each at its own column.
struct Row {
    int row, column;
    std::string text;
    bool heading = false;
};

// Page 0 gives "page 1 of 3 - Space: the next page"; the last page names the first instead, as
// turnHelpPage wraps round there.
std::string footer(int page, KeyNames names) {
    return "page " + std::to_string(page + 1) + " of " + std::to_string(HELP_PAGES) + " - " +
           (names == KeyNames::touch ? "go on" : "Space") + ": the " +
           (page + 1 == HELP_PAGES ? "first" : "next") + " page";
}

// The heading and the ten lines of play fill rows 1 to 11, row 12 stays free, KEYS stands on row
// 13 and the help's own two keys on 14 and 15. Five keys of a frontend then end on row 20.
std::vector<Row> keysPage(std::span<const HelpKey> frontendKeys, KeyNames names) {
    const bool tapped = names == KeyNames::touch;
    std::vector<HelpKey> keys = tapped ? std::vector<HelpKey>(std::begin(HELP_KEYS_TAPPED), std::end(HELP_KEYS_TAPPED))
                                       : std::vector<HelpKey>(std::begin(HELP_KEYS), std::end(HELP_KEYS));
    keys.insert(keys.end(), frontendKeys.begin(), frontendKeys.end());
    size_t keyWidth = 0;
    for (const HelpKey& k : keys) keyWidth = std::max(keyWidth, k.keys.size());
    std::vector<Row> rows;
    int row = 1;
    rows.push_back({row++, 1, "HOW TO PLAY", true});
    for (size_t k = 0; k < std::size(HOW_TO_PLAY); ++k)
        rows.push_back({row++, 1, std::string(tapped && k == HELM_LINE ? HELM_LINE_TAPPED : HOW_TO_PLAY[k])});
    ++row;
    rows.push_back({row++, 1, "KEYS", true});
    for (const HelpKey& k : keys) {
        std::string line(k.keys);
        // Pads to the longest key name and two spaces, so that the explanations line up. With
        // "Space, PgDn/PgUp" the longest at 16 characters, they start in column 19 and have 22
        // characters before the row is cut at the screen's edge.
        line.resize(keyWidth + 2, ' ');
        line += k.does;
        rows.push_back({row++, 1, line.substr(0, TextScreen::COLUMNS)});
    }
    return rows;
}

// The entries start on rows 2, 6, 10, 14, 18 and 22, each followed by a free row. pageFigures
// takes the same steps to place the boxes, so a change of the spacing must be made in both.
std::vector<Row> chartPage() {
    std::vector<Row> rows{{1, 1, "THE CHART", true}};
    int row = KEY_FIRST_ROW;
    for (const KeyEntry& e : CHART_KEY) {
        for (int k = 0; k < e.rows; ++k) rows.push_back({row + k, KEY_WORDS_COLUMN, std::string(e.words[k])});
        row += e.rows + 1;
    }
    return rows;
}

std::vector<Row> helmPage() {
    std::vector<Row> rows;
    int row = 1;
    rows.push_back({row++, 1, "THE HELM", true});
    for (const auto line : THE_HELM) rows.push_back({row++, 1, std::string(line)});
    row = HEEL_BOX_ROW;
    rows.push_back({row++, HEEL_WORDS_COLUMN, "THE HEEL PICTURE", true});
    for (const auto line : HEEL_WORDS) rows.push_back({row++, HEEL_WORDS_COLUMN, std::string(line)});
    return rows;
}

// The footer comes last and on the bottom row, which also makes helpPage return the full height of
// the screen for each page.
std::vector<Row> pageRows(int page, std::span<const HelpKey> frontendKeys, KeyNames names) {
    std::vector<Row> rows = page == 0 ? keysPage(frontendKeys, names) : page == 1 ? chartPage() : helmPage();
    rows.push_back({FOOTER_ROW, 1, footer(page, names)});
    return rows;
}

std::vector<HelpFigure> pageFigures(int page) {
    std::vector<HelpFigure> figures;
    if (page == 1) {
        int row = KEY_FIRST_ROW;
        for (const KeyEntry& e : CHART_KEY) {
            HelpFigure f = chartFigure(e.figure);
            f.row = row;
            f.column = 1;
            f.rows = e.rows;
            f.columns = KEY_BOX_COLUMNS;
            figures.push_back(std::move(f));
            row += e.rows + 1;
        }
    } else if (page == 2) {
        HelpFigure f = chartFigure(ChartFigure::heelPicture);
        f.row = HEEL_BOX_ROW;
        f.column = 1;
        f.rows = HEEL_BOX_ROWS;
        f.columns = HEEL_BOX_COLUMNS;
        figures.push_back(std::move(f));
    }
    return figures;
}

}  // namespace

// Sizes are rounded up, so that a last incomplete block still gets a pixel. A figure of 100 x 50
// for 48 x 24 fails at factor 2 (50 x 25) and becomes 34 x 17 at factor 3. Both limits must be at
// least 1, since a rounded-up size never falls below that and the search would not end.
HelpFigure reducedFigure(const HelpFigure& figure, int width, int height) {
    int factor = 1;
    while ((figure.width + factor - 1) / factor > width || (figure.height + factor - 1) / factor > height) ++factor;
    if (factor == 1) return figure;
    HelpFigure reduced = figure;
    reduced.width = (figure.width + factor - 1) / factor;
    reduced.height = (figure.height + factor - 1) / factor;
    // Starts from 0, the lowest colour number, so that the maximum taken below depends on the
    // figure's pixels alone.
    reduced.pixels.assign(static_cast<size_t>(reduced.width * reduced.height), 0);
    // White is the highest colour number: the largest of a block keeps every line.
    for (int y = 0; y < figure.height; ++y)
        for (int x = 0; x < figure.width; ++x) {
            uint8_t& p = reduced.pixels[static_cast<size_t>((y / factor) * reduced.width + x / factor)];
            p = std::max(p, figure.at(x, y));
        }
    return reduced;
}

std::vector<HelpLine> helpPage(int page, std::span<const HelpKey> frontendKeys, KeyNames names) {
    std::vector<HelpLine> lines;
    for (const Row& r : pageRows(page, frontendKeys, names)) {
        if (static_cast<int>(lines.size()) < r.row) lines.resize(static_cast<size_t>(r.row));
        HelpLine& line = lines[static_cast<size_t>(r.row - 1)];
        // Brings the line to just before the row's column: for column 8 it holds 7 spaces and the
        // words follow. This would cut off longer text already there, so a screen row may have
        // only one Row.
        line.text.resize(static_cast<size_t>(r.column - 1), ' ');
        line.text += r.text;
        line.heading = r.heading;
    }
    return lines;
}

HelpScreen helpScreen(int page, std::span<const HelpKey> frontendKeys, KeyNames names) {
    HelpScreen help;
    TextScreen& screen = help.text;
    screen.setColours(HELP_TEXT, HELP_BACKGROUND, HELP_BACKGROUND);
    screen.clear();
    for (const Row& r : pageRows(page, frontendKeys, names)) {
        screen.setColours(r.heading ? HELP_HEADING : HELP_TEXT, HELP_BACKGROUND, HELP_BACKGROUND);
        // Each line on its own row: a full row must not wrap onto the next.
        screen.locate(r.row, r.column);
        screen.print(r.text);
    }
    screen.showCursor(false);
    help.figures = pageFigures(page);
    return help;
}

// Adding HELP_PAGES before taking one away keeps the remainder from going negative: from page 0
// back is (0 + 3 - 1) % 3 = 2, the last page.
std::optional<int> turnHelpPage(int page, KeyCode key) {
    switch (key) {
    case keys::Space:
    case keys::PageDown:
    case keys::Right:
    case keys::Down: return (page + 1) % HELP_PAGES;
    case keys::PageUp:
    case keys::Backspace:
    case keys::Left:
    case keys::Up: return (page + HELP_PAGES - 1) % HELP_PAGES;
    default: return std::nullopt;
    }
}

}  // namespace status
