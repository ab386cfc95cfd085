/*
 * Prepares images for a terminal that speaks kitty's graphics protocol. The chart or a single
 * colour becomes an indexed PNG, which is encoded in base64 and cut into escape commands;
 * monitorArea() works out which cells a 4:3 picture covers.
 */
#include "frontends/terminal/kitty_image.h"

#include <algorithm>
#include <cmath>

#include "pc/png.h"

namespace terminal {

namespace {

// A multiple of 4, so no group of base64 digits is split between commands.
constexpr size_t CHUNK = 4096;  // the most base64 one command of the protocol carries

}  // namespace

CellArea monitorArea(int columns, int rows, int cellWidth, int cellHeight) {
    const double wide = static_cast<double>(columns) * cellWidth, high = static_cast<double>(rows) * cellHeight;
    // 80 x 24 cells of 8 x 16 pixels are 640 x 384; the height limits the picture to 512 x 384,
    // which is 64 x 24 cells from column 8.
    const double width = std::min(wide, high * 4 / 3), height = width * 3 / 4;
    CellArea area;
    // Rounding may give 0 cells, hence the lower bound; `columns` and `rows` must be at least 1
    // for the clamp to be valid.
    area.columns = std::clamp(static_cast<int>(std::lround(width / cellWidth)), 1, columns);
    area.rows = std::clamp(static_cast<int>(std::lround(height / cellHeight)), 1, rows);
    area.column = (columns - area.columns) / 2;
    area.row = (rows - area.rows) / 2;
    return area;
}

std::string base64(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t group = static_cast<uint32_t>(bytes[i]) << 16;
        if (n > 1) group |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (n > 2) group |= bytes[i + 2];
        // n bytes fill n + 1 digits and the rest is padding: the single byte 0x4D gives TQ==.
        for (size_t k = 0; k < 4; ++k) out += k <= n ? DIGITS[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

std::string kittyPng(std::string_view control, std::span<const uint8_t> png) {
    const std::string data = base64(png);
    std::string out;
    // The test for 0 sends one command even when there is no data.
    for (size_t at = 0; at == 0 || at < data.size(); at += CHUNK) {
        const bool more = at + CHUNK < data.size();
        out += "\x1b_G";
        if (at == 0) {
            out += "f=100,";
            out += control;
            out += ',';
        }
        // m=1 announces another chunk and m=0 ends the image; q=2 keeps the terminal from
        // answering.
        out += more ? "q=2,m=1;" : "q=2,m=0;";
        out.append(data, at, CHUNK);
        out += "\x1b\\";
    }
    return out;
}

std::vector<uint8_t> chartPng(const Graphics::Image& chart, const std::array<uint32_t, 4>& colours) {
    std::vector<uint8_t> pixels(chart.begin(), chart.end());
    // Keeps the low two bits, so each pixel is an index into the four colours.
    for (uint8_t& p : pixels) p &= 3;
    return indexedPng(Graphics::WIDTH, Graphics::HEIGHT, pixels, colours);
}

std::vector<uint8_t> colourPng(uint32_t colour) {
    const uint8_t pixel = 0;
    return indexedPng(1, 1, std::span(&pixel, 1), std::span(&colour, 1));
}

}  // namespace terminal
