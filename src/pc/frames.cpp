#include "pc/frames.h"

#include <png.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <utility>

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

Transcript::FrameSaver framesInto(std::string folder) {
    return [folder = std::move(folder), count = 0](const Graphics& graphics) mutable {
        char name[16];
        std::snprintf(name, sizeof name, "%06d.png", ++count);
        const std::string path = folder + "/" + name;
        writeFrame(path, graphics);
        return path;
    };
}
