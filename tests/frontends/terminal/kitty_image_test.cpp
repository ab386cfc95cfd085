/*
 * Checks the bytes that put a picture on a kitty terminal, and the cells the picture is to take.
 * The PNG data goes through kittyPng, is read back as commands, joined, decoded from base64 and
 * compared with what went in, so the encoder is tested against an independent reader. The area
 * tests need no terminal: monitorArea works from the cell counts and cell size alone.
 */
#include "frontends/terminal/kitty_image.h"

#include <gtest/gtest.h>

#include <cmath>

#include "chart_pictures.h"
#include "kitty_commands.h"

namespace terminal {

namespace {

TEST(KittyImage, Base64IsTheStandardOne) {
    // One, two and three bytes give two, one and no padding characters. The last input has its
    // length given because a zero byte would otherwise end the string.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
        {"foo", "Zm9v"},  {"foobar", "Zm9vYmFy"}, {std::string("\xff\xfe\x00", 3), "//4A"},
    };
    for (const auto& [bytes, text] : cases) {
        const std::vector<uint8_t> b(bytes.begin(), bytes.end());
        EXPECT_EQ(base64(b), text) << bytes;
        EXPECT_EQ(fromBase64(text), b) << text;
    }
}

// The first chunk carries the keys, every chunk at most 4096 characters and
// q=2 so that the terminal answers nothing; all but the last say more follows.
TEST(KittyImage, APngGoesInChunksOfAtMost4096Characters) {
    struct Case {
        size_t bytes;
        int chunks;
    };
    // Three bytes become four characters, so 3072 bytes fill one chunk of 4096 exactly and 3073
    // need a second; 10000 bytes make 13336 characters, hence four chunks.
    for (const Case c : {Case{1, 1}, Case{3072, 1}, Case{3073, 2}, Case{6144, 2}, Case{10000, 4}}) {
        std::vector<uint8_t> data(c.bytes);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + 3);
        const std::string out = kittyPng("a=T,i=2,c=80,r=30", data);
        const auto commands = kittyCommands(out);
        // Stops here on a wrong count, since the checks below index the first and last command.
        ASSERT_EQ(static_cast<int>(commands.size()), c.chunks) << c.bytes;
        std::string joined;
        for (size_t k = 0; k < commands.size(); ++k) {
            const KittyCommand& command = commands[k];
            EXPECT_LE(command.payload.size(), 4096u);
            EXPECT_EQ(command.key("m"), k + 1 < commands.size() ? "1" : "0");
            EXPECT_EQ(command.key("q"), "2");
            // The caller's keys hold no f, so kittyPng adds it itself.
            EXPECT_EQ(command.keys.count("f"), k == 0 ? 1u : 0u) << "the keys go with the first chunk only";
            joined += command.payload;
        }
        EXPECT_EQ(commands[0].key("f"), "100") << "a PNG";
        EXPECT_EQ(commands[0].key("a"), "T");
        EXPECT_EQ(commands[0].key("c"), "80");
        EXPECT_EQ(fromBase64(joined), data) << c.bytes;
        for (size_t k = 0; k < commands.size(); ++k)
            EXPECT_EQ(commands[k].at, k == 0 ? 0 : commands[k - 1].end) << "nothing between the chunks";
        EXPECT_EQ(commands.back().end, out.size());
    }
}

TEST(KittyImage, TheChartsPngDecodesToItsPixelsInItsColours) {
    Graphics g = testChart();
    g.setPixel(2, 2, 1);
    const auto colours = g.shownColours();
    const std::string sent = kittyPng("a=T,i=2", chartPng(g.pixels(), colours));
    const auto transmissions = kittyTransmissions(kittyCommands(sent));
    ASSERT_EQ(transmissions.size(), 1u);
    EXPECT_GT(transmissions[0].chunks, 0);
    const DecodedPng png = decodePng(fromBase64(transmissions[0].data));
    ASSERT_EQ(png.width, Graphics::WIDTH);
    ASSERT_EQ(png.height, Graphics::HEIGHT);
    // The PNG holds RGB values while the chart holds colour numbers, so each number is looked up
    // in the colours first.
    for (int y = 0; y < Graphics::HEIGHT; ++y)
        for (int x = 0; x < Graphics::WIDTH; ++x)
            ASSERT_EQ(png.pixels[static_cast<size_t>(y * Graphics::WIDTH + x)], colours[g.pixel(x, y)])
                << x << "," << y;
}

TEST(KittyImage, OnePixelOfAColour) {
    const DecodedPng png = decodePng(colourPng(0x0000AA));
    ASSERT_EQ(png.width, 1);
    ASSERT_EQ(png.height, 1);
    EXPECT_EQ(png.pixels[0], 0x0000AAu);
}

// The largest 4:3 picture in whole cells, centred: within half a cell of
// the proportions each way, and as wide or as high as the cells allow.
TEST(KittyImage, TheMonitorsAreaIsFourByThreeAndCentred) {
    struct Case {
        int columns, rows, cellWidth, cellHeight;
        CellArea want;
    };
    // For 80 x 23 cells of 9 x 18 the height is 414 pixels, 4:3 of it 552 wide, or 61.3 columns,
    // rounded to 61; the 19 spare columns leave 9 on the left.
    const Case cases[] = {
        {100, 39, 10, 20, {0, 0, 100, 38}},   // 1000 x 780 pixels: as wide as the cells
        {200, 39, 10, 20, {48, 0, 104, 39}},  // 2000 x 780: as high
        {80, 23, 9, 18, {9, 0, 61, 23}},
        {40, 23, 1, 2, {0, 4, 40, 15}},  // cells of no known size, taken as 1 x 2
        {40, 19, 9, 18, {0, 2, 40, 15}},  // 40 x 20 above the status line
        {40, 19, 1, 2, {0, 2, 40, 15}},
        {80, 19, 9, 18, {14, 0, 51, 19}},
    };
    for (const Case& c : cases) {
        const CellArea a = monitorArea(c.columns, c.rows, c.cellWidth, c.cellHeight);
        EXPECT_EQ(a, c.want) << c.columns << " x " << c.rows;
        EXPECT_EQ(a.column, (c.columns - a.columns) / 2);
        EXPECT_EQ(a.row, (c.rows - a.rows) / 2);
        const double width = a.columns * c.cellWidth, height = a.rows * c.cellHeight;
        // Rounding to whole columns errs by up to half a cell's width, and rounding to whole rows
        // by up to half its height, which counts 4/3 as much in width.
        EXPECT_LE(std::abs(width - height * 4 / 3), c.cellWidth / 2.0 + c.cellHeight * 4 / 6.0) << c.columns;
        EXPECT_TRUE(a.columns == c.columns || a.rows == c.rows);
    }
}

}  // namespace

}  // namespace terminal
