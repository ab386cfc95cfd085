#pragma once

#include <array>
#include <cstdint>

// The 320 x 200 four-colour graphics screen: one byte per pixel, values 0 to 3.
class Graphics {
public:
    static constexpr int WIDTH = 320;
    static constexpr int HEIGHT = 200;
    using Image = std::array<uint8_t, WIDTH * HEIGHT>;

    void clear();  // every pixel 0
    void setPixel(int x, int y, int colour);  // off-screen points are ignored; the point becomes the last point drawn
    int pixel(int x, int y) const;            // 0 off the screen
    void line(int x0, int y0, int x1, int y1, int colour);  // both end points, clipped at the edges
    void lineTo(int x, int y, int colour);    // from the last point drawn
    void fill(int x, int y, int fillColour, int borderColour);  // iterative flood fill
    void copyOut(Image& image) const { image = pixels_; }
    void copyIn(const Image& image) { pixels_ = image; }
    const Image& pixels() const { return pixels_; }

    void setBackground(int colour) { background_ = colour; }
    void setPalette(int palette) { palette_ = palette; }
    int background() const { return background_; }
    int palette() const { return palette_; }
    // The RGB colour shown for each pixel value: the background colour for 0,
    // then the high-intensity colours of the palette.
    std::array<uint32_t, 4> shownColours() const;

private:
    Image pixels_{};
    int lastX_ = 0, lastY_ = 0;
    int background_ = 1, palette_ = 1;
};

// The canonical 16 RGBI colours as 0xRRGGBB.
uint32_t rgbiColour(int colour);
