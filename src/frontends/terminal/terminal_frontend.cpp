#include "frontends/terminal/terminal_frontend.h"

#include <algorithm>
#include <cmath>

#include "frontends/audio/tone_output.h"
#include "pc/machine.h"
#include "frontends/terminal/picture_output.h"
#include "frontends/terminal/sixel_chart.h"

namespace terminal {

namespace {

constexpr int ESCAPE_WAIT_MS = 30;  // an escape sequence's bytes come together; a lone ESC is the key

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSession& session, audio::ToneOutput* sound, ColourMode colours, bool sixels,
                                   double realSecondsPerVirtualSecond, bool braille)
    : session_(session),
      sound_(sound),
      colours_(colours),
      sixels_(sixels),
      braille_(braille),
      stretch_(realSecondsPerVirtualSecond),
      size_(session.size()) {}

void TerminalFrontend::typeAhead(const std::string& bytes) { typeahead_ += bytes; }

void TerminalFrontend::show(Machine& pc, Wait wait) {
    if (wait == Wait::end && !pc.graphicsShown()) finalText_ = pc.text;
    present(pc);
}

bool TerminalFrontend::roomEnough() const { return size_.columns >= MIN_COLUMNS && size_.rows >= MIN_ROWS; }

void TerminalFrontend::present(Machine& pc) {
    if (!roomEnough()) {
        if (tooSmallShown_) return;
        const std::string needed = std::to_string(MIN_COLUMNS) + " x " + std::to_string(MIN_ROWS);
        std::string ask = "Please make the terminal at least " + needed + " (it is " + std::to_string(size_.columns) +
                          " x " + std::to_string(size_.rows) + ")";
        if (ask.size() > static_cast<size_t>(size_.columns)) ask = "Enlarge to " + needed;
        session_.write("\x1b[0m\x1b[2J\x1b[?25l\x1b[1;1H" + ask.substr(0, static_cast<size_t>(size_.columns)));
        tooSmallShown_ = true;
        shown_.reset();
        sixelImage_.reset();
        return;
    }
    tooSmallShown_ = false;
    const auto colours = pc.graphics.shownColours();

    if (pc.graphicsShown() && sixels_ && size_.cellWidth > 0) {
        // The largest whole scale that leaves the image clear of the last row,
        // so that drawing it never scrolls the screen.
        const int pixelsWide = size_.columns * size_.cellWidth, pixelsHigh = (size_.rows - 1) * size_.cellHeight;
        const int scale = std::min(pixelsWide / Graphics::WIDTH, pixelsHigh / Graphics::HEIGHT);
        if (scale >= 1) {
            if (sixelImage_ && *sixelImage_ == pc.graphics.pixels() && sixelColours_ == colours && shown_) return;
            const int cellsWide = (Graphics::WIDTH * scale + size_.cellWidth - 1) / size_.cellWidth;
            const int cellsHigh = (Graphics::HEIGHT * scale + size_.cellHeight - 1) / size_.cellHeight;
            const Picture margin(size_.columns, size_.rows, TermCell{U' ', colours[0], colours[0]});
            std::string out = pictureChanges(shown_ ? &*shown_ : nullptr, margin, colours_);
            out += moveTo((size_.columns - cellsWide) / 2, (size_.rows - 1 - cellsHigh) / 2);
            out += sixelChart(pc.graphics.pixels(), colours, scale);
            session_.write(out);
            shown_ = margin;
            sixelImage_ = pc.graphics.pixels();
            sixelColours_ = colours;
            return;
        }
    }

    const Picture next = pc.graphicsShown() ? chartPicture(pc.graphics.pixels(), colours, size_.columns, size_.rows,
                                                           colours_ != ColourMode::none, braille_)
                                            : textPicture(pc.text, size_.columns, size_.rows);
    // Cells an image covered are known no more.
    if (sixelImage_) shown_.reset();
    sixelImage_.reset();
    const std::string out = pictureChanges(shown_ ? &*shown_ : nullptr, next, colours_);
    if (!out.empty()) session_.write(out);
    shown_ = next;
}

int TerminalFrontend::escapeWaitMs() const { return decoder_.pending() ? ESCAPE_WAIT_MS : -1; }

Micros TerminalFrontend::virtualSince(RealClock::time_point start) const {
    const double real = std::chrono::duration<double, std::micro>(RealClock::now() - start).count();
    return static_cast<Micros>(real / stretch_);
}

void TerminalFrontend::receive(Machine& pc, const TerminalSession::Events& events, Micros stamp) {
    if (events.changed) {
        size_ = session_.size();
        shown_.reset();
        sixelImage_.reset();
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
    for (const KeyCode k : keys) pc.keyboard.press(k, stamp);
}

void TerminalFrontend::waitForRoom(Machine& pc) {
    while (!roomEnough()) {
        const auto events = session_.wait(-1);
        receive(pc, events, pc.clock.now());
    }
}

void TerminalFrontend::pass(Machine& pc, Micros until) {
    present(pc);
    waitForRoom(pc);
    const Micros start = pc.clock.now();
    const Micros length = until - start;
    auto realStart = RealClock::now();
    for (;;) {
        const Micros done = virtualSince(realStart);
        if (done >= length) return;
        const double realLeftMs = static_cast<double>(length - done) * stretch_ / 1000.0;
        int timeout = static_cast<int>(std::ceil(realLeftMs));
        if (decoder_.pending()) timeout = std::min(timeout, ESCAPE_WAIT_MS);
        const auto events = session_.wait(timeout);
        // After the pause's first microsecond, which a read before the pause may share.
        receive(pc, events, start + std::clamp<Micros>(virtualSince(realStart), 1, std::max<Micros>(1, length - 1)));
        if (!roomEnough()) {
            // The pause goes on where it stood once there is room again.
            const Micros stood = std::min(virtualSince(realStart), length);
            waitForRoom(pc);
            realStart = RealClock::now() -
                        std::chrono::duration_cast<RealClock::duration>(
                            std::chrono::duration<double, std::micro>(static_cast<double>(stood) * stretch_));
        }
    }
}

void TerminalFrontend::awaitKey(Machine& pc) {
    present(pc);
    const Micros start = pc.clock.now();
    const auto realStart = RealClock::now();
    while (pc.keyboard.empty()) {
        waitForRoom(pc);
        // The stamp is taken once the wait is over: when the key came.
        const auto events = session_.wait(escapeWaitMs());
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
