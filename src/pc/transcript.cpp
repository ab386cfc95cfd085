#include "pc/transcript.h"

#include <cstdio>
#include <ostream>
#include <utility>

#include "pc/json_line.h"
#include "pc/text_screen.h"

namespace {

const char* waitName(Wait wait) {
    switch (wait) {
    case Wait::pause: return "pause";
    case Wait::key: return "key";
    case Wait::line: return "line";
    case Wait::end: return "end";
    }
    return "end";
}

std::string hex16(uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

}  // namespace

uint64_t pictureHash(const Graphics::Image& pixels) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (const uint8_t p : pixels) {
        h ^= p;
        h *= 0x100000001b3ull;
    }
    return h;
}

Transcript::Transcript(std::ostream& out, FrameSaver saveFrame) : out_(out), saveFrame_(std::move(saveFrame)) {}

void Transcript::graphicsScreen(Micros now, Wait wait, const Graphics& graphics) {
    JsonLine j;
    j.add("type", "screen").field("t").raw(jsonSeconds(now));
    j.add("mode", "graphics").add("wait", waitName(wait));
    j.add("hash", hex16(pictureHash(graphics.pixels())));
    const std::optional<std::string> frame = saveFrame_ ? saveFrame_(graphics) : std::nullopt;
    if (frame)
        j.add("png", *frame);
    else
        j.field("png").null();
    // Flushed at every wait, so a run killed while it waits leaves its screens behind.
    out_ << j.line() << std::flush;
}

void Transcript::textScreen(Micros now, Wait wait, const TextScreen& t) {
    JsonLine j;
    j.add("type", "screen").field("t").raw(jsonSeconds(now));
    j.add("mode", "text").add("wait", waitName(wait));
    j.field("rows").beginArray();
    for (int r = 1; r <= TextScreen::ROWS; ++r) j.value(t.rowText(r));
    j.endArray();
    j.field("cursor");
    if (t.cursorShown())
        j.beginArray().value(int64_t{t.row()}).value(int64_t{t.column()}).endArray();
    else
        j.null();
    j.add("fg", t.foreground()).add("bg", t.background()).add("border", t.border());
    out_ << j.line() << std::flush;
}

void Transcript::tone(Micros now, const Tone& tone) {
    out_ << JsonLine{}
                .add("type", "tone")
                .field("t")
                .raw(jsonSeconds(now))
                .add("hz", tone.hz)
                .add("ticks", tone.ticks)
                .line();
}

void Transcript::end(Micros now, int status) {
    out_ << JsonLine{}.add("type", "end").field("t").raw(jsonSeconds(now)).add("status", status).line() << std::flush;
}
