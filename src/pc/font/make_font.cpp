// Writes the 8 x 8 glyphs of printable ASCII, found through the Unicode table
// of a PSF console font, as a C++ source for the window's text screen.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {

int fail(const char* why, const char* path) {
    std::fprintf(stderr, "make_font: %s: %s\n", path, why);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_font FONT.psf OUTPUT.cpp\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) return fail("cannot be read", argv[1]);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

    // A PSF1 font: magic 36 04, mode, bytes per glyph; with mode bit 1 a
    // Unicode table follows the glyphs, 16-bit code points ending in FFFF.
    if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04) return fail("not a PSF1 font", argv[1]);
    const int mode = data[2], height = data[3];
    const size_t glyphs = (mode & 1) ? 512 : 256;
    if (height != 8) return fail("glyphs are not 8 pixels high", argv[1]);
    if (!(mode & 2)) return fail("has no Unicode table", argv[1]);
    size_t at = 4 + glyphs * 8;
    if (data.size() < at) return fail("is cut short", argv[1]);

    std::map<unsigned, size_t> glyphOf;
    for (size_t glyph = 0; glyph < glyphs && at + 1 < data.size(); ++glyph) {
        for (; at + 1 < data.size(); at += 2) {
            const unsigned code = data[at] | (data[at + 1] << 8);
            if (code == 0xFFFF) break;
            if (code == 0xFFFE) {  // combining sequences follow: not needed for ASCII
                while (at + 1 < data.size() && (data[at] | (data[at + 1] << 8)) != 0xFFFF) at += 2;
                break;
            }
            glyphOf.emplace(code, glyph);
        }
        at += 2;
    }

    std::ofstream out(argv[2]);
    out << "// Made at build time by make_font from the console font " << argv[1] << ".\n"
        << "#include \"pc/font.h\"\n\n"
        << "const std::array<Glyph, 95> PRINTABLE_GLYPHS = {{\n";
    for (unsigned code = 32; code <= 126; ++code) {
        const auto found = glyphOf.find(code);
        if (found == glyphOf.end()) return fail("lacks a printable ASCII character", argv[1]);
        out << "    {";
        for (int row = 0; row < 8; ++row) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", data[4 + found->second * 8 + row]);
            out << byte << (row < 7 ? ", " : "");
        }
        out << "},\n";
    }
    out << "}};\n";
    return out ? 0 : fail("cannot be written", argv[2]);
}
