#include "pc/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

bool onScreen(int x, int y) { return x >= 0 && x < Graphics::WIDTH && y >= 0 && y < Graphics::HEIGHT; }

size_t at(int x, int y) { return static_cast<size_t>(y * Graphics::WIDTH + x); }

// The points of a line that lies on the screen, from pixel k on, noted while
// the notes have room (the count returned is past `most` once they have
// not). The longer axis steps at every point, the shorter one as the error
// says. The count is a local, as the pixel stores could alias a member.
template <bool AlongX>
size_t plotOnScreen(uint8_t* pixels, uint16_t* noted, size_t count, size_t most, int k, int points, int err, int dx,
                    int dy, int sx, int stepDown, uint8_t c) {
    const bool noting = count + static_cast<size_t>(points) <= most;
    for (int n = 0; n < points; ++n) {
        pixels[k] = c;
        if (noting) noted[count++] = static_cast<uint16_t>(k);
        const int e2 = 2 * err;
        if constexpr (AlongX) {
            if (e2 <= dx) {
                err += dx;
                k += stepDown;
            }
            err += dy;
            k += sx;
        } else {
            if (e2 >= dy) {
                err += dy;
                k += sx;
            }
            err += dx;
            k += stepDown;
        }
    }
    return noting ? count : most + 1;
}

}  // namespace

uint32_t rgbiColour(int colour) {
    static constexpr uint32_t canonical[16] = {
        0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
        0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
    };
    return canonical[colour & 15];
}

void Graphics::clear() {
    if (!drawn_) return;
    pixels_.fill(0);
    writtenAll();
}

void Graphics::copyIn(const Image& image) {
    if (!drawn_) return;
    pixels_ = image;
    matchedTaking_ = 0;
}

void Graphics::copyChanged(const Image& from, Image& to) const {
    if (matchedTaking_ == 0 || writtenCount_ > NOTED_MAX) {
        to = from;
        return;
    }
    for (size_t n = 0; n < writtenCount_; ++n) to[written_[n]] = from[written_[n]];
}

void Graphics::matched(uint64_t taking) {
    matchedTaking_ = taking;
    writtenCount_ = 0;
}

void Graphics::copyOut(Snapshot& snapshot) {
    if (!drawn_) return;
    if (snapshot.taking_ != matchedTaking_) matchedTaking_ = 0;
    copyChanged(pixels_, snapshot.pixels_);
    snapshot.taking_ = ++takings_;
    matched(snapshot.taking_);
}

void Graphics::copyIn(const Snapshot& snapshot) {
    if (!drawn_) return;
    if (snapshot.taking_ != matchedTaking_) matchedTaking_ = 0;
    copyChanged(snapshot.pixels_, pixels_);
    matched(snapshot.taking_);
}

void Graphics::setPixel(int x, int y, int colour) {
    if (!drawn_) return;
    lastX_ = x;
    lastY_ = y;
    if (onScreen(x, y)) write(at(x, y), static_cast<uint8_t>(colour & 3));
}

int Graphics::pixel(int x, int y) const { return onScreen(x, y) ? pixels_[at(x, y)] : 0; }

void Graphics::line(int x0, int y0, int x1, int y1, int colour) {
    // Bresenham from end to end; points off the screen are skipped, which is
    // the same picture as clipping the line at the edges. Every point steps
    // the longer axis, so the line has that many points and one more.
    if (!drawn_) return;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    const int points = std::max(dx, -dy) + 1;
    int err = dx + dy;
    const uint8_t c = static_cast<uint8_t>(colour & 3);
    lastX_ = x1;
    lastY_ = y1;
    if (onScreen(x0, y0) && onScreen(x1, y1)) {
        // All of it on the screen: the steps go straight to the pixel's place.
        const int stepDown = sy * WIDTH, k = y0 * WIDTH + x0;
        writtenCount_ = dx >= -dy ? plotOnScreen<true>(pixels_.data(), written_.data(), writtenCount_, NOTED_MAX, k,
                                                       points, err, dx, dy, sx, stepDown, c)
                                  : plotOnScreen<false>(pixels_.data(), written_.data(), writtenCount_, NOTED_MAX, k,
                                                        points, err, dx, dy, sx, stepDown, c);
        return;
    }
    int x = x0, y = y0;
    for (int n = 0; n < points; ++n) {
        if (onScreen(x, y)) write(at(x, y), c);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Graphics::lineTo(int x, int y, int colour) { line(lastX_, lastY_, x, y, colour); }

void Graphics::fill(int x, int y, int fillColour, int borderColour) {
    if (!drawn_) return;
    if (!onScreen(x, y) || pixels_[at(x, y)] == borderColour) return;
    // Every pixel connected to the seed that is not of the border colour, a
    // row's run at a time, with an explicit stack so no region is too large.
    // A pixel may already hold the fill colour, so the painted ones are noted.
    std::vector<uint8_t> painted(pixels_.size(), 0);
    const auto open = [&](int px, int py) {
        return painted[at(px, py)] == 0 && pixels_[at(px, py)] != borderColour;
    };
    std::vector<std::pair<int, int>> stack{{x, y}};
    const uint8_t c = static_cast<uint8_t>(fillColour & 3);
    while (!stack.empty()) {
        const auto [sx, sy] = stack.back();
        stack.pop_back();
        if (!open(sx, sy)) continue;
        int left = sx, right = sx;
        while (left > 0 && open(left - 1, sy)) --left;
        while (right < WIDTH - 1 && open(right + 1, sy)) ++right;
        for (int px = left; px <= right; ++px) {
            write(at(px, sy), c);
            painted[at(px, sy)] = 1;
        }
        // The start of every open run just above and below the one painted.
        for (const int ny : {sy - 1, sy + 1}) {
            if (ny < 0 || ny >= HEIGHT) continue;
            for (int px = left; px <= right; ++px)
                if (open(px, ny) && (px == left || !open(px - 1, ny))) stack.emplace_back(px, ny);
        }
    }
}

std::array<uint32_t, 4> Graphics::shownColours() const {
    // Palette 1 at high intensity: cyan, magenta, white; palette 0: green, red, yellow.
    if (palette_ == 1) return {rgbiColour(background_), rgbiColour(11), rgbiColour(13), rgbiColour(15)};
    return {rgbiColour(background_), rgbiColour(10), rgbiColour(12), rgbiColour(14)};
}
