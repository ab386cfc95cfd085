/*
 * Turns the machine's text or graphics screen, or a help page, into a bordered picture of fixed
 * size, and scales that picture to a window or canvas. The compose functions first flood the whole
 * picture with the border colour, then overwrite the inner screen. The fitting functions choose
 * the size, position and whole multiples that scalePicture then samples by. To redraw only what
 * changed, the rectangle from difference goes through regionShowing, which turns it into the
 * canvas region to hand to scalePicture, with the same Scaling for both. Nothing is kept between
 * calls.
 */
#include "frontends/picture/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "pc/machine.h"
#include "pc/font.h"

namespace picture {

namespace {

constexpr int CELL = 8;               // pixels of a character cell, both ways
constexpr int CURSOR_FIRST_LINE = 6;  // the text cursor is the cell's two bottom lines
constexpr float DESKTOP_SHARE = 0.85f;  // of the desktop a new window may take

// Index of a picture pixel counted from the frame's outer corner, so callers add FRAME_X and
// FRAME_Y themselves; nothing is checked against the edges.
size_t at(int x, int y) { return static_cast<size_t>(y * Picture::WIDTH + x); }

// Fills the inside as well as the border, so it has to run before the screen is drawn.
void fillFrame(Picture& out, uint32_t colour) { out.pixels.fill(colour); }

void composeText(const TextScreen& text, bool cursorLit, Picture& out) {
    for (int row = 1; row <= TextScreen::ROWS; ++row) {
        for (int column = 1; column <= TextScreen::COLUMNS; ++column) {
            const Cell& cell = text.cell(row, column);
            const uint32_t fg = rgbiColour(cell.fg), bg = rgbiColour(cell.bg);
            const Glyph& glyph = glyphFor(cell.ch);
            // The text screen counts rows and columns from 1, as these loops do; the pixel
            // positions below subtract the 1.
            const bool cursorHere = cursorLit && row == text.row() && column == text.column();
            const int left = Picture::FRAME_X + (column - 1) * CELL, top = Picture::FRAME_Y + (row - 1) * CELL;
            for (int line = 0; line < CELL; ++line) {
                const bool cursorLine = cursorHere && line >= CURSOR_FIRST_LINE;
                for (int dot = 0; dot < CELL; ++dot) {
                    // The top bit of a glyph line is its leftmost dot. The cursor lines light all
                    // eight dots, so the cursor takes the colour of the character it stands on.
                    const bool lit = cursorLine || (glyph[static_cast<size_t>(line)] & (0x80 >> dot));
                    out.pixels[at(left + dot, top + line)] = lit ? fg : bg;
                }
            }
        }
    }
}

void composeGraphics(const Graphics::Image& pixels, const std::array<uint32_t, 4>& colours, Picture& out) {
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            out.pixels[at(Picture::FRAME_X + x, Picture::FRAME_Y + y)] =
                colours[pixels[static_cast<size_t>(y * Graphics::WIDTH + x)] & 3];
}

float heightFactor(bool squarePixels) { return squarePixels ? 1.0f : Picture::PIXEL_ASPECT; }

// The pixel's height over its width as a fraction: the monitor's 6/5, or square.
struct Ratio {
    int over, under;
};
// The same shape as heightFactor gives, but in whole numbers so that wholeMultiples can compare
// exactly; the two must be changed together.
Ratio pixelRatio(bool squarePixels) { return squarePixels ? Ratio{1, 1} : Ratio{6, 5}; }

std::pair<int, int> wholeMultiples(int windowWidth, int windowHeight, bool squarePixels) {
    const Ratio target = pixelRatio(squarePixels);
    // 1 by 1 is the fallback even when the window is smaller than the picture, which is then shown
    // larger than the window.
    int bestX = 1, bestY = 1;
    // How far y / x is from the target, as the fraction |under y - over x| / (under x).
    const auto off = [&](int x, int y) { return Ratio{std::abs(target.under * y - target.over * x), target.under * x}; };
    for (int x = 1; Picture::WIDTH * x <= windowWidth; ++x) {
        for (int y = 1; Picture::HEIGHT * y <= windowHeight; ++y) {
            const Ratio a = off(x, y), b = off(bestX, bestY);
            // The two fractions are compared by cross-multiplying, which is exact and keeps the
            // sign because both denominators are positive. On equal distance the larger area wins:
            // with square pixels 3:3 replaces 2:2.
            const long nearer = static_cast<long>(a.over) * b.under - static_cast<long>(b.over) * a.under;
            if (nearer < 0 || (nearer == 0 && x * y > bestX * bestY)) {
                bestX = x;
                bestY = y;
            }
        }
    }
    return {bestX, bestY};
}

}  // namespace

bool cursorVisible(const Machine& pc) { return !pc.graphicsShown() && pc.text.cursorShown(); }

void composeTextScreen(const TextScreen& text, Picture& out) {
    fillFrame(out, rgbiColour(text.border()));
    // No blink phase here: the cursor is drawn whenever the text screen has it on, unlike in
    // composePicture.
    composeText(text, text.cursorShown(), out);
}

void composeHelpScreen(const status::HelpScreen& help, Picture& out) {
    composeTextScreen(help.text, out);
    constexpr int CELL = 8;  // pixels of a character cell, either way
    for (const status::HelpFigure& box : help.figures) {
        const int left = Picture::FRAME_X + (box.column - 1) * CELL, top = Picture::FRAME_Y + (box.row - 1) * CELL;
        const int w = box.columns * CELL, h = box.rows * CELL;
        // The box's size in pixels is the limit for the figure; the box itself must lie inside the
        // picture, since the loops below do not clip.
        const status::HelpFigure f = status::reducedFigure(box, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Position within the centred figure, negative in the margin before it. Margin
                // pixels take colour 0, so the box covers any text beneath it.
                const int fx = x - (w - f.width) / 2, fy = y - (h - f.height) / 2;
                const bool inside = fx >= 0 && fx < f.width && fy >= 0 && fy < f.height;
                out.pixels[static_cast<size_t>((top + y) * Picture::WIDTH + left + x)] = f.colours[inside ? f.at(fx, fy) : 0];
            }
    }
}

void composePicture(const Machine& pc, bool cursorLit, Picture& out) {
    if (pc.graphicsShown()) {
        // In four-colour graphics the border shows the background colour.
        fillFrame(out, pc.graphics.shownColours()[0]);
        composeGraphics(pc.shownGraphics(), pc.graphics.shownColours(), out);
    } else {
        fillFrame(out, rgbiColour(pc.text.border()));
        composeText(pc.text, cursorLit && cursorVisible(pc), out);
    }
}

Scaling fitPicture(int windowWidth, int windowHeight, bool squarePixels, bool integerOnly) {
    Scaling s;
    const float tall = heightFactor(squarePixels);
    if (integerOnly) {
        // Whole multiples both ways, sharp: of the pairs that fit, the one
        // whose height over width is nearest the pixel's (5:6 is the monitor's
        // 1.2 exactly), the larger of two as near.
        const auto [x, y] = wholeMultiples(windowWidth, windowHeight, squarePixels);
        s.xMultiple = x;
        s.yMultiple = y;
        s.shown.w = Picture::WIDTH * s.xMultiple;
        s.shown.h = Picture::HEIGHT * s.yMultiple;
        s.smooth = false;
    } else {
        const float fullHeight = static_cast<float>(Picture::HEIGHT) * tall;
        // The tighter direction decides. A 1024 x 768 window with tall pixels gives min(2.909,
        // 2.807), so the picture is shown at 988 x 768 with bars 18 pixels wide at the sides.
        const float scale = std::min(static_cast<float>(windowWidth) / static_cast<float>(Picture::WIDTH),
                                     static_cast<float>(windowHeight) / fullHeight);
        s.shown.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(Picture::WIDTH) * scale)));
        s.shown.h = std::max(1, static_cast<int>(std::lround(fullHeight * scale)));
        // Rounded up, so the enlarged picture is never smaller than the shown one and sampling
        // only reduces: 988 x 768 takes multiples 3 and 4, that is 1056 x 912.
        s.xMultiple = std::max(1, (s.shown.w + Picture::WIDTH - 1) / Picture::WIDTH);
        s.yMultiple = std::max(1, (s.shown.h + Picture::HEIGHT - 1) / Picture::HEIGHT);
        s.smooth = s.shown.w != Picture::WIDTH * s.xMultiple || s.shown.h != Picture::HEIGHT * s.yMultiple;
    }
    // Negative when the picture is larger than the window, which crops it equally on both sides.
    s.shown.x = (windowWidth - s.shown.w) / 2;
    s.shown.y = (windowHeight - s.shown.h) / 2;
    return s;
}

Rect initialWindow(int desktopWidth, int desktopHeight, bool squarePixels, bool integerOnly) {
    const float roomW = static_cast<float>(desktopWidth) * DESKTOP_SHARE;
    const float roomH = static_cast<float>(desktopHeight) * DESKTOP_SHARE;
    Rect r;
    if (integerOnly) {
        // Just the multiples the picture will be shown at.
        const Scaling s = fitPicture(static_cast<int>(roomW), static_cast<int>(roomH), squarePixels, true);
        r.w = s.shown.w;
        r.h = s.shown.h;
        return r;
    }
    const float tall = heightFactor(squarePixels);
    int n = 1;
    // Starts at 1, so even a tiny desktop gets the single size. On 1920 x 1080 the room is 1632 x
    // 918: three times fits at 1056 x 821, four times would be too tall.
    while (static_cast<float>(Picture::WIDTH * (n + 1)) <= roomW &&
           static_cast<float>(Picture::HEIGHT * (n + 1)) * tall <= roomH)
        ++n;
    r.w = Picture::WIDTH * n;
    r.h = static_cast<int>(std::lround(static_cast<float>(Picture::HEIGHT * n) * tall));
    return r;
}

namespace {

// Where one line of the canvas takes its colour along one axis: between two
// picture pixels, `weight` 256ths of the way from the first to the second.
struct Tap {
    int first, second, weight;
};

// The picture enlarged by a whole multiple with sharp pixels, then sampled
// linearly at the canvas's pixels: only the seams between enlarged pixels
// are mixed, the rest stays sharp.
std::vector<Tap> axisTaps(int shownLength, int pictureLength, int multiple) {
    std::vector<Tap> taps(static_cast<size_t>(shownLength));
    const int enlarged = pictureLength * multiple;
    for (int o = 0; o < shownLength; ++o) {
        // Pixel centres are mapped onto centres, hence the two halves. When shown and enlarged
        // lengths are equal this lands exactly on o and every weight is 0, so scalePicture needs
        // no separate path for sharp multiples.
        const double pos = std::max(0.0, (o + 0.5) * enlarged / shownLength - 0.5);
        const int i = std::min(static_cast<int>(pos), enlarged - 1);
        const int next = std::min(i + 1, enlarged - 1);
        const int weight = static_cast<int>((pos - i) * 256);
        // Neighbours cut from the same picture pixel need no mixing. With 352 pixels tripled to
        // 1056 and shown at 988, o = 1 falls within pixel 0, while o = 2 falls at 2.17, on a seam,
        // and gives {0, 1, 44}.
        taps[static_cast<size_t>(o)] = {i / multiple, next / multiple, i / multiple == next / multiple ? 0 : weight};
    }
    return taps;
}

uint32_t mix(uint32_t a, uint32_t b, int weight) {
    if (weight == 0 || a == b) return a;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        // Signed arithmetic, because the second channel may be the darker one. The weight stays
        // below 256, so the result never quite reaches b.
        out |= static_cast<uint32_t>(ca + (cb - ca) * weight / 256) << shift;
    }
    return out;
}

}  // namespace

void scalePicture(const Picture& picture, const Scaling& s, uint32_t* canvas, int w, int h, const Rect& region) {
    // Only the part of the region on the canvas is drawn; pixels outside it keep their old
    // contents.
    const int x0 = std::max(0, region.x), y0 = std::max(0, region.y);
    const int x1 = std::min(w, region.x + region.w), y1 = std::min(h, region.y + region.h);
    const auto columns = axisTaps(s.shown.w, Picture::WIDTH, s.xMultiple);
    const auto rows = axisTaps(s.shown.h, Picture::HEIGHT, s.yMultiple);
    const auto source = [&](int x, int y) { return picture.pixels[static_cast<size_t>(y * Picture::WIDTH + x)]; };
    for (int y = y0; y < y1; ++y) {
        uint32_t* line = canvas + static_cast<size_t>(y) * static_cast<size_t>(w);
        const int sy = y - s.shown.y;
        for (int x = x0; x < x1; ++x) {
            const int sx = x - s.shown.x;
            if (sy < 0 || sy >= s.shown.h || sx < 0 || sx >= s.shown.w) {
                line[x] = 0;  // the black bars
                continue;
            }
            const Tap& c = columns[static_cast<size_t>(sx)];
            const Tap& r = rows[static_cast<size_t>(sy)];
            const uint32_t top = mix(source(c.first, r.first), source(c.second, r.first), c.weight);
            // Mixed along the row first, then between the two rows; the second row is read only
            // when it counts.
            line[x] = r.weight == 0 ? top : mix(top, mix(source(c.first, r.second), source(c.second, r.second), c.weight), r.weight);
        }
    }
}

Rect regionShowing(const Rect& changed, const Scaling& s, int w, int h) {
    if (changed.w <= 0 || changed.h <= 0) return {};
    const auto from = [](int at, int shownAt, int shownLength, int length) {
        // Floor rather than truncation, since a change at the picture's edge asks for position -1.
        return shownAt + static_cast<int>(std::floor(static_cast<double>(at) * shownLength / length));
    };
    // One picture pixel and one canvas pixel are added on each side for the mixed seams and the
    // rounding. At 988 wide from x 18, a change at 100 to 107 redraws 294 to 323.
    const int x0 = std::max(0, from(changed.x - 1, s.shown.x, s.shown.w, Picture::WIDTH) - 1);
    const int y0 = std::max(0, from(changed.y - 1, s.shown.y, s.shown.h, Picture::HEIGHT) - 1);
    const int x1 = std::min(w, from(changed.x + changed.w + 1, s.shown.x, s.shown.w, Picture::WIDTH) + 1);
    const int y1 = std::min(h, from(changed.y + changed.h + 1, s.shown.y, s.shown.h, Picture::HEIGHT) + 1);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

Rect difference(const Picture& a, const Picture& b) {
    int x0 = Picture::WIDTH, y0 = Picture::HEIGHT, x1 = -1, y1 = -1;
    for (int y = 0; y < Picture::HEIGHT; ++y) {
        const size_t row = static_cast<size_t>(y * Picture::WIDTH);
        // Whole rows are compared first, so the pixel search runs only on rows that differ.
        if (std::equal(a.pixels.begin() + static_cast<long>(row), a.pixels.begin() + static_cast<long>(row + Picture::WIDTH),
                       b.pixels.begin() + static_cast<long>(row)))
            continue;
        y0 = std::min(y0, y);
        y1 = y;
        for (int x = 0; x < Picture::WIDTH; ++x) {
            if (a.pixels[row + static_cast<size_t>(x)] == b.pixels[row + static_cast<size_t>(x)]) continue;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
        }
    }
    if (x1 < 0) return {};
    // The bounds are inclusive, hence the added 1.
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace picture
