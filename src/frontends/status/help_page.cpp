#include "frontends/status/help_page.h"

#include <algorithm>

namespace status {

namespace {

constexpr int HELP_BACKGROUND = 1, HELP_TEXT = 15, HELP_HEADING = 14;  // blue, bright white, yellow

constexpr std::string_view HOW_TO_PLAY[] = {
    "You skipper one yacht against five:",
    "round the windward mark, the wing mark,",
    "then finish at the middle of the line.",
    "Choose a difficulty, 1 easy to 10 hard.",
    "Read the forecast, the tide and the",
    "wind at the line. Then pick your end of",
    "the line, a pointing angle of 40 to 50",
    "degrees and a sail power from 1 to 7.",
    "The race sails itself: press a key and",
    "at your next turn the helm is yours.",
};

constexpr std::string_view THE_HELM[] = {
    "Beating: tack? Then a new pointing",
    "angle or sail power?",
    "Reaching: sail power or spinnaker, then",
    "head for the mark, or steer higher or",
    "lower by some degrees.",
    "Answer Y or N or a number, then Enter.",
};

constexpr HelpKey HELP_KEYS[] = {{"F1, Escape", "back to the game"}};

}  // namespace

std::vector<HelpLine> helpPage(std::span<const HelpKey> frontendKeys) {
    std::vector<HelpKey> keys(std::begin(HELP_KEYS), std::end(HELP_KEYS));
    keys.insert(keys.end(), frontendKeys.begin(), frontendKeys.end());
    size_t keyWidth = 0;
    for (const HelpKey& k : keys) keyWidth = std::max(keyWidth, k.keys.size());

    std::vector<std::vector<HelpLine>> sections(3);
    sections[0].push_back({"HOW TO PLAY", true});
    for (const auto line : HOW_TO_PLAY) sections[0].push_back({std::string(line)});
    sections[1].push_back({"THE HELM", true});
    for (const auto line : THE_HELM) sections[1].push_back({std::string(line)});
    sections[2].push_back({"KEYS", true});
    for (const HelpKey& k : keys) {
        std::string line(k.keys);
        line.resize(keyWidth + 2, ' ');
        line += k.does;
        sections[2].push_back({line.substr(0, TextScreen::COLUMNS)});
    }

    // The sections apart by an empty line where the rows allow it.
    size_t rows = 0;
    for (const auto& s : sections) rows += s.size();
    const bool spaced = rows + sections.size() - 1 <= TextScreen::ROWS;
    std::vector<HelpLine> page;
    for (const auto& s : sections) {
        if (spaced && !page.empty()) page.push_back({});
        page.insert(page.end(), s.begin(), s.end());
    }
    if (page.size() > TextScreen::ROWS) page.resize(TextScreen::ROWS);
    return page;
}

TextScreen helpScreen(std::span<const HelpKey> frontendKeys) {
    TextScreen screen;
    screen.setColours(HELP_TEXT, HELP_BACKGROUND, HELP_BACKGROUND);
    screen.clear();
    int row = 1;
    for (const HelpLine& line : helpPage(frontendKeys)) {
        screen.setColours(line.heading ? HELP_HEADING : HELP_TEXT, HELP_BACKGROUND, HELP_BACKGROUND);
        // Each line on its own row: a full row must not wrap onto the next.
        screen.locate(row++, 1);
        screen.print(line.text);
    }
    screen.showCursor(false);
    return screen;
}

}  // namespace status
