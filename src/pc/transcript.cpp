/*
 * Turns the events of a run into JSON objects, one per line, and writes each line to the sink in a
 * single call. Screens and the end line are flushed at once, while tones and the ghost line go out
 * with the next flush. Graphics screens are identified by pictureHash over the game's own pixels,
 * so the hash stays the same whether or not an overlay is shown.
 */
#include "pc/transcript.h"

#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include "pc/json_line.h"
#include "pc/text_screen.h"
#include "pc/text_sink.h"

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
    // Sixteen digits and the terminator need 17 bytes. Leading zeros are kept, so 0x2a gives
    // "000000000000002a".
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Byte 0 is the lowest, whatever the machine's byte order, so the hash is the
// same everywhere.
uint64_t littleEndianWord(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) {
        uint64_t r = 0;
        // Reverses the bytes: the first pass puts the lowest byte of w into r, and the seven after
        // it push that byte up to the top.
        for (int b = 0; b < 8; ++b, w >>= 8) r = (r << 8) | (w & 0xff);
        w = r;
    }
    return w;
}

}  // namespace

uint64_t pictureHash(const Graphics::Image& pixels) {
    // Eight lanes take the 8-byte words in turn, so eight multiply chains run
    // at once instead of one long chain a byte at a time.
    constexpr uint64_t k1 = 0x9e3779b185ebca87ull;
    constexpr uint64_t k2 = 0xc2b2ae3d27d4eb4full;
    constexpr size_t lanes = 8;
    // The loop reads 64 bytes a round without a check for a shorter tail: 320 x 200 = 64000 pixels
    // make exactly 1000 rounds.
    static_assert(std::tuple_size_v<Graphics::Image> % (8 * lanes) == 0);
    uint64_t lane[lanes];
    // Different starting values keep the lanes apart even when they take the same words, as on a
    // blank screen.
    for (size_t l = 0; l < lanes; ++l) lane[l] = l;
    const uint8_t* p = pixels.data();
    for (size_t i = 0; i < pixels.size(); i += 8 * lanes) {
        for (size_t l = 0; l < lanes; ++l) {
            lane[l] += littleEndianWord(p + i + 8 * l) * k2;
            lane[l] = std::rotl(lane[l], 31) * k1;
        }
    }
    uint64_t h = pixels.size();
    // The rotate and multiply after each lane make the order of the lanes count, which a plain xor
    // of them would not.
    for (const uint64_t v : lane) h = std::rotl(h ^ v, 27) * k1 + k2;
    // The final mix spreads every input bit over every output bit.
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    return h;
}

Transcript::Transcript(TextSink& out, FrameSaver saveFrame) : out_(out), saveFrame_(std::move(saveFrame)) {}

void Transcript::graphicsScreen(Micros now, Wait wait, const Graphics& graphics, const Graphics::Image& shown) {
    JsonLine j;
    j.add("type", "screen").field("t").raw(jsonSeconds(now));
    j.add("mode", "graphics").add("wait", waitName(wait));
    j.add("hash", hex16(pictureHash(graphics.pixels())));
    // No saver and a saver that could not write the file both end as a null "png"; the line is
    // written either way.
    const std::optional<std::string> frame = saveFrame_ ? saveFrame_(shown, graphics.shownColours()) : std::nullopt;
    if (frame)
        j.add("png", *frame);
    else
        j.field("png").null();
    // Flushed at every wait, so a run killed while it waits leaves its screens behind.
    out_.write(j.line());
    out_.flush();
}

void Transcript::textScreen(Micros now, Wait wait, const TextScreen& t) {
    JsonLine j;
    j.add("type", "screen").field("t").raw(jsonSeconds(now));
    j.add("mode", "text").add("wait", waitName(wait));
    j.field("rows").beginArray();
    // This reads the cells themselves, so the text screen must be drawn for the run, as
    // drawOnlyWhatIsSeen arranges when a transcript is attached.
    for (int r = 1; r <= TextScreen::ROWS; ++r) j.value(t.rowText(r));
    j.endArray();
    j.field("cursor");
    // Written as [row, column], both from 1. The int64_t braces pick the integer overload; a plain
    // int would be ambiguous between float, int64_t and bool.
    if (t.cursorShown())
        j.beginArray().value(int64_t{t.row()}).value(int64_t{t.column()}).endArray();
    else
        j.null();
    j.add("fg", t.foreground()).add("bg", t.background()).add("border", t.border());
    out_.write(j.line());
    out_.flush();
}

void Transcript::tone(Micros now, const Tone& tone) {
    // The time is that of the call, not tone.start, so a tone queued behind another sounds later
    // than its line says.
    out_.write(JsonLine{}.add("type", "tone").field("t").raw(jsonSeconds(now)).add("hz", tone.hz).add("ticks", tone.ticks).line());
}

void Transcript::ghost(Micros now, std::string_view recording, uint32_t day, bool cut) {
    // The day is widened to int64_t so that its whole unsigned range, up to 4294967295, is written
    // as a positive number.
    out_.write(JsonLine{}.add("type", "ghost").field("t").raw(jsonSeconds(now)).add("recording", recording)
                   .add("day", static_cast<int64_t>(day)).add("cut", cut).line());
}

void Transcript::end(Micros now, int status) {
    out_.write(JsonLine{}.add("type", "end").field("t").raw(jsonSeconds(now)).add("format", FORMAT).add("status", status).line());
    out_.flush();
}
