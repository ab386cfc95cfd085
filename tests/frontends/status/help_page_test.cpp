#include "frontends/status/help_page.h"

#include <gtest/gtest.h>

namespace {

using namespace status;

std::vector<std::string> texts(const std::vector<HelpLine>& page) {
    std::vector<std::string> out;
    for (const HelpLine& l : page) out.push_back(l.text);
    return out;
}

TEST(HelpPage, FitsTheScreenWithUpToFiveKeysOfAFrontend) {
    const HelpKey keys[] = {{"F11, Alt+Enter", "fullscreen"}, {"Ctrl+M", "sound on or off"}, {"Ctrl+C", "end the game"},
                            {"Ctrl+L", "draw the screen again"}, {"Ctrl+Z", "stop for a while"}};
    for (size_t n = 0; n <= std::size(keys); ++n) {
        const auto page = helpPage(std::span(keys, n));
        EXPECT_LE(page.size(), static_cast<size_t>(TextScreen::ROWS)) << n;
        for (const HelpLine& l : page) EXPECT_LE(l.text.size(), static_cast<size_t>(TextScreen::COLUMNS)) << l.text;
        EXPECT_TRUE(texts(page)[page.size() - n - 1].ends_with("  back to the game"));  // whole, not cut at the edge
        // Every key is on the page, the frontend's after F1 and Escape.
        const auto lines = texts(page);
        EXPECT_EQ(lines[page.size() - n - 1].substr(0, 10), "F1, Escape");
        EXPECT_NE(lines[page.size() - n - 1].find("back to the game"), std::string::npos) << "the line whole";
        for (size_t k = 0; k < n; ++k) {
            const std::string& line = lines[page.size() - n + k];
            EXPECT_EQ(line.substr(0, keys[k].keys.size()), keys[k].keys);
            EXPECT_NE(line.find(keys[k].does), std::string::npos) << line;
        }
    }
}

TEST(HelpPage, TellsHowToPlayInTenLinesThenTheHelmThenTheKeys) {
    const HelpKey keys[] = {{"F11, Alt+Enter", "fullscreen"}};
    const auto page = helpPage(keys);
    std::vector<std::string> headings;
    std::vector<size_t> at;
    for (size_t i = 0; i < page.size(); ++i)
        if (page[i].heading) {
            headings.push_back(page[i].text);
            at.push_back(i);
        }
    EXPECT_EQ(headings, (std::vector<std::string>{"HOW TO PLAY", "THE HELM", "KEYS"}));
    EXPECT_EQ(at[1] - at[0], 12u);  // ten lines and an empty one
    // The keys' descriptions start in one column.
    const auto lines = texts(page);
    const std::string& last = lines.back();
    EXPECT_EQ(last.find("fullscreen"), lines[lines.size() - 2].find("back to the game"));
}

TEST(HelpPage, IsAScreenOfItsOwnInOtherColoursThanTheGames) {
    const HelpKey keys[] = {{"Ctrl+M", "sound on or off"}};
    const TextScreen screen = helpScreen(keys);
    const auto page = helpPage(keys);
    for (int row = 1; row <= TextScreen::ROWS; ++row) {
        std::string expected = row <= static_cast<int>(page.size()) ? page[static_cast<size_t>(row - 1)].text : "";
        expected.resize(TextScreen::COLUMNS, ' ');
        EXPECT_EQ(screen.rowText(row), expected) << row;
    }
    EXPECT_EQ(screen.cell(1, 1).fg, 14);  // the heading in yellow
    EXPECT_EQ(screen.cell(2, 1).fg, 15);
    EXPECT_EQ(screen.cell(25, 40).bg, 1);
    EXPECT_EQ(screen.border(), 1);
    EXPECT_FALSE(screen.cursorShown());
}

}  // namespace
