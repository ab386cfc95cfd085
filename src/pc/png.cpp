/*
 * Encodes pictures as PNG in memory through libpng. indexedPng and rgbPng each give encode a
 * colour type, a row size and a callback that fills one row; encode holds the libpng structures
 * and writes header, palette, transparency, rows and end in that order. The output arrives
 * piecemeal in append, which adds it to the result. An error inside libpng jumps back to the
 * setjmp in encode, which destroys the structures and throws.
 */
#include "pc/png.h"

#include <png.h>

#include <functional>
#include <stdexcept>

namespace {

// libpng reports through these instead of its own lines on stderr: the
// caller says what went wrong, once.
[[noreturn]] void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

// The pointer registered with png_set_write_fn comes back here, so it must be the address of a
// vector that outlives the writing.
void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The casts keep the low eight bits: 0x123456 splits into 0x12, 0x34 and 0x56, and bits above the
// red are dropped.
png_byte red(uint32_t rgb) { return static_cast<png_byte>(rgb >> 16); }
png_byte green(uint32_t rgb) { return static_cast<png_byte>(rgb >> 8); }
png_byte blue(uint32_t rgb) { return static_cast<png_byte>(rgb); }

// The PNG of a picture whose rows `row(y, bytes)` fills in, `rowBytes` each.
std::vector<uint8_t> encode(int width, int height, int colourType, std::span<const uint32_t> palette,
                            std::optional<uint8_t> transparent, size_t rowBytes,
                            const std::function<void(int, png_byte*)>& row) {
    std::vector<uint8_t> out;
    std::vector<png_byte> bytes(rowBytes);
    std::vector<png_color> colours;
    for (const uint32_t c : palette) colours.push_back({red(c), green(c), blue(c)});
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        // png itself may be null here, which libpng accepts.
        png_destroy_write_struct(&png, nullptr);
        throw std::runtime_error("libpng cannot make a picture");
    }
    // Zero on the first pass; an error in a later libpng call returns here with 1. It has to come
    // before those calls, as pngError needs a place to jump to.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("libpng cannot make a picture");
    }
    png_set_write_fn(png, &out, append, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // An RGB picture comes with an empty palette and gets no palette chunk.
    if (!colours.empty()) png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    // Every index below the transparent one stays opaque.
    std::vector<png_byte> alpha;
    if (transparent) {
        // For index 2 the table is 255, 255, 0. PNG treats indexes past its end as opaque, so it
        // can stop there.
        alpha.assign(static_cast<size_t>(*transparent) + 1, 255);
        alpha.back() = 0;
        png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    }
    // Writes the palette and transparency set above; they must precede the pixel data.
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
        // One buffer serves all rows, so the callback must fill every byte or the previous row
        // shows through.
        row(y, bytes.data());
        png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace

std::vector<uint8_t> indexedPng(int width, int height, std::span<const uint8_t> pixels,
                                std::span<const uint32_t> palette, std::optional<uint8_t> transparent) {
    const auto w = static_cast<size_t>(width);
    return encode(width, height, PNG_COLOR_TYPE_PALETTE, palette, transparent, w, [&](int y, png_byte* bytes) {
        // Rows lie end to end without padding, so pixels must hold width * height entries.
        const uint8_t* from = pixels.data() + static_cast<size_t>(y) * w;
        std::copy(from, from + w, bytes);
    });
}

std::vector<uint8_t> rgbPng(int width, int height, std::span<const uint32_t> pixels) {
    const auto w = static_cast<size_t>(width);
    return encode(width, height, PNG_COLOR_TYPE_RGB, {}, std::nullopt, w * 3, [&](int y, png_byte* bytes) {
        for (size_t x = 0; x < w; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
            // Three bytes a pixel: the pixel at x = 2 fills bytes 6 to 8.
            bytes[x * 3] = red(p);
            bytes[x * 3 + 1] = green(p);
            bytes[x * 3 + 2] = blue(p);
        }
    });
}
