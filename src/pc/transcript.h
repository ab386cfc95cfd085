#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pc/clock.h"
#include "pc/frontend.h"
#include "pc/graphics.h"
#include "pc/speaker.h"

class TextScreen;
class TextSink;

// The transcript of a run as JSON Lines: the screen at the start of every
// wait and at the end, every tone, and the end. With a frame saver, every
// graphics screen written is also saved, and its line names the file.
class Transcript {
public:
    // Written on the end line; 2 since the graphics screens' hash is pictureHash.
    static constexpr int FORMAT = 2;
    // Saves the graphics screen as shown (its pixels and colours) and returns
    // the file's path; none when it could not be written.
    using FrameSaver =
        std::function<std::optional<std::string>(const Graphics::Image& pixels, const std::array<uint32_t, 4>& colours)>;
    explicit Transcript(TextSink& out, FrameSaver saveFrame = {});
    // The screen shown at the start of a wait: the graphics screen or the text
    // screen. The hash is the game's own screen's; a frame is the screen as
    // shown, with whatever is drawn over it.
    void graphicsScreen(Micros now, Wait wait, const Graphics& graphics, const Graphics::Image& shown);
    void textScreen(Micros now, Wait wait, const TextScreen& text);
    void tone(Micros now, const Tone& tone);
    // The game is sailed beside a ghost: the recording it was sailed from
    // (as its messages name it), its day, and whether it is cut.
    void ghost(Micros now, std::string_view recording, uint32_t day, bool cut);
    void end(Micros now, int status);

private:
    TextSink& out_;
    FrameSaver saveFrame_;
};

// A 64-bit hash of the pixel values, one byte each, row by row, taken eight
// bytes at a time by eight lanes side by side (format 1 had FNV-1a 64).
uint64_t pictureHash(const Graphics::Image& pixels);
