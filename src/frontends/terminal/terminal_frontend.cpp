#include "frontends/terminal/terminal_frontend.h"

#include <algorithm>
#include <cmath>

#include "frontends/audio/tone_output.h"
#include "frontends/status/help_page.h"
#include "frontends/status/wait_hint.h"
#include "pc/machine.h"
#include "frontends/terminal/help_picture.h"
#include "frontends/terminal/kitty_image.h"
#include "pc/chart_overlay.h"
#include "frontends/terminal/picture_output.h"
#include "frontends/terminal/screen_image.h"

namespace terminal {

namespace {

constexpr int ESCAPE_WAIT_MS = 30;  // an escape sequence's bytes come together; a lone ESC is the key
constexpr char ERASE_SCREEN[] = "\x1b[2J";
constexpr status::HelpKey TERMINAL_KEYS[] = {{"Ctrl+C", "end the game at once"}};
// Terminals draw images up to a size (xterm: 1000 x 1000 pixels); a larger
// picture goes in parts.
constexpr int LARGEST_IMAGE_PIXELS = 1000;
// Kitty's images by their ids: the water under the whole picture, the chart over it.
constexpr int KITTY_WATER = 1, KITTY_CHART = 2;

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSession& session, audio::ToneOutput* sound, ColourMode colours,
                                   ImageProtocol images, double realSecondsPerVirtualSecond, bool braille)
    : session_(session),
      sound_(sound),
      colours_(colours),
      images_(images),
      braille_(braille),
      stretch_(realSecondsPerVirtualSecond),
      size_(session.size()) {
    for (int page = 0; page < status::HELP_PAGES; ++page) helpScreens_.push_back(status::helpScreen(page, TERMINAL_KEYS));
}

void TerminalFrontend::typeAhead(const std::string& bytes) { typeahead_ += bytes; }

void TerminalFrontend::show(Machine& pc, Wait wait) {
    wait_ = wait;
    hints_.begin(pc, wait);
    if (wait == Wait::end && !pc.graphicsShown()) finalText_ = pc.text;
    present(pc);
    if (wait == Wait::end && holdsResults_) awaitTheEnd(pc);
}

void TerminalFrontend::awaitTheEnd(Machine& pc) {
    atTheEnd_ = true;
    anotherDayAsked_ = false;
    for (;;) {
        const auto events = waitForEvents(pc, escapeWaitMs());
        receive(pc, events, pc.clock.now());
        for (const KeyCode k : endKeys_) {
            anotherDayAsked_ = anotherDay_ && k == keys::Enter;
            if (status::closesTheResults(k) || anotherDayAsked_) {
                pc.keyboard.press(k, pc.clock.now());  // the recording ends with it, as the window's does
                atTheEnd_ = false;
                endKeys_.clear();
                return;
            }
        }
        endKeys_.clear();
    }
}

bool TerminalFrontend::roomEnough() const { return size_.columns >= MIN_COLUMNS && size_.rows >= MIN_ROWS; }

void TerminalFrontend::present(Machine& pc) {
    if (!roomEnough()) {
        if (tooSmallShown_) return;
        const std::string needed = std::to_string(MIN_COLUMNS) + " x " + std::to_string(MIN_ROWS);
        std::string ask = "Please make the terminal at least " + needed + " (it is " + std::to_string(size_.columns) +
                          " x " + std::to_string(size_.rows) + ")";
        if (ask.size() > static_cast<size_t>(size_.columns)) ask = "Enlarge to " + needed;
        const std::string drop = dropImages();
        session_.write(drop + "\x1b[0m\x1b[2J\x1b[?25l\x1b[1;1H" + ask.substr(0, static_cast<size_t>(size_.columns)));
        tooSmallShown_ = true;
        shown_.reset();
        return;
    }
    tooSmallShown_ = false;
    const auto colours = pc.graphics.shownColours();
    const bool chart = pc.graphicsShown() && !helpShown_;
    noteHints(pc);
    if (helpShown_)
        status_.set(status::StatusLine::Level::Help, std::string(status::HELP_SHOWN));
    shownStatus_ = status_.shownWithin(static_cast<size_t>(size_.columns));
    // On the results held, what ends them comes first where not all fits.
    const std::string_view ending = status::resultsHint(anotherDay_);
    if (wait_ == Wait::end && holdsResults_ && !helpShown_ && shownStatus_.find(ending) == std::string::npos &&
        status_.shown().find(ending) != std::string::npos)
        shownStatus_ = std::string(ending).substr(0, static_cast<size_t>(size_.columns));

    if (chart && images_ == ImageProtocol::kitty) {
        presentKitty(pc);
        return;
    }
    if (chart && images_ == ImageProtocol::sixels && size_.cellWidth > 0 && presentSixels(pc)) return;

    // The status line where a row can give way to it.
    // A help page has at most 20 rows that hold words or figures: it always fits.
    const status::HelpScreen& help = helpScreens_[static_cast<size_t>(helpPage_)];
    const bool statusRow = chart       ? statusRowBelowChart(size_.columns, size_.rows, braille_)
                           : helpShown_ ? size_.rows >= STATUS_MIN_ROWS || rowsHeld(help) < size_.rows
                                        : statusRowBelowText(pc.text, size_.rows);
    const int rows = statusRow ? size_.rows - 1 : size_.rows;
    Picture next = chart ? chartPicture(pc.shownGraphics(), colours, size_.columns, rows,
                                        colours_ != ColourMode::none, braille_, pc.playerMarker,
                                        pc.overlay ? pc.overlay->mark() : std::nullopt)
                 : helpShown_ ? helpPicture(help, size_.columns, rows, braille_, colours_ != ColourMode::none)
                              : textPicture(pc.text, size_.columns, rows);
    if (statusRow) {
        next = withStatusLine(next, shownStatus_);
    } else if (chart && statusOverChart(shownStatus_)) {
        // Over the chart's bottom row for a few seconds: the rows above as they are.
        Picture above(size_.columns, size_.rows - 1, TermCell{});
        std::copy(next.cells.begin(), next.cells.end() - size_.columns, above.cells.begin());
        above.ground = next.ground;
        next = withStatusLine(above, shownStatus_);
    } else if (!chart) {
        overChartShown_ = false;
    }
    std::string out = dropImages();
    out += pictureChanges(shown_ ? &*shown_ : nullptr, next, colours_);
    if (!out.empty()) session_.write(out);
    shown_ = std::move(next);
}

std::string TerminalFrontend::dropImages() {
    if (!image_ && !kittyShown_) return {};
    const std::string out = std::string(kittyShown_ ? KITTY_DELETE_ALL : "") + ERASE_SCREEN;
    // Cells an image covered are known no more. A terminal of sixels keeps
    // an image under the text written over it, and shows it again in any cell
    // it repaints, the cursor's for one: erasing the screen drops it.
    shown_.reset();
    image_.reset();
    kittyShown_ = false;
    return out;
}

std::string TerminalFrontend::imageMargin(const std::array<uint32_t, 4>& colours, bool known) {
    // The cells under the picture in its colours, as near as the terminal has them.
    Picture margin = withStatusLine(Picture(size_.columns, size_.rows - 1, TermCell{U' ', colours[0], colours[0]}),
                                    shownStatus_);
    std::string out = pictureChanges(known ? &*shown_ : nullptr, margin, colours_);
    shown_ = std::move(margin);
    return out;
}

void TerminalFrontend::presentKitty(Machine& pc) {
    const auto colours = pc.graphics.shownColours();
    const bool known = kittyShown_ && shown_;
    std::string out = imageMargin(colours, known);
    if (!(known && imageColours_ == colours && imageChart_ == pc.shownGraphics())) {
        // The picture covers every row but the last, the status line's. The
        // terminal stretches each image over the cells it is given: the water
        // over them all, exactly the chart's whatever the terminal's palette,
        // and the chart in the monitor's proportions over it. An image sent
        // again under its id takes the place of the one before.
        const int rows = size_.rows - 1;
        const auto cells = [](const CellArea& a) {
            return ",c=" + std::to_string(a.columns) + ",r=" + std::to_string(a.rows);
        };
        if (!known || imageColours_[0] != colours[0]) {
            out += moveTo(0, 0);
            out += kittyPng("a=T,C=1,i=" + std::to_string(KITTY_WATER) + cells({0, 0, size_.columns, rows}),
                            colourPng(colours[0]));
        }
        // Without the cells' size in pixels, a cell is taken to be twice as high as wide, as most are.
        const bool sized = size_.cellWidth > 0 && size_.cellHeight > 0;
        const CellArea chart =
            monitorArea(size_.columns, rows, sized ? size_.cellWidth : 1, sized ? size_.cellHeight : 2);
        out += moveTo(chart.column, chart.row);
        out += kittyPng("a=T,C=1,z=1,i=" + std::to_string(KITTY_CHART) + cells(chart),
                        chartPng(pc.shownGraphics(), colours));
        kittyShown_ = true;
        imageChart_ = pc.shownGraphics();
        imageColours_ = colours;
    }
    if (!out.empty()) session_.write(out);
}

bool TerminalFrontend::presentSixels(Machine& pc) {
    // The picture covers every row but the last, so that drawing it never
    // scrolls the screen; the chart in it at the largest whole scale. The
    // last row is the status line's.
    const int pixelsWide = size_.columns * size_.cellWidth, pixelsHigh = (size_.rows - 1) * size_.cellHeight;
    const int scale = std::min(pixelsWide / Graphics::WIDTH, pixelsHigh / Graphics::HEIGHT);
    if (scale < 1) return false;
    const auto colours = pc.graphics.shownColours();
    const bool known = image_ && shown_ && imageColours_ == colours;
    std::string out = imageMargin(colours, known);
    if (known && imageChart_ == pc.shownGraphics()) {
        if (!out.empty()) session_.write(out);
        return true;
    }
    ScreenImage next = chartOnScreen(pc.shownGraphics(), scale, pixelsWide, pixelsHigh);
    const int partColumns = std::max(1, LARGEST_IMAGE_PIXELS / size_.cellWidth);
    const int partRows = std::max(1, LARGEST_IMAGE_PIXELS / size_.cellHeight);
    // Only the parts that changed are drawn again.
    for (int row = 0; row < size_.rows - 1; row += partRows)
        for (int column = 0; column < size_.columns; column += partColumns) {
            const int x = column * size_.cellWidth, y = row * size_.cellHeight;
            const int w = std::min(partColumns, size_.columns - column) * size_.cellWidth;
            const int h = std::min(partRows, size_.rows - 1 - row) * size_.cellHeight;
            if (known && samePart(*image_, next, x, y, w, h)) continue;
            out += moveTo(column, row);
            out += sixelImage(next, colours, x, y, w, h);
        }
    if (!out.empty()) session_.write(out);
    image_ = std::move(next);
    imageChart_ = pc.shownGraphics();
    imageColours_ = colours;
    return true;
}

int TerminalFrontend::escapeWaitMs() const { return decoder_.pending() ? ESCAPE_WAIT_MS : -1; }

bool TerminalFrontend::statusOverChart(const std::string& text) {
    if (text != overChart_) {
        overChart_ = text;
        overChartFrom_ = now_();
    }
    overChartShown_ = !text.empty() && now_() - overChartFrom_ < STATUS_OVER_CHART;
    return overChartShown_;
}

int TerminalFrontend::untilStatusGoesMs() const {
    if (!overChartShown_) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(overChartFrom_ + STATUS_OVER_CHART - now_());
    return std::max(1, static_cast<int>(left.count()) + 1);
}

int TerminalFrontend::waking(int timeoutMs) const {
    const int until = untilStatusGoesMs();
    return until < 0 ? timeoutMs : timeoutMs < 0 ? until : std::min(timeoutMs, until);
}

TerminalSession::Events TerminalFrontend::waitForEvents(Machine& pc, int timeoutMs) {
    const auto events = session_.wait(waking(timeoutMs));
    if (overChartShown_ && untilStatusGoesMs() <= 1) present(pc);
    return events;
}

void TerminalFrontend::noteHints(const Machine& pc) {
    hints_.note(status_, pc, {.tapped = false, .atTheEnd = holdsResults_ ? status::resultsHint(anotherDay_) : ""});
}

Micros TerminalFrontend::virtualSince(RealClock::time_point start) const {
    const double real = std::chrono::duration<double, std::micro>(RealClock::now() - start).count();
    return static_cast<Micros>(real / stretch_);
}

void TerminalFrontend::receive(Machine& pc, const TerminalSession::Events& events, Micros stamp) {
    if (events.changed) {
        // Everything is drawn again, on a screen without the images drawn before.
        const std::string drop = dropImages();
        session_.write(drop.empty() ? ERASE_SCREEN : drop);
        size_ = session_.size();
        shown_.reset();
        tooSmallShown_ = false;
        present(pc);
    }
    std::vector<KeyCode> keys = decoder_.feed(typeahead_ + events.bytes);
    typeahead_.clear();
    const auto now = RealClock::now();
    if (!events.bytes.empty()) {
        lastByte_ = now;
    } else if (decoder_.pending() && now - lastByte_ >= std::chrono::milliseconds(ESCAPE_WAIT_MS)) {
        keys = decoder_.flush();
    }
    if (!roomEnough()) return;  // nobody sees the game: the keys are not meant for it
    const bool helpWasShown = helpShown_;
    const int pageWas = helpPage_;
    for (const KeyCode k : keys) {
        // F1 is the terminal's own, never the game's. While the help shows,
        // the keys are for it alone: F1 or Escape closes it, Space and the
        // page keys turn its pages.
        if (k == keys::F1 || (helpShown_ && k == keys::Escape)) {
            helpShown_ = !helpShown_;
            helpPage_ = 0;
        } else if (helpShown_) {
            if (const auto page = status::turnHelpPage(helpPage_, k)) helpPage_ = *page;
        } else if (atTheEnd_) {
            endKeys_.push_back(k);
        } else {
            pc.keyboard.press(k, stamp);
        }
    }
    if (helpShown_ != helpWasShown) {
        if (!helpShown_) status_.clear(status::StatusLine::Level::Help);
        present(pc);
    } else if (helpPage_ != pageWas) {
        present(pc);
    } else {
        // A key in the race: the hint says that it was taken.
        noteHints(pc);
        if (status_.shownWithin(static_cast<size_t>(size_.columns)) != shownStatus_) present(pc);
    }
}

bool TerminalFrontend::held() const { return !roomEnough() || helpShown_; }

void TerminalFrontend::waitWhileHeld(Machine& pc) {
    while (held()) {
        const auto events = session_.wait(escapeWaitMs());
        receive(pc, events, pc.clock.now());
    }
}

TerminalFrontend::RealClock::duration TerminalFrontend::realFor(Micros virtualMicros) const {
    return std::chrono::duration_cast<RealClock::duration>(
        std::chrono::duration<double, std::micro>(static_cast<double>(virtualMicros) * stretch_));
}

void TerminalFrontend::pass(Machine& pc, Micros until) {
    present(pc);
    waitWhileHeld(pc);
    const Micros start = pc.clock.now();
    const Micros length = until - start;
    auto realStart = RealClock::now();
    for (;;) {
        const Micros done = virtualSince(realStart);
        if (done >= length) return;
        const double realLeftMs = static_cast<double>(length - done) * stretch_ / 1000.0;
        int timeout = static_cast<int>(std::ceil(realLeftMs));
        if (decoder_.pending()) timeout = std::min(timeout, ESCAPE_WAIT_MS);
        const auto events = waitForEvents(pc, timeout);
        // After the pause's first microsecond, which a read before the pause may share.
        receive(pc, events, start + std::clamp<Micros>(virtualSince(realStart), 1, std::max<Micros>(1, length - 1)));
        if (held()) {
            // The pause goes on where it stood once the help is closed or there is room again.
            const Micros stood = std::min(virtualSince(realStart), length);
            waitWhileHeld(pc);
            realStart = RealClock::now() - realFor(stood);
        }
    }
}

void TerminalFrontend::awaitKey(Machine& pc) {
    present(pc);
    const Micros start = pc.clock.now();
    auto realStart = RealClock::now();
    while (pc.keyboard.empty()) {
        if (held()) {
            // The time the help showed is not the player's time at the prompt.
            const Micros stood = virtualSince(realStart);
            waitWhileHeld(pc);
            realStart = RealClock::now() - realFor(stood);
        }
        // The stamp is taken once the wait is over: when the key came.
        const auto events = waitForEvents(pc, escapeWaitMs());
        receive(pc, events, start + virtualSince(realStart));
    }
}

void TerminalFrontend::tone(const Tone& tone) {
    if (sound_) sound_->play(tone);
}

std::string TerminalFrontend::finalScreen() const {
    if (!finalText_) return {};
    const TextScreen& text = *finalText_;
    int last = TextScreen::ROWS;
    while (last > 1 && text.rowText(last).find_first_not_of(' ') == std::string::npos) --last;
    std::string out;
    for (int r = 1; r <= last; ++r) {
        if (colours_ == ColourMode::none) {
            std::string line = text.rowText(r);
            line.erase(line.find_last_not_of(' ') + 1);
            out += line + "\n";
            continue;
        }
        for (int c = 1; c <= TextScreen::COLUMNS; ++c) {
            const Cell& cell = text.cell(r, c);
            if (c == 1 || !(cell.fg == text.cell(r, c - 1).fg && cell.bg == text.cell(r, c - 1).bg))
                out += penSequence(colours_, rgbiColour(cell.fg), rgbiColour(cell.bg));
            const auto u = static_cast<unsigned char>(cell.ch);
            out += u >= 32 && u <= 126 ? cell.ch : ' ';
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace terminal
