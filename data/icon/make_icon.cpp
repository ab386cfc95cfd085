// Draws the game's icon, a sloop's sails over its hull on the chart's blue,
// in the chart's four colours: as a PNG of one size, as the scalable SVG, or
// as a C++ source of ARGB pixels for the window's icon.
//
// Every size is drawn on its own pixel grid, not scaled from another: corners
// of the shapes fall on whole pixels, strokes are whole pixels wide and never
// thinner than one, and a pixel takes the colour of the shape its centre lies
// in, so the edges stay hard at 16 pixels as at 256.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "pc/png.h"

namespace {

// The chart's colours; 0 is outside the icon's rounded corners.
enum Colour : uint8_t { CLEAR, BLUE, CYAN, MAGENTA, WHITE };
constexpr uint32_t RGB[] = {0x000000, 0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF};
constexpr const char* SVG_FILL[] = {"none", "#0000aa", "#55ffff", "#ff55ff", "#ffffff"};

struct Point {
    double x, y;
};
struct Shape {
    Colour colour;
    std::vector<Point> corners;  // a polygon, in pixels of the size drawn
};

// The drawing at `size` pixels: the rounded square of the background and the
// shapes on it, last on top. `snap` puts every corner on the pixel grid; the
// SVG is drawn without it.
struct Drawing {
    double size;
    double cornerRadius;
    std::vector<Shape> shapes;
};

Drawing draw(int size, bool snap) {
    const double s = size;
    const auto at = [&](double fraction) { return snap ? std::round(fraction * s) : fraction * s; };
    // A stroke: a whole number of pixels, at least one.
    const auto stroke = [&](double fraction) { return snap ? std::max(1.0, std::round(fraction * s)) : fraction * s; };
    const auto box = [](Colour c, double x0, double y0, double x1, double y1) {
        return Shape{c, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    };

    Drawing d{s, at(3.0 / 16), {}};
    const double mast = stroke(1.0 / 24);
    const double mastLeft = at(0.5) - (snap ? std::floor(mast / 2) : mast / 2);
    const double mastRight = mastLeft + mast;
    const double top = at(0.125), boom = at(0.66), deck = at(0.70), keel = at(0.80);
    const double gap = stroke(1.0 / 24);

    // The mainsail aft of the mast, white, from the masthead to the boom; its
    // luff lies over the mast, so that no seam opens between them in the SVG.
    d.shapes.push_back({WHITE, {{mastLeft, top}, {mastLeft, boom}, {at(0.84), boom}}});
    // The mast, white, from the masthead down into the hull.
    d.shapes.push_back(box(WHITE, mastLeft, top, mastRight, deck));
    // The jib before it, cyan, a little lower, clear of the mast.
    d.shapes.push_back({CYAN, {{mastLeft - gap, at(0.22)}, {mastLeft - gap, boom}, {at(0.18), boom}}});
    // The hull, magenta, its bow and stern raked.
    d.shapes.push_back({MAGENTA, {{at(0.12), deck}, {at(0.88), deck}, {at(0.76), keel}, {at(0.24), keel}}});
    // Three waves, cyan, in a row under the hull.
    const double wave = at(0.875), waveHeight = stroke(1.0 / 24);
    for (const auto& [from, to] : {std::pair{0.20, 0.36}, std::pair{0.42, 0.58}, std::pair{0.64, 0.80}})
        d.shapes.push_back(box(CYAN, at(from), wave, at(to), wave + waveHeight));
    return d;
}

bool inside(const std::vector<Point>& polygon, double x, double y) {
    bool in = false;
    for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// Inside the background's rounded square.
bool onBackground(const Drawing& d, double x, double y) {
    const double r = d.cornerRadius;
    const double cx = std::clamp(x, r, d.size - r), cy = std::clamp(y, r, d.size - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

// The colour of every pixel, row by row, each taken at the pixel's centre.
std::vector<uint8_t> pixels(int size) {
    const Drawing d = draw(size, true);
    std::vector<uint8_t> out(static_cast<size_t>(size) * size, CLEAR);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!onBackground(d, px, py)) continue;
            uint8_t c = BLUE;
            for (const Shape& shape : d.shapes)
                if (inside(shape.corners, px, py)) c = shape.colour;
            out[static_cast<size_t>(y) * size + x] = c;
        }
    }
    return out;
}

int fail(const std::string& why) {
    std::fprintf(stderr, "make_icon: %s\n", why.c_str());
    return 1;
}

// An 8-bit indexed PNG whose index 0 is transparent.
int writePng(int size, const char* path) {
    std::vector<uint8_t> png;
    try {
        png = indexedPng(size, size, pixels(size), RGB, 0);
    } catch (const std::runtime_error&) {
        return fail(std::string("cannot write ") + path);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return fail(std::string("cannot write ") + path + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    out.close();
    return out ? 0 : fail(std::string("cannot write ") + path);
}

int writeText(const std::string& text, const char* path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return out ? 0 : fail(std::string("cannot write ") + path);
}

std::string number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The drawing unsnapped, on a 256-unit square.
int writeSvg(const char* path) {
    const Drawing d = draw(256, false);
    std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    svg += "  <rect width=\"256\" height=\"256\" rx=\"" + number(d.cornerRadius) + "\" fill=\"" + SVG_FILL[BLUE] + "\"/>\n";
    for (const Shape& shape : d.shapes) {
        svg += "  <polygon fill=\"" + std::string(SVG_FILL[shape.colour]) + "\" points=\"";
        for (size_t i = 0; i < shape.corners.size(); ++i)
            svg += (i ? " " : "") + number(shape.corners[i].x) + "," + number(shape.corners[i].y);
        svg += "\"/>\n";
    }
    svg += "</svg>\n";
    return writeText(svg, path);
}

// The pixels as 32-bit ARGB, for SDL_SetWindowIcon.
int writeSource(int size, const char* path) {
    const std::vector<uint8_t> image = pixels(size);
    std::string source = "// Made by make_icon: the window's icon, " + std::to_string(size) + " x " +
                         std::to_string(size) + " ARGB pixels, row by row.\n"
                         "#include \"frontends/window/window_icon.h\"\n\n"
                         "const uint32_t window::WINDOW_ICON[window::WINDOW_ICON_SIZE * window::WINDOW_ICON_SIZE] = {\n";
    for (size_t i = 0; i < image.size(); ++i) {
        char word[16];
        const uint32_t argb = image[i] == CLEAR ? 0 : 0xFF000000u | RGB[image[i]];
        std::snprintf(word, sizeof word, "0x%08X,", argb);
        source += (i % 8 == 0 ? "    " : " ") + std::string(word) + (i % 8 == 7 ? "\n" : "");
    }
    source += "};\n";
    return writeText(source, path);
}

int parseSize(const char* text) {
    const int size = std::atoi(text);
    return size >= 16 && size <= 1024 ? size : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "png" && argc == 4 && parseSize(argv[2])) return writePng(parseSize(argv[2]), argv[3]);
    if (what == "source" && argc == 4 && parseSize(argv[2])) return writeSource(parseSize(argv[2]), argv[3]);
    if (what == "svg" && argc == 3) return writeSvg(argv[2]);
    std::fprintf(stderr, "usage: make_icon png SIZE FILE.png | svg FILE.svg | source SIZE FILE.cpp\n");
    return 2;
}
