// The entries of the game as the player types them: the degree of difficulty,
// the start end, the pointing angle and sail power, the tack and reaching
// dialogs, and a bare line entry. The first byte chooses the entry, every
// further byte is a key. Whatever is typed, an entry that ends is one its
// question accepts: the tack dialog tacks on the first Y, never on anything
// else, and the reaching dialog's Y heads for the mark with no offset.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <string>
#include <vector>

#include "course/course.h"
#include "flow/title.h"
#include "sailing/helm_dialogs.h"
#include "sailing/start_dialogs.h"
#include "state/game.h"

namespace {

enum class Entry { difficulty, startEnd, pointingAngle, tackDialog, reachingDialog, line, count };

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}

void expect(bool held, const char* rule) {
    if (!held) broken(rule);
}

// A byte as a key: newline is Enter and DEL is Backspace, so that corpus files
// read as typed lines; the top bytes are the keys without a character.
KeyCode keyOf(uint8_t byte) {
    if (byte == '\n') return keys::Enter;
    if (byte == 0x7f) return keys::Backspace;
    if (byte >= 0xf0 && byte < 0xfc) return keys::F1 + (byte - 0xf0);
    if (byte >= 0xfc) return keys::Up + (byte - 0xfc);
    return byte;
}

// The answer an entry took: the line above the cursor, after its prompt.
std::string takenAnswer(const Game& g, const std::string& prompt) {
    const std::string row = g.pc.text.rowText(g.pc.text.row() - 1);
    if (row.compare(0, prompt.size(), prompt) != 0) return {};
    const std::string answer = row.substr(prompt.size());
    return answer.substr(0, answer.find_last_not_of(' ') + 1);
}

// The lines the keys type, as a line entry takes them: a printable key adds
// its character (up to 255), Backspace takes the last one back, Enter ends the
// line, any other key types nothing. A last line without Enter is not one.
std::vector<std::string> typedLines(const std::vector<KeyCode>& keys) {
    std::vector<std::string> lines;
    std::string line;
    for (const KeyCode k : keys) {
        if (k == keys::Enter) {
            lines.push_back(line);
            line.clear();
        } else if (k == keys::Backspace) {
            if (!line.empty()) line.pop_back();
        } else if (keys::isPrintable(k) && line.size() < 255) {
            line.push_back(static_cast<char>(k));
        }
    }
    return lines;
}

bool oneOf(const std::string& s, const char* letters) {
    return s.size() == 1 && s[0] != '\0' && std::string(letters).find(s[0]) != std::string::npos;
}

constexpr float LOWEST_POINTING = 40.0f / DEG_PER_RAD;
constexpr float HIGHEST_POINTING = 50.0f / DEG_PER_RAD;

void checkPointingAndPower(const Boat& player, bool spinnakerAllowed) {
    expect(player.pointingAngle >= LOWEST_POINTING && player.pointingAngle <= HIGHEST_POINTING,
           "a pointing angle outside 40 to 50 degrees was taken");
    expect(player.sailPower >= (spinnakerAllowed ? 0 : 1) && player.sailPower <= 7,
           "a sail power outside 1 to 7 was taken");
}

void enter(Game& g, Entry entry, uint8_t setting, const std::vector<KeyCode>& keys) {
    Boat& player = g.yacht(1);
    switch (entry) {
    case Entry::difficulty:
        askDifficulty(g);
        expect(player.difficulty >= 1 && player.difficulty <= 10, "a difficulty outside 1 to 10 was taken");
        break;
    case Entry::startEnd:
    {
        chooseStartEnd(g);
        const std::string answer = takenAnswer(g, "ENTER C OR B: ");
        expect(oneOf(answer, "CcBb"), "a start end other than C or B was taken");
        if (oneOf(answer, "Cc"))
            expect(player.x == g.course.committeeBoatX && player.y == g.course.committeeBoatY,
                   "the committee boat end was chosen but the yacht is not there");
        else
            expect(player.x == g.course.startBuoyX && player.y == g.course.startBuoyY,
                   "the buoy end was chosen but the yacht is not there");
        break;
    }
    case Entry::pointingAngle:
        selectPointingAngle(g);
        checkPointingAndPower(player, false);
        break;
    case Entry::tackDialog: {
        const int16_t tack = player.tack;
        // After the key that opens the dialog, the first line that is a Y or
        // an N, in either case, answers whether to tack; every other is asked again.
        const std::vector<std::string> lines = typedLines(std::vector<KeyCode>(keys.begin() + std::min<size_t>(1, keys.size()), keys.end()));
        std::string answer;
        for (const std::string& line : lines)
            if (oneOf(line, "YyNn")) {
                answer = line;
                break;
            }
        const bool tacked = [&] {
            try {
                offerTackDialog(g);
            } catch (const RunEnded&) {
                // The keys ran out after the answer, or before it.
            }
            return player.tack == -tack;
        }();
        expect(player.tack == tack || player.tack == -tack, "a tack changed the tack to something else");
        expect(tacked == oneOf(answer, "Yy"), "the tack dialog took an answer other than Y or N, or not the first one");
        checkPointingAndPower(player, false);
        break;
    }
    case Entry::reachingDialog: {
        // The spinnaker is offered only with the true wind from 80 degrees aft or more.
        g.work.playerTrueWindAngle = static_cast<int16_t>(setting);
        const bool spinnakerOffered = setting >= 80;
        player.headingOffset = 0.5f;
        offerReachingDialog(g);
        if (g.work.dialog != HelmDialog::reaching) break;
        checkPointingAndPower(player, spinnakerOffered);
        // The screen it ended on: the angle of a high or low course, or else
        // (the angle's screen never shown) the mark, headed for after a Y.
        bool angleAsked = false;
        for (int row = 1; row <= TextScreen::ROWS; ++row) angleAsked = angleAsked || g.pc.text.rowText(row).starts_with("ENTER ANGLE");
        if (!angleAsked) {
            expect(oneOf(takenAnswer(g, "ENTER Y OR N "), "Yy"), "heading directly for the mark was taken on an answer other than Y");
            expect(player.headingOffset == 0, "heading directly for the mark left an offset");
        }
        const float offset = player.headingOffset * DEG_PER_RAD;
        expect(std::isfinite(offset) && offset >= -32768.5f && offset <= 32768.5f,
               "a heading offset beyond the whole numbers was taken");
        break;
    }
    case Entry::line: {
        const std::string line = g.pc.readLine("?");
        expect(line.size() <= 255, "an entry longer than 255 characters was taken");
        for (const char c : line) expect(keys::isPrintable(static_cast<unsigned char>(c)), "an entry holds a key that types nothing");
        break;
    }
    case Entry::count:
        break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const auto entry = static_cast<Entry>(data[0] % static_cast<uint8_t>(Entry::count));
    const uint8_t setting = data[1];

    static Game fresh = [] {
        Game g;
        g.course.committeeBoatX = 150;
        g.course.committeeBoatY = 120;
        g.course.startBuoyX = 170;
        g.course.startBuoyY = 125;
        Boat& player = g.yacht(1);
        player.tack = 1;
        player.sailPower = 1;
        player.pointingAngle = 45.0f / DEG_PER_RAD;
        return g;
    }();
    Game g = fresh;
    std::vector<KeyCode> keys;
    for (size_t k = 2; k < size; ++k) keys.push_back(keyOf(data[k]));
    for (const KeyCode k : keys) g.pc.keyboard.press(k, 0);
    try {
        enter(g, entry, setting, keys);
    } catch (const RunEnded& e) {
        // The keys ran out before the entry was accepted: nothing was taken.
        expect(e.status == 3, "an entry ended the run other than by running out of keys");
    }
    return 0;
}
