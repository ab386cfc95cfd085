// The terminal frontend on a pseudo-terminal: the test types on the other side.

#include "frontends/terminal/terminal_frontend.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "frontends/status/help_page.h"
#include "kitty_commands.h"
#include "pc/machine.h"
#include "pty_game.h"
#include "screen_reader.h"

namespace terminal {

namespace {

using namespace std::chrono_literals;

struct Stamped {
    KeyCode key;
    Micros stamp;
};

std::vector<Stamped> drain(Keyboard& k) {
    std::vector<Stamped> keys;
    while (const auto stamp = k.nextStamp()) keys.push_back({*k.take(*stamp), *stamp});
    return keys;
}

// A key typed just as a pause begins is stamped after the pause's first
// microsecond: a look at the keyboard made at that microsecond, before the
// pause, must not find it in a replay.
TEST(TerminalFrontend, AKeyWaitingAsAPauseBeginsIsStampedJustAfterItsStart) {
    // Slowed a thousandfold: the time the key takes to be read is far below
    // a microsecond of the game's.
    PtyGame g(ColourMode::none, ImageProtocol::none, 1000.0);
    ASSERT_TRUE(g.pty.open());
    g.pc.clock.advanceTo(5'000'000);
    g.pty.typeLater("a", 0ms);
    g.pty.finishTyping();
    std::this_thread::sleep_for(50ms);
    g.pc.pause(1);
    EXPECT_EQ(g.pc.clock.now(), 5'001'000);
    EXPECT_EQ(g.pc.keyboard.nextStamp(), 5'000'001);
    EXPECT_EQ(g.pc.keyboard.take(g.pc.clock.now()), 'a');
}

TEST(TerminalFrontend, KeysTypedInAPauseAreStampedInsideIt) {
    // Ten times faster than real time: 50 ms typed in are half a virtual second.
    PtyGame g(ColourMode::trueColour, ImageProtocol::none, 0.1);
    ASSERT_TRUE(g.pty.open());
    g.pty.typeLater("a\x1b[A", 50ms);
    const auto started = std::chrono::steady_clock::now();
    g.pc.pause(2000);
    const auto took = std::chrono::steady_clock::now() - started;
    g.pty.finishTyping();
    EXPECT_EQ(g.pc.clock.now(), 2'000'000);
    EXPECT_GE(took, 200ms) << "the pause is slept through";
    const auto keys = drain(g.pc.keyboard);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].key, 'a');
    EXPECT_EQ(keys[1].key, keys::Up);
    for (const Stamped& k : keys) {
        EXPECT_GE(k.stamp, 400'000);
        EXPECT_LT(k.stamp, 2'000'000);
    }
}

// F1 shows the help over the game and F1 or Escape closes it; meanwhile the
// game's time stands still and no key reaches it.
TEST(TerminalFrontend, WhileTheHelpShowsThePauseStandsStill) {
    PtyGame g(ColourMode::trueColour, ImageProtocol::none);
    ASSERT_TRUE(g.pty.open());
    g.pty.typeLater("\x1bOP", 100ms);   // F1: 100 ms into the pause of 1000
    g.pty.typeLater("q", 600ms);         // for the help, not the game
    g.pty.typeLater("\x1bOP", 1600ms);  // closed 1500 ms later
    g.pty.typeLater("a", 1900ms);
    const auto started = std::chrono::steady_clock::now();
    g.pc.pause(1000);
    const auto took = std::chrono::steady_clock::now() - started;
    g.pty.finishTyping();
    EXPECT_GE(took, 2400ms);
    EXPECT_NE(g.pty.outputWith("HOW TO PLAY").find("HOW TO PLAY"), std::string::npos);
    const auto keys = drain(g.pc.keyboard);
    ASSERT_EQ(keys.size(), 1u) << "F1 and what was typed for the help are not the game's";
    EXPECT_EQ(keys[0].key, 'a');
    // 1900 ms after the start, 1500 of them under the help.
    EXPECT_GE(keys[0].stamp, 250'000);
    EXPECT_LT(keys[0].stamp, 1'000'000);
}

TEST(TerminalFrontend, AtAKeyWaitTheTimeOfTheHelpIsNotThePlayers) {
    PtyGame g(ColourMode::sixteen, ImageProtocol::none);
    ASSERT_TRUE(g.pty.open());
    // Each key once the terminal shows what the one before did, however
    // busy the machine: 1500 ms under the help, about 400 of the player's.
    std::jthread player([&] {
        std::this_thread::sleep_for(20ms);
        g.pty.type("\x1bOP");
        const std::string help = g.pty.outputWhen(
            [](const std::string& out) { return out.find(status::HELP_SHOWN) != std::string::npos; }, 120s);
        std::this_thread::sleep_for(1500ms);
        g.pty.type("\x1b");  // Escape closes it too
        g.pty.outputWhen(
            [&](const std::string& out) { return out.find("any key goes on", help.size()) != std::string::npos; }, 120s);
        std::this_thread::sleep_for(380ms);
        g.pty.type("z");
    });
    const KeyCode key = g.pc.waitKey();
    player.join();
    EXPECT_EQ(key, 'z');
    EXPECT_GE(g.pc.clock.now(), 250'000);
    EXPECT_LT(g.pc.clock.now(), 1'000'000) << "about 1900 ms less the 1500 of the help";
    EXPECT_TRUE(g.pc.keyboard.empty());
}

TEST(TerminalFrontend, AKeyWaitTakesOneKeyForASequenceAndForALoneEscape) {
    PtyGame g(ColourMode::sixteen, ImageProtocol::none);
    ASSERT_TRUE(g.pty.open());
    g.pty.typeLater("\x1b[15~", 20ms);
    EXPECT_EQ(g.pc.waitKey(), keys::F1 + 4);
    g.pty.typeLater("\x1b", 20ms);
    EXPECT_EQ(g.pc.waitKey(), keys::Escape);
    g.pty.finishTyping();
    EXPECT_TRUE(g.pc.keyboard.empty());
}

TEST(TerminalFrontend, AnEntryIsEchoedAndEdited) {
    PtyGame g(ColourMode::trueColour, ImageProtocol::none);
    ASSERT_TRUE(g.pty.open());
    g.pc.text.clear();
    g.pty.typeLater(
        "4X\x7f"
        "5\r",
        20ms);
    EXPECT_EQ(g.pc.readLine("ENTER A NUMBER FROM 40 TO 50:"), "45");
    g.pty.finishTyping();
    // Once the reader has it, however busy the machine.
    EXPECT_NE(g.pty.outputWith("ENTER A NUMBER FROM 40 TO 50:").find("ENTER A NUMBER FROM 40 TO 50:"), std::string::npos);
}

TEST(TerminalFrontend, TheLastScreenIsKeptForTheNormalScreen) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    TerminalSession session(pty.slave(), pty.slave());
    for (const ColourMode mode : {ColourMode::trueColour, ColourMode::none}) {
        TerminalFrontend frontend(session, nullptr, mode, ImageProtocol::none);
        Machine pc;
        pc.frontend = &frontend;
        EXPECT_EQ(frontend.finalScreen(), "");
        pc.text.clear();
        pc.text.locate(3, 5);
        pc.text.printLine("YOU WON");
        pc.finish(0);
        const std::string shown = frontend.finalScreen();
        const std::string row3 =
            mode == ColourMode::none ? "    YOU WON\n" : "    YOU WON                             \x1b[0m\n";
        EXPECT_NE(shown.find(row3), std::string::npos);
        EXPECT_EQ(shown.find("\x1b[") == std::string::npos, mode == ColourMode::none);
        EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 3) << "up to the last row with text";
    }
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Waits until the terminal has been sent `count` sixel images.
std::string outputWithImages(Pty& pty, size_t count) {
    return pty.outputWhen([&](const std::string& out) { return occurrences(out, "\x1b\\") >= count; });
}

TEST(TerminalFrontend, TheChartAsASixelImageIsSentWhenItChanges) {
    // 800 x 500 pixels: the chart at twice its size.
    PtyGame g(ColourMode::trueColour, ImageProtocol::sixels, 1.0, {80, 25, 10, 20});
    ASSERT_TRUE(g.pty.open());
    g.pc.selectGraphics();
    g.pc.graphics.line(0, 0, 319, 199, 3);
    g.pc.pause(10);
    g.pc.pause(10);
    g.pc.graphics.setPixel(5, 100, 3);
    g.pc.pause(10);
    const std::string out = outputWithImages(g.pty, 2);
    EXPECT_EQ(occurrences(out, "\x1bP"), 2u) << "once, and again after a pixel changed";
    // One image over every row but the last, the margin in it.
    EXPECT_EQ(occurrences(out, "\x1b[1;1H\x1bP"), 2u);

    g.pc.selectText();
    g.pc.text.clear();
    g.pc.text.print("INSTRUMENTS");
    g.pc.pause(10);
    const std::string text = g.pty.outputWith("INSTRUMENTS").substr(out.size());
    ASSERT_NE(text.find("INSTRUMENTS"), std::string::npos);
    EXPECT_LT(text.find("\x1b[2J"), text.find("INSTRUMENTS")) << "the image is erased before the text is written";
}

TEST(TerminalFrontend, ALargePictureGoesInPartsAndOnlyThoseThatChangeAreSentAgain) {
    // 1280 x 768 pixels above the last row: two parts side by side.
    PtyGame g(ColourMode::sixteen, ImageProtocol::sixels, 1.0, {80, 25, 16, 32});
    ASSERT_TRUE(g.pty.open());
    g.pc.selectGraphics();
    g.pc.graphics.line(0, 0, 319, 199, 3);
    g.pc.pause(10);
    const std::string first = outputWithImages(g.pty, 2);
    EXPECT_EQ(occurrences(first, "\x1bP"), 2u);
    EXPECT_EQ(occurrences(first, "\x1b[1;1H\x1bP"), 1u);
    EXPECT_EQ(occurrences(first, "\x1b[1;63H\x1bP"), 1u) << "62 cells of 16 pixels are the most below 1000";
    g.pc.graphics.setPixel(5, 100, 3);  // on the left part
    g.pc.pause(10);
    const std::string then = outputWithImages(g.pty, 3).substr(first.size());
    EXPECT_EQ(occurrences(then, "\x1bP"), 1u);
    EXPECT_EQ(occurrences(then, "\x1b[1;1H\x1bP"), 1u);
}

// Waits until the terminal has been sent `count` of kitty's commands.
std::string outputWithKittyCommands(Pty& pty, size_t count) {
    return pty.outputWhen([&](const std::string& out) { return kittyCommands(out).size() >= count; });
}

TEST(TerminalFrontend, TheChartAsKittysImageIsSentWhenItChangesAndDeletedWhenItGoes) {
    // 800 x 480 pixels above the last row.
    PtyGame g(ColourMode::sixteen, ImageProtocol::kitty, 1.0, {80, 25, 10, 20});
    ASSERT_TRUE(g.pty.open());
    g.pc.selectGraphics();
    g.pc.graphics.line(0, 0, 319, 199, 3);
    g.pc.pause(10);
    g.pc.pause(10);
    const std::string first = outputWithKittyCommands(g.pty, 2);
    auto sent = kittyTransmissions(kittyCommands(first));
    ASSERT_EQ(sent.size(), 2u) << "the water and the chart, once";
    // The water over every cell but the last row's, in the chart's own blue.
    EXPECT_EQ(sent[0].first.key("i"), "1");
    EXPECT_EQ(sent[0].first.key("c"), "80");
    EXPECT_EQ(sent[0].first.key("r"), "24");
    const DecodedPng water = decodePng(fromBase64(sent[0].data));
    ASSERT_EQ(water.pixels.size(), 1u);
    EXPECT_EQ(water.pixels[0], g.pc.graphics.shownColours()[0]);
    // The chart over it: 64 x 24 cells of 10 x 20 are 640 x 480 pixels, 4:3, from the ninth column.
    const KittyCommand& chart = sent[1].first;
    EXPECT_EQ(chart.key("i"), "2");
    EXPECT_EQ(chart.key("c"), "64");
    EXPECT_EQ(chart.key("r"), "24");
    EXPECT_EQ(chart.key("C"), "1") << "the cursor stays";
    EXPECT_EQ(first.rfind("\x1b[", chart.at), first.rfind("\x1b[1;9H", chart.at)) << "placed at its top left";
    const DecodedPng shown = decodePng(fromBase64(sent[1].data));
    ASSERT_EQ(shown.width, Graphics::WIDTH);
    ASSERT_EQ(shown.height, Graphics::HEIGHT);
    EXPECT_EQ(shown.pixels[0], g.pc.graphics.shownColours()[3]);
    EXPECT_EQ(shown.pixels[1], g.pc.graphics.shownColours()[0]);

    g.pc.graphics.setPixel(5, 100, 3);
    g.pc.pause(10);
    const std::string then = outputWithKittyCommands(g.pty, kittyCommands(first).size() + 1).substr(first.size());
    sent = kittyTransmissions(kittyCommands(then));
    ASSERT_EQ(sent.size(), 1u) << "the chart alone, again";
    EXPECT_EQ(sent[0].first.key("i"), "2") << "under its id, in the place of the one before";
    EXPECT_EQ(decodePng(fromBase64(sent[0].data)).pixels[100 * Graphics::WIDTH + 5], g.pc.graphics.shownColours()[3]);

    g.pc.selectText();
    g.pc.text.clear();
    g.pc.text.print("INSTRUMENTS");
    g.pc.pause(10);
    const std::string text = g.pty.outputWith("INSTRUMENTS").substr(first.size());
    const size_t deleted = text.find("\x1b_Ga=d,d=A,q=2\x1b\\");
    ASSERT_NE(deleted, std::string::npos) << "the images are deleted";
    EXPECT_LT(deleted, text.find("INSTRUMENTS"));
    EXPECT_GT(deleted, kittyCommands(text)[0].at);
}

// In the smallest terminal, 40 x 20, the chart goes over every row but the
// status line's: as sixels where cells of 8 x 16 pixels hold it whole, in
// braille where the cells are too small for that, as kitty's image in the
// cells of 4:3.
TEST(TerminalFrontend, TheChartFitsTheSmallestTerminalAsAnImageOrInCells) {
    struct Case {
        const char* name;
        ImageProtocol images;
        unsigned short cellWidth, cellHeight;
    };
    const Case cases[] = {
        {"sixels", ImageProtocol::sixels, 8, 16},
        {"sixels in cells too small", ImageProtocol::sixels, 6, 12},
        {"kitty", ImageProtocol::kitty, 8, 16},
    };
    for (const Case& c : cases) {
        PtyGame g(ColourMode::trueColour, c.images, 1.0, {40, 20, c.cellWidth, c.cellHeight});
        ASSERT_TRUE(g.pty.open());
        g.pc.selectGraphics();
        g.pc.graphics.line(0, 0, 319, 199, 3);
        g.pc.pause(10);
        g.session.write("\x1b[0n");
        const std::string out = g.pty.outputWith("\x1b[0n");
        ScreenReader terminal(40, 20);
        terminal.write(out);
        if (c.images == ImageProtocol::kitty) {
            const auto sent = kittyTransmissions(kittyCommands(out));
            ASSERT_EQ(sent.size(), 2u) << c.name;
            EXPECT_EQ(sent[0].first.key("c") + "x" + sent[0].first.key("r"), "40x19") << c.name << ": the water";
            // 320 x 240 pixels of the 320 x 304 above the status line.
            EXPECT_EQ(sent[1].first.key("c") + "x" + sent[1].first.key("r"), "40x15") << c.name << ": the chart";
            EXPECT_EQ(out.rfind("\x1b[", sent[1].first.at), out.rfind("\x1b[3;1H", sent[1].first.at)) << c.name;
        } else if (c.cellWidth == 8) {
            EXPECT_EQ(occurrences(out, "\x1bP"), 1u) << c.name;
            EXPECT_NE(out.find("\x1b[1;1H\x1bP"), std::string::npos) << c.name;
            EXPECT_NE(out.find("\"1;1;320;304"), std::string::npos) << c.name << ": 40 x 19 cells of 8 x 16";
        } else {
            EXPECT_EQ(occurrences(out, "\x1bP"), 0u) << c.name;
            bool braille = false;
            for (int r = 0; r < 19; ++r)
                for (int col = 0; col < 40; ++col)
                    braille = braille || (terminal.at(col, r).glyph > U'\u2800' && terminal.at(col, r).glyph <= U'\u28FF');
            EXPECT_TRUE(braille) << c.name;
        }
        // The status line's ground on the last row, the chart's water above it.
        EXPECT_TRUE(terminal.written(0, 19) && terminal.at(0, 19).bg == STATUS_GROUND) << c.name;
        EXPECT_EQ(terminal.at(0, 18).bg, g.pc.graphics.shownColours()[0]) << c.name;
    }
}

TEST(TerminalSession, MessagesToStderrWaitUntilTheTerminalIsRestored) {
    Pty pty;
    ASSERT_TRUE(pty.open());
    const int stderrBefore = dup(STDERR_FILENO);
    dup2(pty.slave(), STDERR_FILENO);
    {
        TerminalSession session(pty.slave(), pty.slave());
        session.write("PICTURE");
        std::fputs("a message\n", stderr);
        session.restore();
    }
    dup2(stderrBefore, STDERR_FILENO);
    close(stderrBefore);
    const std::string out = pty.outputWith("a message");
    const size_t left = out.find("\x1b[?1049l"), message = out.find("a message");
    ASSERT_NE(message, std::string::npos);
    EXPECT_LT(out.find("PICTURE"), left);
    EXPECT_GT(message, left) << "after the normal screen is back";
}

// Through the terminal: what is asked, and the answers taken from what comes.
TEST(TerminalSession, TheAnswersTellHowTheTerminalDrawsImages) {
    struct Case {
        const char* answer;
        bool askKitty;
        ImageProtocol images;
        const char* typeahead;
    };
    const Case cases[] = {
        {"\x1b[?63;1;2;4;6;9;15;16;22;28c", false, ImageProtocol::sixels, ""},
        {"7\x1b[?62;4c", false, ImageProtocol::sixels, "7"},
        {"\x1b[?1;2c", false, ImageProtocol::none, ""},
        {"\x1b[?64;14;4c", false, ImageProtocol::sixels, ""},
        {"", false, ImageProtocol::none, ""},
        {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, ImageProtocol::kitty, ""},
        {"\x1b_Gi=31;OK\x1b\\", true, ImageProtocol::none, "\x1b_Gi=31;OK\x1b\\"},  // no attributes: no answer
    };
    for (const Case& c : cases) {
        Pty pty;
        ASSERT_TRUE(pty.open());
        TerminalSession session(pty.slave(), pty.slave());
        if (*c.answer) pty.typeLater(c.answer, 20ms);
        std::string typeahead;
        EXPECT_EQ(session.drawsImages(typeahead, c.askKitty), c.images) << c.answer;
        EXPECT_EQ(typeahead, c.typeahead);
        pty.finishTyping();
        const std::string asked = pty.outputWith("\x1b[c");
        EXPECT_NE(asked.find("\x1b[c"), std::string::npos) << "the device attributes are asked for";
        EXPECT_EQ(asked.find("\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c") != std::string::npos, c.askKitty)
            << "kitty's question comes first, when asked";
    }
}

TEST(TerminalSession, KittysAnswerComesBeforeTheDeviceAttributes) {
    struct Case {
        const char* name;
        std::string got;
        std::optional<ImageAnswer> answer;
    };
    const Case cases[] = {
        {"kitty and sixels: kitty's is exact",
         "\x1b_Gi=31;OK\x1b\\\x1b[?62;4;22c",
         ImageAnswer{ImageProtocol::kitty, ""}},
        {"kitty only", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", ImageAnswer{ImageProtocol::kitty, ""}},
        {"sixels only", "\x1b[?62;4;22c", ImageAnswer{ImageProtocol::sixels, ""}},
        {"neither", "\x1b[?1;2c", ImageAnswer{ImageProtocol::none, ""}},
        {"kitty's error, then sixels", "\x1b_Gi=31;EINVAL:Zero width/height not allowed\x1b\\\x1b[?62;4c",
         ImageAnswer{ImageProtocol::sixels, ""}},
        {"kitty's error alone", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?1;2c", ImageAnswer{ImageProtocol::none, ""}},
        {"an answer to another question", "\x1b_Gi=7;OK\x1b\\\x1b[?1;2c", ImageAnswer{ImageProtocol::none, ""}},
        {"keys typed around", "a\x1b_Gi=31;OK\x1b\\b\x1b[?62c5", ImageAnswer{ImageProtocol::kitty, "ab5"}},
        {"the attributes not yet come", "\x1b_Gi=31;OK\x1b\\", std::nullopt},
        {"the attributes half come", "\x1b_Gi=31;OK\x1b\\\x1b[?62;4", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto answer = readImageAnswer(c.got);
        ASSERT_EQ(answer.has_value(), c.answer.has_value()) << c.name;
        if (answer) {
            EXPECT_EQ(static_cast<int>(answer->protocol), static_cast<int>(c.answer->protocol)) << c.name;
            EXPECT_EQ(answer->typed, c.answer->typed) << c.name;
        }
    }
}

// Where the question would show (the Linux console prints it) or never
// reach the terminal (tmux and screen take it for a title), it is not asked.
TEST(TerminalSession, KittyIsAskedForOutsideTheLinuxConsoleTmuxAndScreen) {
    struct Case {
        const char *term, *tmux;
        bool asked;
    };
    const Case cases[] = {
        {"xterm-kitty", nullptr, true},     {"xterm-256color", nullptr, true},
        {"wezterm", "", true},              {nullptr, nullptr, true},
        {"linux", nullptr, false},          {"tmux-256color", nullptr, false},
        {"screen.xterm-256color", nullptr, false}, {"xterm-kitty", "/tmp/tmux-0/default,1,0", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(asksForKitty(c.term, c.tmux), c.asked)
            << (c.term ? c.term : "no TERM") << " " << (c.tmux ? c.tmux : "");
}

}  // namespace

}  // namespace terminal
