#include "frontends/window/status_overlay.h"

#include <algorithm>
#include <cmath>

#include "pc/font.h"

namespace window {

namespace {

constexpr uint32_t TEXT = 0xAAAAAA, STRIP = 0x000000;  // as the terminal's status line
constexpr double STRIP_OPACITY = 0.75;
constexpr int GLYPH = 8;  // the font's pixels, either way

uint32_t mix(uint32_t under, uint32_t over, double a) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double u = (under >> shift) & 0xFF, o = (over >> shift) & 0xFF;
        out |= static_cast<uint32_t>(std::lround(u + (o - u) * a)) << shift;
    }
    return out;
}

// The text as the font's characters: a character beyond ASCII (the middle
// dot of "another day · other keys") as one hyphen.
std::string fontText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) out += c;
        else if (u >= 0xC0) out += '-';
    }
    return out;
}

}  // namespace

void StatusOverlay::say(std::string_view text, double nowMs, bool again) {
    if (text == text_ && !again) return;
    text_ = std::string(text);
    since_ = nowMs;
}

double StatusOverlay::opacity(double nowMs) const {
    if (text_.empty()) return 0;
    const double age = nowMs - since_;
    if (age < SHOWN_MS) return 1;
    if (age >= SHOWN_MS + FADE_MS) return 0;
    const double steps = FADE_MS / FADE_STEP_MS;
    return 1 - std::ceil((age - SHOWN_MS) / FADE_STEP_MS) / steps;
}

int StatusOverlay::untilChangeMs(double nowMs) const {
    if (text_.empty()) return -1;
    const double age = nowMs - since_;
    if (age >= SHOWN_MS + FADE_MS) return -1;
    const double next = age < SHOWN_MS ? SHOWN_MS : SHOWN_MS + std::ceil((age - SHOWN_MS) / FADE_STEP_MS + 1e-9) * FADE_STEP_MS;
    return std::max(1, static_cast<int>(std::ceil(next - age)));
}

picture::Rect StatusOverlay::band(const picture::Rect& shown, int w, int h) {
    const int screenEnd = picture::Picture::FRAME_Y + picture::Picture::SCREEN_HEIGHT;
    const int top = shown.y + static_cast<int>(std::ceil(static_cast<double>(shown.h) * screenEnd / picture::Picture::HEIGHT));
    return {0, std::min(top, h), w, std::max(0, h - top)};
}

std::vector<uint32_t> StatusOverlay::drawn(const std::vector<uint32_t>& canvas, int w, int h, const picture::Rect& shown,
                                           double opacity) const {
    const picture::Rect b = band(shown, w, h);
    std::vector<uint32_t> out(static_cast<size_t>(b.w) * static_cast<size_t>(b.h));
    for (int y = 0; y < b.h; ++y)
        std::copy_n(canvas.data() + static_cast<size_t>(b.y + y) * static_cast<size_t>(w), b.w,
                    out.data() + static_cast<size_t>(y) * static_cast<size_t>(b.w));
    const std::string text = fontText(text_);
    if (opacity <= 0 || text.empty() || b.h < GLYPH * 3 / 2) return out;

    // A whole size of the font a little smaller than the game's own letters,
    // at most as large as leaves a margin of a quarter of a character around
    // it within the band and the picture's width.
    const int length = static_cast<int>(text.size());
    const int letters = std::max(1, shown.h * 3 / (4 * picture::Picture::HEIGHT));
    int scale = 1;
    while (scale < letters && GLYPH * (scale + 1) * 3 / 2 <= b.h &&
           GLYPH * (scale + 1) * (length * 4 + 2) / 4 <= std::max(shown.w, GLYPH * length))
        ++scale;
    const int glyph = GLYPH * scale, margin = glyph / 4;
    const int stripW = std::min(b.w, glyph * length + 2 * margin), stripH = glyph + 2 * margin;
    // In the black below the picture where it has room; else over the border.
    const int below = h - (shown.y + shown.h);
    const int top = below >= stripH ? h - below + (below - stripH) / 2 : (b.h - stripH) / 2 + b.y;
    const int left = (b.w - stripW) / 2;
    for (int y = 0; y < stripH; ++y)
        for (int x = 0; x < stripW; ++x) {
            uint32_t& p = out[static_cast<size_t>(top - b.y + y) * static_cast<size_t>(b.w) + static_cast<size_t>(left + x)];
            p = mix(p, STRIP, STRIP_OPACITY * opacity);
            const int tx = x - margin, ty = y - margin;
            if (tx < 0 || ty < 0 || tx >= glyph * length || ty >= glyph) continue;
            const Glyph& g = glyphFor(text[static_cast<size_t>(tx / glyph)]);
            if (g[static_cast<size_t>(ty / scale)] & (0x80 >> ((tx % glyph) / scale))) p = mix(p, TEXT, opacity);
        }
    return out;
}

}  // namespace window
