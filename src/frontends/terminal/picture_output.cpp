#include "frontends/terminal/picture_output.h"

#include <optional>

namespace terminal {

namespace {

constexpr int MIN_ERASED_RUN = 4;  // shorter runs of blanks cost less written out

struct Pen {
    uint32_t fg, bg;
    bool operator==(const Pen&) const = default;
};

class Writer {
public:
    Writer(const Picture& picture, ColourMode mode) : picture_(picture), mode_(mode) {}

    // Cells from..to-1 of a row are written.
    void writeRun(int row, int from, int to) {
        int c = from;
        while (c < to) {
            const TermCell& cell = picture_.at(c, row);
            int blanks = 0;
            while (c + blanks < to && picture_.at(c + blanks, row).glyph == U' ' &&
                   (mode_ == ColourMode::none || picture_.at(c + blanks, row).bg == cell.bg))
                ++blanks;
            // Only the ground is erased; other blanks are written, so that what
            // a terminal keeps of a line (and a screen capture shows) is whole.
            if (cell.glyph == U' ' && cell.bg == picture_.ground && blanks >= MIN_ERASED_RUN) {
                place(c, row);
                useBackground(cell);
                if (c + blanks == picture_.columns)
                    out_ += "\x1b[K";
                else
                    out_ += "\x1b[" + std::to_string(blanks) + 'X';
                c += blanks;
                continue;
            }
            place(c, row);
            if (cell.glyph == U' ')
                useBackground(cell);
            else
                usePen(Pen{cell.fg, cell.bg});
            appendUtf8(out_, cell.glyph);
            // After the last column the cursor's place is the terminal's guess.
            cursor_ = c + 1 < picture_.columns ? std::optional<CellPosition>(CellPosition{c + 1, row}) : std::nullopt;
            ++c;
        }
    }

    std::string& out() { return out_; }

private:
    void place(int column, int row) {
        if (cursor_ && *cursor_ == CellPosition{column, row}) return;
        // Along the row a step forward is shorter than a move to the place.
        if (cursor_ && cursor_->row == row && cursor_->column < column)
            out_ += "\x1b[" + std::to_string(column - cursor_->column) + 'C';
        else
            out_ += moveTo(column, row);
        cursor_ = CellPosition{column, row};
    }

    // Only the colour that changes is sent.
    void usePen(Pen pen) {
        if (mode_ == ColourMode::none || (pen_ && *pen_ == pen)) return;
        out_ += penSequence(mode_, pen.fg, pen.bg, !pen_ || pen_->fg != pen.fg, !pen_ || pen_->bg != pen.bg);
        pen_ = pen;
    }

    // A blank shows only its background: any pen with that background will do.
    void useBackground(const TermCell& blank) { usePen(Pen{pen_ ? pen_->fg : blank.fg, blank.bg}); }

    const Picture& picture_;
    ColourMode mode_;
    std::string out_;
    std::optional<CellPosition> cursor_;
    std::optional<Pen> pen_;
};

}  // namespace

std::string moveTo(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
}

void appendUtf8(std::string& out, char32_t glyph) {
    const auto g = static_cast<uint32_t>(glyph);
    if (g < 0x80) {
        out += static_cast<char>(g);
    } else if (g < 0x800) {
        out += static_cast<char>(0xC0 | (g >> 6));
        out += static_cast<char>(0x80 | (g & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (g >> 12));
        out += static_cast<char>(0x80 | ((g >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (g & 0x3F));
    }
}

std::string pictureChanges(const Picture* before, const Picture& after, ColourMode mode) {
    const bool whole = !before || before->columns != after.columns || before->rows != after.rows;
    Writer writer(after, mode);
    for (int r = 0; r < after.rows; ++r) {
        int c = 0;
        while (c < after.columns) {
            if (!whole && before->at(c, r) == after.at(c, r)) {
                ++c;
                continue;
            }
            // A run of changed cells; unchanged gaps of a few cells are
            // rewritten rather than jumped over.
            int end = c + 1;
            int gap = 0;
            for (int k = end; k < after.columns && gap < MIN_ERASED_RUN; ++k) {
                if (whole || !(before->at(k, r) == after.at(k, r))) {
                    end = k + 1;
                    gap = 0;
                } else {
                    ++gap;
                }
            }
            writer.writeRun(r, c, end);
            c = end;
        }
    }
    std::string& out = writer.out();
    if (!whole && out.empty() && before->cursor == after.cursor) return out;
    const bool cursorWasShown = !whole && before->cursor.has_value();
    if (after.cursor) {
        out += moveTo(after.cursor->column, after.cursor->row);
        if (!cursorWasShown) out += "\x1b[?25h";
    } else if (cursorWasShown || whole) {
        out += "\x1b[?25l";
    }
    return out;
}

}  // namespace terminal
