#include "pc/frames.h"

#include <png.h>

#include <cstdio>
#include <stdexcept>
#include <utility>

namespace {

// libpng reports through these instead of its own lines on stderr: the
// caller says what went wrong, once.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

}  // namespace

std::vector<uint8_t> framePng(const Graphics& graphics) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("cannot make a frame's picture");
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("cannot make a frame's picture");
    }
    png_set_write_fn(png, &out, append, nullptr);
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
    return out;
}

Transcript::FrameSaver numberedFrames(FrameFile save) {
    return [save = std::move(save), count = 0](const Graphics& graphics) mutable {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", ++count);
        return save(name, framePng(graphics));
    };
}
