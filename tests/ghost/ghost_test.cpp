// The ghost: another recording of the day sailed unseen beforehand, its yacht
// drawn over the chart at the same race time, the race itself untouched.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "debrief/debrief.h"
#include "flow/race.h"
#include "flow/trace.h"
#include "frontends/headless/headless_frontend.h"
#include "debrief/splits.h"
#include "ghost/ghost.h"
#include "ghost/ghost_overlay.h"
#include "pc/text_sink.h"
#include "pc/transcript.h"
#include "script/script.h"
#include "state/game.h"
#include "support/fingerprint.h"
#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

namespace {

// Keys in the race that open the helm dialogs; the keys may run out in one,
// and the race then ends there.
std::string helmKeys() {
    const char* const answers[] = {
        "line Y\nline 42\nline 3\nline y\nline H\nline 10\n",
        "line n\nline Y\nline 48\nline 2\nline n\nline 4\nline y\n",
        "line Y\nline N\nline N\nline n\nline L\nline 5\n",
    };
    std::string s;
    for (int k = 0, wait = 20; k < 6; ++k, wait += 25) s += "wait " + std::to_string(wait) + "\nkey x\n" + answers[k % 3];
    for (int k = 0; k < 12; ++k) s += "line N\n";
    return s;
}

// The races of a day, recorded in format 2, which names the day: four that
// sail to the results and one whose keys may run out in a helm dialog.
const std::vector<std::string> RACES = {
    setUpScript(5, "B", 45, 1), setUpScript(10, "C", 40, 4), setUpScript(1, "C", 48, 2),
    setUpScript(7, "B", 50, 3), setUpScript(3, "B", 45, 1) + helmKeys(),
};

Script recording(uint32_t day, const std::string& keys) {
    auto parsed = parseScript("format 2\nseed " + std::to_string(day) + "\n" + keys);
    if (const auto* e = std::get_if<ScriptError>(&parsed)) throw std::runtime_error(e->message);
    return std::get<Script>(parsed);
}

// A graphics screen as it was shown, and the race clock then.
struct Frame {
    float stepCount = 0;
    std::vector<uint8_t> pixels;
};

// One race sailed in-process: its trace, and the graphics screens shown, with
// a ghost beside it or without. `keepEvery`: every so many screens kept (0: none).
struct Sailed {
    uint64_t trace = 0;
    uint64_t screens = 0;  // the transcript: the hashes of the game's own screens
    std::string traceText;
    std::vector<Frame> frames;
    Debrief debrief;
    int status = 0;
};

Sailed sail(const Script& script, const Ghost* ghost, int keepEvery, bool keepTrace = false) {
    auto game = std::make_unique<Game>();
    Game& g = *game;
    pressScript(script, g.pc.keyboard);
    headless::HeadlessFrontend headless(headless::Sight::seen);
    g.pc.frontend = &headless;
    g.pc.daySeed = *script.seed;
    Sailed out;
    int screens = 0;
    Fingerprint screensOut;
    Transcript transcript(screensOut, [&](const Graphics::Image& pixels, const std::array<uint32_t, 4>&) {
        if (keepEvery > 0 && ++screens % keepEvery == 0)
            out.frames.push_back({g.clock.stepCount, std::vector<uint8_t>(pixels.begin(), pixels.end())});
        return std::optional<std::string>();
    });
    g.pc.transcript = &transcript;
    Fingerprint fingerprint;
    StringSink traceText;
    attachTrace(g, keepTrace ? static_cast<TextSink*>(&traceText) : &fingerprint);
    DebriefObserver observer(g.pc.daySeed);
    g.observer = &observer;
    std::unique_ptr<GhostOverlay> overlay;
    if (ghost) {
        overlay = std::make_unique<GhostOverlay>(*ghost, g, observer.debrief());
        g.pc.overlay = overlay.get();
    }
    out.status = runGame(g);
    out.trace = fingerprint.hash();
    out.screens = screensOut.hash();
    out.traceText = traceText.text();
    out.debrief = observer.debrief();
    return out;
}

// Yacht 1 in a trace: its race minutes at each step from the setup's clock, and where it was after its turn.
struct TracedPoint {
    double minutes;
    float x, y;
};
std::vector<TracedPoint> yachtOneOf(const std::string& trace) {
    std::vector<TracedPoint> points;
    double start = 0, clock = 0;
    for (const Json& line : parseJsonLines(trace)) {
        const std::string type = line.at("type");
        if (type == "setup") {
            start = line.at("clockHours").get<double>();
            const Json& b = line.at("boats").at(0);
            points.push_back({0, b.at("x").get<float>(), b.at("y").get<float>()});
        } else if (type == "step") {
            clock = line.at("clockHours").get<double>();
        } else if (type == "turn" && line.at("yacht") == 1) {
            const Json& b = line.at("after");
            points.push_back({(clock - start) * 60.0, b.at("x").get<float>(), b.at("y").get<float>()});
        }
    }
    return points;
}

// The race clock, in minutes, at each step of a trace.
std::vector<double> stepMinutes(const std::string& trace) {
    std::vector<double> minutes{0};
    double start = 0;
    for (const Json& line : parseJsonLines(trace)) {
        if (line.at("type") == "setup") start = line.at("clockHours").get<double>();
        if (line.at("type") == "step") minutes.push_back((line.at("clockHours").get<double>() - start) * 60.0);
    }
    return minutes;
}

TEST(Ghost, TheRaceSailsTheSameWithAGhostBesideIt) {
    // Each seed's races, each with a ghost of another race of its day drawn
    // over every screen: the trace, every draw and turn of it, is the one it
    // has without, and so are the game's own screens.
    int runs = 0;
    for (uint32_t day = 1000; day < 1020; ++day) {
        std::vector<Ghost> ghosts;
        for (const std::string& keys : RACES) ghosts.push_back(sailGhost(recording(day, keys), 0));
        for (size_t k = 0; k < RACES.size(); ++k) {
            const Script script = recording(day, RACES[k]);
            const Ghost& ghost = ghosts[(k + 1) % RACES.size()];
            ASSERT_GT(ghost.track.size(), 1u) << "day " << day;
            const Sailed alone = sail(script, nullptr, 0), beside = sail(script, &ghost, 0);
            EXPECT_EQ(beside.trace, alone.trace) << "day " << day << ", race " << k;
            EXPECT_EQ(beside.screens, alone.screens) << "day " << day << ", race " << k;
            EXPECT_EQ(beside.status, alone.status);
            ++runs;
        }
    }
    EXPECT_GE(runs, 100);
}

TEST(Ghost, ItsTrackIsItsYachtByRaceClockAndItsLegsAreItsDebriefs) {
    for (const uint32_t day : {7u, 4242u}) {
        for (const std::string& keys : RACES) {
            const Script script = recording(day, keys);
            const Ghost ghost = sailGhost(script, 0);
            const Sailed own = sail(script, nullptr, 0, true);
            const std::vector<TracedPoint> traced = yachtOneOf(own.traceText);
            ASSERT_EQ(ghost.track.size(), traced.size());
            for (size_t k = 0; k < traced.size(); ++k) {
                EXPECT_EQ(ghost.track[k].x, traced[k].x) << k;
                EXPECT_EQ(ghost.track[k].y, traced[k].y) << k;
                EXPECT_NEAR(ghost.track[k].minutes, traced[k].minutes, 1e-3) << k;
            }
            EXPECT_EQ(ghost.finished, own.status == 0 && own.debrief.finished);
            EXPECT_EQ(ghost.cut, !ghost.finished);
            for (int leg = 1; leg <= LEGS; ++leg) {
                EXPECT_EQ(roundedAt(ghost.debrief, leg), roundedAt(own.debrief, leg));
                EXPECT_EQ(ghost.debrief.yacht(1).onLeg(leg).tacks, own.debrief.yacht(1).onLeg(leg).tacks);
            }
        }
    }
}

TEST(Ghost, ARecordingCutShortSailsAsFarAsItGoes) {
    // A format-3 recording without its end line is cut; one whose keys run
    // out in a helm dialog ends there.
    auto parsed = parseScript("format 3\nseed 77\n" + setUpScript(3) + "wait 30\nkey x\nline Y\nline 42\n");
    const Script cut = std::get<Script>(parsed);
    ASSERT_TRUE(cut.cutAfterLine);
    const Ghost ghost = sailGhost(cut, 0);
    EXPECT_TRUE(ghost.cut);
    EXPECT_FALSE(ghost.finished);
    ASSERT_GT(ghost.track.size(), 1u);
    const Ghost whole = sailGhost(recording(77, setUpScript(3)), 0);
    EXPECT_LT(ghost.track.back().minutes, whole.track.back().minutes);
    // The set-up alone, cut before the race: no track beyond the line is ever sailed.
    const Ghost none = sailGhost(std::get<Script>(parseScript("format 3\nseed 77\nline 3\n")), 0);
    EXPECT_TRUE(none.cut);
    EXPECT_TRUE(none.track.empty());
    EXPECT_EQ(ghostPointsAt(none, 30), 0u);
}

TEST(Ghost, ItStandsWhereItWasAtTheRaceTime) {
    Ghost ghost;
    ghost.track = {{0, 10, 10}, {6, 11, 10}, {12, 12, 10}, {18, 13, 10}};
    const struct {
        double minutes;
        size_t points;
    } cases[] = {{-5, 0}, {0, 0}, {3, 1}, {6, 2}, {11.9, 2}, {12, 3}, {18, 4}, {500, 4}};
    for (const auto& c : cases) EXPECT_EQ(ghostPointsAt(ghost, c.minutes), c.points) << c.minutes;
}

TEST(Ghost, TheStatusLineGivesTheMinutesAtTheLastMarkBothRounded) {
    const auto rounded = [](Debrief& d, int leg, double minutes) {
        LegDebrief& l = d.yacht(1).onLeg(leg);
        l.rounded = true;
        l.roundedClock = d.startClock + minutes;
    };
    const struct {
        std::vector<double> mine, its;
        bool cut;
        const char* words;
    } cases[] = {
        {{}, {}, false, ""},
        {{}, {50}, false, ""},
        {{52.4}, {50}, false, "2 min behind the ghost"},
        {{47.6}, {50}, false, "2 min ahead of the ghost"},
        {{50.2}, {50}, false, "level with the ghost"},
        {{52, 90}, {50}, false, "2 min behind the ghost"},
        {{52, 90}, {50, 95}, false, "5 min ahead of the ghost"},
        {{52, 90, 130}, {50, 95, 120}, false, "10 min behind the ghost"},
        {{}, {}, true, "the ghost's recording is cut"},
        {{61}, {50}, true, "11 min behind the ghost, its recording cut"},
    };
    for (const auto& c : cases) {
        Debrief live, its;
        live.startClock = its.startClock = 600;
        for (size_t k = 0; k < c.mine.size(); ++k) rounded(live, static_cast<int>(k) + 1, c.mine[k]);
        Ghost ghost;
        for (size_t k = 0; k < c.its.size(); ++k) rounded(ghost.debrief, static_cast<int>(k) + 1, c.its[k]);
        ghost.cut = c.cut;
        EXPECT_EQ(ghostWords(ghost, live), c.words);
    }
}

TEST(Ghost, OnlyARecordingThatNamesItsDayCanBeOne) {
    const struct {
        const char* text;
        bool refused;
    } cases[] = {
        {"seed 5\nline 5\n", true},               // a script of format 1
        {"format 2\nline 5\n", true},             // no day
        {"format 2\nseed 5\nline 5\n", false},
        {"format 3\nseed 5\nline 5\nend 2\n", false},
    };
    for (const auto& c : cases) {
        const Script s = std::get<Script>(parseScript(c.text));
        EXPECT_EQ(!ghostRefusal(s).empty(), c.refused) << c.text;
    }
}

// The places of the ghost's mark in a screen: every pixel whose diamond and
// middle are all in the ghost's colour.
std::vector<std::pair<int, int>> marksIn(const std::vector<uint8_t>& pixels) {
    const auto at = [&](int x, int y) {
        return x >= 0 && x < Graphics::WIDTH && y >= 0 && y < Graphics::HEIGHT ? pixels[static_cast<size_t>(y * Graphics::WIDTH + x)] : -1;
    };
    std::vector<std::pair<int, int>> found;
    const int r = GHOST_MARK_RADIUS;
    for (int y = r; y < Graphics::HEIGHT - r; ++y)
        for (int x = r; x < Graphics::WIDTH - r; ++x) {
            bool all = at(x, y) == GHOST_COLOUR;
            for (int dx = -r; dx <= r && all; ++dx) {
                const int dy = r - std::abs(dx);
                all = at(x + dx, y + dy) == GHOST_COLOUR && at(x + dx, y - dy) == GHOST_COLOUR;
            }
            if (all) found.emplace_back(x, y);
        }
    return found;
}

// How far a pixel lies from the segment from a to b.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax, dy = by - ay, length = dx * dx + dy * dy;
    const double t = length == 0 ? 0 : std::clamp(((px - ax) * dx + (py - ay) * dy) / length, 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

TEST(Ghost, EveryFrameShowsItsYachtWhereItsOwnTraceHadItAndChangesNothingElse) {
    for (const uint32_t day : {31u, 9852u}) {
        const Script ghostScript = recording(day, RACES[1]), liveScript = recording(day, RACES[2]);
        const Ghost ghost = sailGhost(ghostScript, 0);
        const std::vector<TracedPoint> itsTrace = yachtOneOf(sail(ghostScript, nullptr, 0, true).traceText);
        const Sailed alone = sail(liveScript, nullptr, 3, true), beside = sail(liveScript, &ghost, 3);
        const std::vector<double> clock = stepMinutes(alone.traceText);
        ASSERT_EQ(alone.frames.size(), beside.frames.size());
        int shown = 0;
        for (size_t f = 0; f < beside.frames.size(); ++f) {
            const Frame& frame = beside.frames[f];
            const auto step = static_cast<size_t>(frame.stepCount);
            // Where the ghost's own trace has it at this race clock: its last
            // turn at or before it, from the first step on.
            size_t points = 0;
            if (step >= 1)
                while (points < itsTrace.size() && itsTrace[points].minutes <= clock[step] + 1e-9) ++points;
            const auto marks = marksIn(frame.pixels);
            if (points == 0) {
                EXPECT_TRUE(marks.empty()) << "frame " << f;
                EXPECT_EQ(frame.pixels, alone.frames[f].pixels) << "frame " << f;
                continue;
            }
            ++shown;
            const TracedPoint& now = itsTrace[points - 1];
            const std::pair<int, int> expected{static_cast<int>(std::lround(now.x)), static_cast<int>(std::lround(now.y))};
            ASSERT_EQ(marks.size(), 1u) << "frame " << f;
            EXPECT_EQ(marks[0], expected) << "frame " << f << " at step " << step;
            // Every pixel that differs from the race without a ghost is the
            // ghost's, on its mark or on its track so far.
            for (int y = 0; y < Graphics::HEIGHT; ++y)
                for (int x = 0; x < Graphics::WIDTH; ++x) {
                    const size_t k = static_cast<size_t>(y * Graphics::WIDTH + x);
                    if (frame.pixels[k] == alone.frames[f].pixels[k]) continue;
                    ASSERT_EQ(frame.pixels[k], GHOST_COLOUR) << x << "," << y;
                    bool onGhost = std::abs(x - expected.first) + std::abs(y - expected.second) <= GHOST_MARK_RADIUS;
                    for (size_t p = 1; p < points && !onGhost; ++p)
                        onGhost = distanceToSegment(x, y, std::lround(itsTrace[p - 1].x), std::lround(itsTrace[p - 1].y),
                                                    std::lround(itsTrace[p].x), std::lround(itsTrace[p].y)) <= 0.75;
                    if (points == 1) onGhost = onGhost || (x == expected.first && y == expected.second);
                    ASSERT_TRUE(onGhost) << "frame " << f << ": pixel " << x << "," << y << " is not the ghost's";
                }
        }
        EXPECT_GT(shown, 20) << "day " << day;
    }
}

TEST(Ghost, TheOverlaysMarkIsWhereItIsDrawn) {
    const Script script = recording(12, RACES[0]);
    const Ghost ghost = sailGhost(script, 0);
    Game live;
    Debrief none;
    const GhostOverlay overlay(ghost, live, none);
    EXPECT_FALSE(overlay.mark());
    live.clock.stepCount = 10;
    live.clock.clockHours = static_cast<float>(live.clock.startHour) + static_cast<float>(ghost.track[5].minutes / 60.0);
    const size_t points = ghostPointsAt(ghost, raceMinutes(live));
    ASSERT_GE(points, 5u);
    const auto mark = overlay.mark();
    ASSERT_TRUE(mark);
    const std::vector<uint8_t> shown = [&] {
        Graphics::Image blank{};
        const Graphics::Image& over = overlay.over(blank);
        return std::vector<uint8_t>(over.begin(), over.end());
    }();
    const auto marks = marksIn(shown);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0], std::make_pair(mark->x, mark->y));
}

}  // namespace

namespace {

// Yacht 1's legs in a trace: the race minutes at each rounding (negative: not
// rounded) and the tacks sailed on each leg.
struct TracedLegs {
    std::array<double, LEGS> rounded{-1, -1, -1};
    std::array<int, LEGS> tacks{};
};
TracedLegs legsOf(const std::string& trace) {
    TracedLegs legs;
    double start = 0, clock = 0;
    for (const Json& line : parseJsonLines(trace)) {
        const std::string type = line.at("type");
        if (type == "setup") start = line.at("clockHours").get<double>();
        if (type == "step") clock = line.at("clockHours").get<double>();
        if (type != "turn" || line.at("yacht") != 1) continue;
        const Json &before = line.at("before"), &after = line.at("after");
        if (before.at("airFactor") == FINISHED) continue;
        const int leg = before.at("leg");
        const bool finishing = after.at("airFactor") == FINISHED;
        if (after.at("leg") != leg || finishing) legs.rounded[static_cast<size_t>(leg - 1)] = (clock - start) * 60.0;
        if (!finishing && after.at("tack") != before.at("tack")) ++legs.tacks[static_cast<size_t>(after.at("leg").get<int>() - 1)];
    }
    return legs;
}

TEST(Splits, AreTheLegTimesAndTacksOfTheTwoTraces) {
    int compared = 0;
    for (const uint32_t day : {5u, 61u, 9852u}) {
        for (size_t k = 0; k < RACES.size(); ++k) {
            const Script ghostScript = recording(day, RACES[(k + 2) % RACES.size()]), liveScript = recording(day, RACES[k]);
            const Ghost ghost = sailGhost(ghostScript, 0);
            Sailed live = sail(liveScript, nullptr, 0, true);
            live.debrief.ghost = ghostLegs(ghost);
            const TracedLegs mine = legsOf(live.traceText), its = legsOf(sail(ghostScript, nullptr, 0, true).traceText);
            const Json json = Json::parse(debriefJson(live.debrief));
            const Json& splits = json.at("ghost").at("splits");
            ASSERT_EQ(splits.size(), static_cast<size_t>(LEGS));
            EXPECT_EQ(json.at("ghost").at("cut").get<bool>(), ghost.cut);
            for (int leg = 1; leg <= LEGS; ++leg) {
                const auto at = static_cast<size_t>(leg - 1);
                const Json& s = splits.at(at);
                const std::string what = "day " + std::to_string(day) + ", race " + std::to_string(k) + ", leg " + std::to_string(leg);
                EXPECT_EQ(s.at("rounded").get<bool>(), mine.rounded[at] >= 0) << what;
                EXPECT_EQ(s.at("ghostRounded").get<bool>(), its.rounded[at] >= 0) << what;
                if (mine.rounded[at] >= 0) {
                    EXPECT_NEAR(s.at("raceMinutes").get<double>(), mine.rounded[at], 1e-3) << what;
                }
                if (its.rounded[at] >= 0) {
                    EXPECT_NEAR(s.at("ghostRaceMinutes").get<double>(), its.rounded[at], 1e-3) << what;
                }
                if (mine.rounded[at] >= 0 && its.rounded[at] >= 0) {
                    EXPECT_NEAR(s.at("behindMinutes").get<double>(), mine.rounded[at] - its.rounded[at], 2e-3) << what;
                    ++compared;
                }
                EXPECT_EQ(s.at("tacks").get<int>(), mine.tacks[at]) << what;
                EXPECT_EQ(s.at("ghostTacks").get<int>(), its.tacks[at]) << what;
            }
        }
    }
    // A race ends when its first yacht finishes: the player has often not rounded every mark by then.
    EXPECT_GT(compared, 10);
}

TEST(Splits, InWordsLegByLeg) {
    Debrief d;
    d.started = true;
    d.startClock = 600;
    GhostLegs ghost;
    ghost.startClock = 600;
    const double mine[] = {62.4, 101, -1}, its[] = {58, 104.2, 150};
    const int myTacks[] = {5, 0, 2}, itsTacks[] = {3, 1, 2};
    for (int leg = 1; leg <= LEGS; ++leg) {
        const auto k = static_cast<size_t>(leg - 1);
        LegDebrief& m = d.yacht(1).onLeg(leg);
        m.rounded = mine[k] >= 0;
        m.roundedClock = 600 + mine[k];
        m.minutes = m.rounded ? mine[k] - (leg > 1 ? mine[k - 1] : 0) : 20;
        m.tacks = myTacks[k];
        LegDebrief& g = ghost.legs[k];
        g.rounded = true;
        g.roundedClock = 600 + its[k];
        g.minutes = its[k] - (leg > 1 ? its[k - 1] : 0);
        g.tacks = itsTacks[k];
    }
    d.ghost = ghost;
    const std::string text = debriefText(d);
    const std::string splits = text.substr(text.find("Against the ghost"));
    EXPECT_EQ(splits,
              "Against the ghost:\n"
              "           you  ghost  at the mark     on the leg   tacks\n"
              "beat      1:02   0:58  4 min behind    4 min lost   5 to 3\n"
              "reach     1:41   1:44  3 min ahead     8 min gained 0 to 1\n"
              "home       ...   2:30                               2 to 2\n");
    d.ghost->cut = true;
    EXPECT_NE(debriefText(d).find("Against the ghost, whose recording is cut:\n"), std::string::npos);
    d.ghost.reset();
    EXPECT_EQ(debriefText(d).find("ghost"), std::string::npos);
    EXPECT_EQ(debriefJson(d).find("ghost"), std::string::npos);
}

}  // namespace

namespace {

// The program with --ghost: the race is the one it sails without, the
// transcript says a ghost was shown, and every file keeps to its schema.
TEST(GhostProgram, SailsTheGhostsDayBesideItAndSaysSo) {
    const std::string ghost = "format 2\nseed 9852\n" + RACES[0];
    ProgramRun alone = runHeadless(RACES[1], {"--seed", "9852"});
    ASSERT_EQ(alone.status, 0) << alone.errors;
    // The ghost's file beside the script, then the same race sailed beside it, its day the ghost's.
    const std::filesystem::path ghostFile = alone.folder / "ghost.txt";
    std::ofstream(ghostFile) << ghost;
    ProgramRun beside = runHeadless(RACES[1], {"--ghost", ghostFile.string(), "--debrief", "d.json"});
    ASSERT_EQ(beside.status, 0) << beside.errors;
    EXPECT_EQ(beside.errors, "");
    EXPECT_EQ(beside.trace, alone.trace);
    const std::vector<Json> lines = parseJsonLines(beside.transcript);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0].at("type"), "ghost");
    EXPECT_EQ(lines[0].at("day"), 9852);
    EXPECT_EQ(lines[0].at("cut"), false);
    // Past the ghost's line, the game's own screens as they are without it.
    EXPECT_EQ(beside.transcript.substr(beside.transcript.find('\n') + 1), alone.transcript);
    EXPECT_EQ(validateLines("transcript-line", beside.folder / "t.jsonl").status, 0);
    const auto debrief = parseJsonLines(slurp(beside.folder / "d.json"));
    ASSERT_EQ(debrief.size(), 1u);
    EXPECT_EQ(debrief[0].at("ghost").at("splits").size(), 3u);
    const SchemaVerdict verdict = validateLines("debrief", beside.folder / "d.json");
    EXPECT_EQ(verdict.status, 0) << verdict.report;
}

}  // namespace
