// The 40 x 25 text screens in terminals of fewer rows, on a pseudo-terminal:
// every row with text of the headless transcripts of fifty days, their helm
// dialogs among them, and the cursor, are on the terminal wherever they fit;
// where they do not, what is typed still is.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "pty_game.h"
#include "screen_reader.h"
#include "support/run.h"
#include "support/set_up.h"
#include "rows_to_see.h"
#include "tmux_pane.h"

namespace terminal {

namespace {

using namespace std::chrono_literals;

constexpr unsigned DAYS = 50;

// The set-up, then ten times a key in the race and answers for whichever
// dialog it opens: taken, refused (each refusal a row more on the screen, up
// to a screen full) and "no" to the rest.
std::string helmKeys() {
    std::string s = setUpScript(4);
    const std::string refusals = [] {
        std::string r;
        for (int k = 0; k < 14; ++k) r += "line 99\n";
        return r;
    }();
    const std::string answers[] = {
        "line Y\nline 41\nline 2\nline y\nline L\nline 7\n",
        refusals + "line n\nline n\nline 3\nline y\n",
        "line n\nline Y\nline 49\nline 4\nline n\nline 6\nline n\n",
        "line Q\nline y\nline 44\nline 9\nline 1\nline H\nline 12\n",
        refusals + "line y\nline 45\nline 99\nline 99\nline 2\nline n\nline L\nline 3\n",
    };
    int wait = 15;
    for (int k = 0; k < 10; ++k, wait += 23) s += "wait " + std::to_string(wait) + "\nkey x\n" + answers[k % 5];
    for (int k = 0; k < 12; ++k) s += "line N\n";
    return s;
}

// The text screens of the fifty days, each once.
const std::vector<TranscriptScreen>& textScreens() {
    static const std::vector<TranscriptScreen> screens = [] {
        std::vector<TranscriptScreen> all;
        std::set<std::pair<std::vector<std::string>, std::pair<int, int>>> seen;
        const std::string keys = helmKeys();
        for (unsigned day = 1; day <= DAYS; ++day) {
            const ProgramRun run = runHeadless(keys, {"--seed", std::to_string(day)});
            for (TranscriptScreen& s : readTranscript((run.folder / "t.jsonl").string()))
                if (s.mode == "text" && seen.insert({s.rows, {s.cursorRow, s.cursorColumn}}).second)
                    all.push_back(std::move(s));
        }
        return all;
    }();
    return screens;
}

TextScreen screenOf(const TranscriptScreen& s) {
    TextScreen t;
    t.clear();
    for (int r = 1; r <= TextScreen::ROWS; ++r) {
        t.locate(r, 1);
        t.print(s.rows[static_cast<size_t>(r - 1)]);
    }
    if (s.cursorRow > 0)
        t.locate(s.cursorRow, s.cursorColumn);
    else
        t.showCursor(false);
    return t;
}

Wait waitOf(const std::string& name) {
    static const std::map<std::string, Wait> waits = {
        {"pause", Wait::pause}, {"key", Wait::key}, {"line", Wait::line}, {"end", Wait::end}};
    return waits.at(name);
}

class ShortTerminal : public testing::TestWithParam<PtySize> {};

TEST_P(ShortTerminal, EveryRowWithTextAndTheCursorAreOnTheTerminalWhereTheyFit) {
    const PtySize size = GetParam();
    const auto& screens = textScreens();
    ASSERT_GT(screens.size(), 1000u);
    PtyGame g(ColourMode::sixteen, ImageProtocol::none, 1.0, size);
    ASSERT_TRUE(g.pty.open());
    ScreenReader terminal(size.columns, size.rows);
    size_t read = 0;
    int tooTall = 0, waiting = 0, withStatus = 0;
    for (size_t k = 0; k < screens.size(); ++k) {
        const TranscriptScreen& s = screens[k];
        g.pc.text = screenOf(s);
        g.frontend.show(g.pc, waitOf(s.wait));
        // A report of the terminal's state, which it is not asked for, marks
        // the end of what the screen wrote.
        const std::string mark = "\x1b[" + std::to_string(k) + "n";
        g.session.write(mark);
        const std::string out =
            g.pty.outputWhen([&](const std::string& o) { return o.find(mark, read) != std::string::npos; }, 30s);
        const size_t end = out.find(mark, read);
        ASSERT_NE(end, std::string::npos) << "screen " << k << " was not written";
        terminal.write(std::string_view(out).substr(read, end + mark.size() - read));
        read = end + mark.size();

        const std::vector<int> toSee = rowsToSeeOf(s);
        const auto rows = static_cast<size_t>(size.rows);
        tooTall += toSee.size() > rows;
        const auto cursor = terminal.cursorShown()
                                ? std::optional(CellPosition{terminal.cursorColumn(), terminal.cursorRow()})
                                : std::nullopt;
        const std::string wrong = misplaced(terminal, cursor, size.columns, size.rows, s);
        std::string shown;
        for (int r = 0; r < size.rows; ++r) shown += terminal.text(r, 0, size.columns) + "\n";
        ASSERT_EQ(wrong, "") << "screen " << k << " of " << toSee.size() << " rows to see\n" << shown;
        // Below the rows to see, where one can give way, the status line.
        const std::string last = terminal.text(size.rows - 1, 0, size.columns);
        if (s.wait != "key" && s.wait != "line") continue;
        ++waiting;
        if (toSee.size() < rows) {
            ++withStatus;
            EXPECT_NE(last.find(s.wait == "line" ? "type your answer, then Enter" : "any key goes on"),
                      std::string::npos)
                << "screen " << k << "\n"
                << shown;
        }
    }
    // The days hold screens taller than 20 rows, and most screens that wait
    // for the player leave room for the status line.
    if (size.rows <= 20) {
        EXPECT_GT(tooTall, 0);
    }
    EXPECT_GT(withStatus, waiting / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ShortTerminal,
                         testing::Values(PtySize{80, 23}, PtySize{80, 20}, PtySize{40, 20}, PtySize{80, 24},
                                         PtySize{40, 25}),
                         [](const auto& info) {
                             return std::to_string(info.param.columns) + "x" + std::to_string(info.param.rows);
                         });

}  // namespace

}  // namespace terminal
