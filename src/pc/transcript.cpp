#include "pc/transcript.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <stdexcept>

#include "pc/json_line.h"
#include "pc/machine.h"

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

void writeFrame(const std::string& path, const Graphics& graphics) {
    const std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file) throw std::runtime_error("cannot write the frame " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot write the frame " + path);
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot write the frame " + path);
    }
    png_init_io(png, file.get());
    png_set_IHDR(png, info, Graphics::WIDTH, Graphics::HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[4];
    const auto shown = graphics.shownColours();
    for (size_t i = 0; i < 4; ++i) {
        palette[i].red = static_cast<png_byte>(shown[i] >> 16);
        palette[i].green = static_cast<png_byte>(shown[i] >> 8);
        palette[i].blue = static_cast<png_byte>(shown[i]);
    }
    png_set_PLTE(png, info, palette, 4);
    png_write_info(png, info);
    for (int y = 0; y < Graphics::HEIGHT; ++y) {
        // libpng takes a non-const row but only reads it.
        png_write_row(png, const_cast<png_bytep>(graphics.pixels().data() + static_cast<size_t>(y) * Graphics::WIDTH));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::ferror(file.get())) throw std::runtime_error("cannot write the frame " + path);
}

Transcript::Transcript(std::ostream& out, std::string framesDir) : out_(out), framesDir_(std::move(framesDir)) {}

void Transcript::screen(const Machine& pc, Wait wait) {
    JsonLine j;
    j.add("type", "screen").field("t").raw(jsonSeconds(pc.clock.now()));
    if (pc.graphicsShown()) {
        j.add("mode", "graphics").add("wait", waitName(wait));
        j.add("hash", hex16(pictureHash(pc.graphics.pixels())));
        if (framesDir_.empty()) {
            j.field("png").null();
        } else {
            char name[16];
            std::snprintf(name, sizeof name, "%06d.png", ++frames_);
            const std::string path = framesDir_ + "/" + name;
            writeFrame(path, pc.graphics);
            j.add("png", path);
        }
    } else {
        const TextScreen& t = pc.text;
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
    }
    // Flushed at every wait, so a run killed while it waits leaves its screens behind.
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
