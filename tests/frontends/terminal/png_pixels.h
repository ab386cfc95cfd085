#pragma once

// PNG files read back into 0xRRGGBB pixels, by libpng.

#include <png.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace terminal {

// A PNG's pixels as 0xRRGGBB, decoded by libpng; empty when it is no PNG.
struct DecodedPng {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
};
inline DecodedPng decodePng(const std::vector<uint8_t>& file) {
    DecodedPng d;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return d;
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return d;
    d.width = static_cast<int>(image.width);
    d.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        d.pixels.push_back(static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]));
    return d;
}

// A frame the headless game wrote, as pixels; empty when it cannot be read.
inline std::vector<uint32_t> readFrame(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodePng(file).pixels;
}

}  // namespace terminal
