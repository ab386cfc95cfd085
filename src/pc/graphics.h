#pragma once

#include <algorithm>
#include <array>
#include <atomic>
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
    void copyIn(const Image& image);
    const Image& pixels() const { return pixels_; }

    // A copy of the whole screen that only the screen writes. The screen
    // notes the pixels it has written since it last matched a snapshot, so
    // taking that snapshot again or giving it back moves only those pixels.
    class Snapshot {
    public:
        const Image& pixels() const { return pixels_; }
        uint8_t operator[](size_t k) const { return pixels_[k]; }

    private:
        friend class Graphics;
        Image pixels_{};
        uint64_t taking_ = 0;  // which taking this copy holds; 0: never taken
    };
    void copyOut(Snapshot& snapshot);
    void copyIn(const Snapshot& snapshot);

    // An undrawn screen takes no drawing: what is drawn on it is left out and
    // its pixels stay as they were. Nothing may read them meanwhile.
    void setDrawn(bool drawn) { drawn_ = drawn; }
    bool drawn() const { return drawn_; }

    void setBackground(int colour) { background_ = colour; }
    void setPalette(int palette) { palette_ = palette; }
    int background() const { return background_; }
    int palette() const { return palette_; }
    // The RGB colour shown for each pixel value: the background colour for 0,
    // then the high-intensity colours of the palette.
    std::array<uint32_t, 4> shownColours() const;

private:
    // A race step writes a few hundred pixels over the chart between its
    // snapshot and its restore; past this many, a whole copy is as quick.
    static constexpr size_t NOTED_MAX = 2048;
    void copyChanged(const Image& from, Image& to) const;  // the pixels written, or all when none matches
    void matched(uint64_t taking);
    void write(size_t k, uint8_t colour) {
        pixels_[k] = colour;
        // Once the notes are full the last one is overwritten, and the count tells.
        written_[std::min(writtenCount_, NOTED_MAX)] = static_cast<uint16_t>(k);
        ++writtenCount_;
    }
    void writtenAll() { writtenCount_ = NOTED_MAX + 1; }

    Image pixels_{};
    std::array<uint16_t, NOTED_MAX + 1> written_{};  // where the pixels written since the match lie
    size_t writtenCount_ = 0;
    uint64_t matchedTaking_ = 0;  // the snapshot the screen equals but for the changed rows; 0: none
    static inline std::atomic<uint64_t> takings_{0};
    int lastX_ = 0, lastY_ = 0;
    int background_ = 1, palette_ = 1;
    bool drawn_ = true;
};

// The canonical 16 RGBI colours as 0xRRGGBB.
uint32_t rgbiColour(int colour);
