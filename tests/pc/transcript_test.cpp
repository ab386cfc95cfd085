/*
 * These tests pin the exact text that JsonLine, its number and string helpers and Transcript
 * produce. The Json tests compare whole strings. The Transcript tests set up a Machine, send its
 * screens to a StringSink and split the text back into lines, each one a JSON object. Virtual time
 * comes from the machine's clock, so the times in the expected lines are exact. The last test also
 * writes a PNG and reads it back through libpng.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <vector>

#include "pc/frames.h"
#include "pc/json_line.h"
#include "pc/machine.h"
#include "pc/text_sink.h"
#include "pc/transcript.h"
#include "support/run.h"

namespace {

TEST(Json, FloatsCarryNineSignificantDigitsAndReadBackTheSame) {
    for (const float v : {0.1f, 10.0000038f, -6.28318f, 1.0f / 3.0f, 3.40282347e38f, 1.17549435e-38f, 0.0f}) {
        const std::string line = JsonLine{}.add("v", v).line();
        // Cuts the number out of its line: {"v": takes five characters in front, the closing brace
        // and the newline two behind. For 0.1f the line has 18 characters, which leaves the 11 of
        // 0.100000001.
        const std::string number = line.substr(5, line.size() - 7);
        // Exact equality is meant, not nearness. Nine significant digits are enough to bring back
        // any float bit for bit.
        EXPECT_EQ(std::strtof(number.c_str(), nullptr), v) << line;
    }
    EXPECT_EQ(JsonLine{}.add("v", 0.1f).line(), "{\"v\":0.100000001}\n");
}

TEST(Json, ValuesThatAreNotFiniteAreNull) {
    EXPECT_EQ(JsonLine{}.add("v", std::numeric_limits<float>::quiet_NaN()).line(), "{\"v\":null}\n");
    EXPECT_EQ(JsonLine{}.add("v", std::numeric_limits<float>::infinity()).line(), "{\"v\":null}\n");
}

TEST(Json, NestedObjectsAndArrays) {
    JsonLine j;
    j.add("a", int16_t{1}).field("b").beginArray().value(int64_t{2}).value(true).endArray();
    // A string literal converts to bool more readily than to std::string, so the "x" expected
    // below also shows that the literal was taken as text.
    j.field("c").beginObject().add("d", "x").endObject().add("e", false);
    EXPECT_EQ(j.line(), "{\"a\":1,\"b\":[2,true],\"c\":{\"d\":\"x\"},\"e\":false}\n");
}

TEST(Json, StringsEscapeQuotesBackslashesAndEveryByteOutsidePrintableAscii) {
    EXPECT_EQ(jsonString("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(jsonString(std::string("\x01\x7f\xe9", 3)), "\"\\u0001\\u007f\\u00e9\"");
}

TEST(Json, VirtualSecondsToTheMicrosecond) {
    EXPECT_EQ(jsonSeconds(0), "0");
    // Zeros at the end of the fraction go, as in 2.090000 to 2.09, and the point goes with them
    // when nothing is left. Zeros of the whole part must stay, as a larger round number of seconds
    // would need.
    EXPECT_EQ(jsonSeconds(2'090'000), "2.09");
    EXPECT_EQ(jsonSeconds(1), "0.000001");
    EXPECT_EQ(jsonSeconds(12'000'000), "12");
}

TEST(Transcript, ATextScreenHasItsRowsCursorAndColours) {
    Machine pc;
    StringSink out;
    Transcript t(out);
    pc.text.clear();
    t.textScreen(pc.clock.now(), Wait::key, pc.text);
    pc.text.locate(3, 5);
    pc.text.print("HI \"THERE\"");
    t.textScreen(pc.clock.now(), Wait::line, pc.text);
    const auto l = linesOf(out.text());
    ASSERT_EQ(l.size(), 2u);
    const std::string blank = "\"" + std::string(40, ' ') + "\"";
    // Searching backwards from position 0 can match only there, so this asks whether the line
    // starts with the text.
    EXPECT_EQ(l[0].rfind("{\"type\":\"screen\",\"t\":0,\"mode\":\"text\",\"wait\":\"key\",\"rows\":[" + blank + ",", 0), 0u)
        << l[0];
    EXPECT_NE(l[0].find("],\"cursor\":null,\"fg\":7,\"bg\":5,\"border\":5}"), std::string::npos) << l[0];
    // Columns count from 1: printing at column 5 leaves four spaces, the text takes ten, and 26
    // spaces fill the row to 40. The cursor then stands at 5 + 10 = 15.
    EXPECT_NE(l[1].find(",\"    HI \\\"THERE\\\"" + std::string(26, ' ') + "\","), std::string::npos) << l[1];
    EXPECT_NE(l[1].find("\"cursor\":[3,15]"), std::string::npos) << l[1];
}

TEST(Transcript, AGraphicsScreenIsItsHash) {
    Machine pc;
    StringSink out;
    Transcript t(out);
    pc.selectGraphics();
    t.graphicsScreen(pc.clock.now(), Wait::pause, pc.graphics, pc.shownGraphics());
    pc.graphics.setPixel(0, 0, 3);
    // The last pixel of the screen, index 199 * 320 + 319 = 63,999.
    pc.graphics.setPixel(319, 199, 1);
    t.graphicsScreen(pc.clock.now(), Wait::end, pc.graphics, pc.shownGraphics());
    const auto l = linesOf(out.text());
    ASSERT_EQ(l.size(), 2u);
    // The hashes are literals, so a change of the hash's arithmetic fails here even if it still
    // tells all pictures apart. The png field is null because this Transcript was given nothing to
    // write frames with.
    EXPECT_EQ(l[0], "{\"type\":\"screen\",\"t\":0,\"mode\":\"graphics\",\"wait\":\"pause\",\"hash\":\"d8f09ff7ff493de5\",\"png\":null}");
    EXPECT_EQ(l[1], "{\"type\":\"screen\",\"t\":0,\"mode\":\"graphics\",\"wait\":\"end\",\"hash\":\"6ca460878d742020\",\"png\":null}");
}

// A pixel changed anywhere in a word, in any lane, or at the screen's far end,
// to any colour, changes the hash: no two of these pictures hash the same.
TEST(Transcript, EveryPixelCountsInTheHash) {
    Graphics::Image blank{};
    std::set<uint64_t> seen{pictureHash(blank)};
    std::vector<size_t> at;
    for (size_t i = 0; i < 72; ++i) at.push_back(i);
    // The first pixel of the second row, the last of the upper half, the first of the final 64 and
    // the very last.
    for (const size_t i : {size_t{320}, size_t{31'999}, size_t{63'936}, size_t{63'999}}) at.push_back(i);
    for (const size_t i : at)
        for (const uint8_t colour : {1, 2, 3}) {
            Graphics::Image one = blank;
            one[i] = colour;
            // The insertion fails if the hash is already in the set, so each picture is compared
            // with the blank one and with every picture before it.
            EXPECT_TRUE(seen.insert(pictureHash(one)).second) << "pixel " << i << " colour " << int{colour};
        }
    // The same two colours swapped between two lanes is another picture.
    Graphics::Image a = blank, b = blank;
    a[0] = 1, a[8] = 2, b[0] = 2, b[8] = 1;
    EXPECT_NE(pictureHash(a), pictureHash(b));
}

TEST(Transcript, TonesAndTheEnd) {
    Machine pc;
    StringSink out;
    Transcript t(out);
    // From here the machine writes the lines itself; the test makes no call on the transcript. It
    // has to be attached before the pause, whose screen is the first line expected.
    pc.transcript = &t;
    pc.pause(1500);
    pc.playTone(880, 2);
    // Finishing writes two lines, the last screen and then the end with its status. Both still say
    // 1.5 seconds: the pause moved the clock, the tone did not.
    pc.finish(4);
    const auto l = linesOf(out.text());
    ASSERT_EQ(l.size(), 4u);
    EXPECT_NE(l[0].find("\"wait\":\"pause\""), std::string::npos);
    EXPECT_EQ(l[1], "{\"type\":\"tone\",\"t\":1.5,\"hz\":880,\"ticks\":2}");
    EXPECT_NE(l[2].find("\"t\":1.5,\"mode\":\"text\",\"wait\":\"end\""), std::string::npos) << l[2];
    EXPECT_EQ(l[3], "{\"type\":\"end\",\"t\":1.5,\"format\":2,\"status\":4}");
}

TEST(Transcript, FramesAreIndexedPicturesInTheColoursShown) {
    // The process number in the name keeps test runs at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("kelvano-frames-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Machine pc;
    StringSink out;
    Transcript t(out, numberedFrames([&](const std::string& name, const std::vector<uint8_t>& png) {
        const std::string path = (folder / name).string();
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path goes back to the transcript.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()),
                                                    static_cast<std::streamsize>(png.size()));
        return path;
    }));
    pc.selectGraphics();
    pc.graphics.line(0, 0, 319, 0, 3);
    pc.graphics.setPixel(5, 100, 2);
    t.graphicsScreen(pc.clock.now(), Wait::key, pc.graphics, pc.shownGraphics());
    const std::string path = (folder / "000001.png").string();
    EXPECT_NE(out.text().find("\"png\":\"" + path + "\""), std::string::npos) << out.text();

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    // This must be asked before the next line overwrites the format: up to there it describes the
    // file, afterwards what libpng is to deliver.
    EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
    image.format = PNG_FORMAT_RGB_COLORMAP;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image)), colours(PNG_IMAGE_COLORMAP_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, colours.data())) << image.message;
    // Each pixel is an index into the colour table, three bytes an entry. The result is packed as
    // 0xRRGGBB.
    const auto rgb = [&](int x, int y) {
        const size_t k = pixels[static_cast<size_t>(y * 320 + x)] * 3u;
        return (uint32_t{colours[k]} << 16) | (uint32_t{colours[k + 1]} << 8) | colours[k + 2];
    };
    EXPECT_EQ(rgb(10, 0), 0xFFFFFFu);
    EXPECT_EQ(rgb(5, 100), 0xFF55FFu);
    // A pixel nothing was drawn on, so this is the background.
    EXPECT_EQ(rgb(10, 10), 0x0000AAu);
    std::filesystem::remove_all(folder);
}

}  // namespace
