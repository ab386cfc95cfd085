/*
 * Turns a Debrief into plain text without changing it. debriefText appends the sections to one
 * string in reading order: result, conditions, leg tables, key, helm decisions, comparison with
 * the leg winners and, where there is a ghost, the splits. Both leg tables come from legTable,
 * which is handed a cell function and the heads that match its layout. The width picks between two
 * forms: from 80 columns the legs stand side by side and sentences stay whole, below that each leg
 * gets its own small tables and the sentences go through the wrapping helpers.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "debrief/debrief.h"
#include "debrief/splits.h"

namespace {

// Both the default width and the threshold for the wide layout. The full tables fit in it: 10 for
// the name and three cells with two gaps make 70 columns for the roundings and 74 for the sailing.
constexpr size_t WIDTH = 80;

std::string yachtName(int i) { return i == 1 ? "you" : "yacht " + std::to_string(i); }

// The result is cut at 127 characters, so longer text has to be joined as strings instead. The
// values go through C varargs: a std::string must be passed as c_str(), and each value must match
// its conversion in the pattern.
std::string format(const char* pattern, auto... values) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, values...);
    return buf;
}

// Halves round away from zero, so a lead and a deficit of the same size read alike: 2.5 gives 3
// and -2.5 gives -3.
long wholeMinutes(double minutes) { return std::lround(minutes); }

std::string plural(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The rounding of a leg's mark: when, in what place, after how long on the
// leg. A leg still being sailed has no time at its mark; at the finish, the
// place of a yacht still sailing is its place in the results.
std::string roundingCell(const YachtDebrief& y, int leg) {
    const LegDebrief& l = y.onLeg(leg);
    // 18 columns, the width of ROUNDING_HEADS: 5 for the clock, 4 for the place, 3 for the
    // minutes, plus " min" and two blanks. Change the pattern and the heads together.
    if (l.rounded) return format("%5s %4s %3ld min", clockText(l.roundedClock).c_str(), ordinal(l.place).c_str(),
                                 wholeMinutes(l.minutes));
    const std::string place = leg == LEGS && y.place > 0 ? ordinal(y.place) : "";
    if (!l.begun) return format("%5s %4s", "", place.c_str());
    return format("%5s %4s %3ld min", "...", place.c_str(), wholeMinutes(l.minutes));
}

std::string sailingCell(const YachtDebrief& y, int leg) {
    const LegDebrief& l = y.onLeg(leg);
    // As wide as a filled cell and as SAILING_HEADS, so the legs after it keep their columns.
    if (!l.begun) return std::string(20, ' ');
    // Against the straight line only once the leg is done.
    const std::string ratio = l.rounded ? format("%4.2f", l.ratio()) : "   -";
    // The dash standing in for the ratio is padded to the four columns of %4.2f, which keeps the
    // knots under their head.
    return format("%2d %3ld %3ld %s %4.1f", l.tacks, wholeMinutes(l.badAirMinutes), wholeMinutes(l.slowedMinutes),
                  ratio.c_str(), l.knots());
}

std::string withoutTrailingBlanks(std::string s) {
    // For a string of blanks only, or an empty one, find_last_not_of returns npos; adding 1 wraps
    // it to 0 and everything is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A row for each yacht and a column for each leg from `first` to `last`, the
// columns `gap` apart: the leg's title over each column, `heads` the heads within it.
template <class Cell>
FleetTable legTable(const Debrief& d, const std::array<const char*, LEGS>& titles, const std::string& heads,
                    const std::string& gap, Cell cell, int first = 1, int last = LEGS) {
    // A title is padded over its cell and the gap after it, so the next title starts where the
    // next cell does. With roundings that is 18 + 3 = 21 columns.
    const int width = static_cast<int>(heads.size() + gap.size());
    FleetTable t;
    std::string titled = format("%-10s", ""), headed = titled;
    for (int leg = first; leg <= last; ++leg) {
        titled += format("%-*s", width, titles[static_cast<size_t>(leg - 1)]);
        headed += (leg > first ? gap : "") + heads;
    }
    t.heading = {withoutTrailingBlanks(titled), headed};
    for (int i = 1; i <= YACHTS; ++i) {
        std::string row = format("%-10s", yachtName(i).c_str());
        // The gap goes before each cell but the first, as in the heads above; a cell must
        // therefore be as wide as `heads` for the next one to line up.
        for (int leg = first; leg <= last; ++leg) row += (leg > first ? gap : "") + cell(d.yacht(i), leg);
        t.rows[static_cast<size_t>(i - 1)] = withoutTrailingBlanks(row);
    }
    return t;
}

constexpr std::array<const char*, LEGS> MARKS = {"windward mark", "wing mark", "finish"};
constexpr std::array<const char*, LEGS> LEG_NAMES = {"beat", "reach", "home"};
constexpr const char* ROUNDING_HEADS = "   at place    leg";
constexpr const char* SAILING_HEADS = "tk bad slw dist   kn";

std::string trimmed(const std::string& s) { return withoutTrailingBlanks(s) + "\n"; }

std::string lines(const FleetTable& table) {
    std::string out;
    for (const std::string& line : table.heading) out += line + "\n";
    for (const std::string& row : table.rows) out += row + "\n";
    return out;
}

// Words joined by `separator`, wrapped at `width` columns under an indent.
std::string wrapped(const std::string& first, const std::vector<std::string>& words, const std::string& separator,
                    size_t width) {
    std::string out, line = first;
    // Narrower than the tables, a piece may break at its own blanks too.
    std::vector<std::string> pieces;
    for (size_t k = 0; k < words.size(); ++k) {
        // The separator stays with the word before it, so a line breaks after the comma and never
        // begins with one.
        std::string piece = words[k] + (k + 1 < words.size() ? separator : "");
        // Each cut keeps its blank at the end of the left part. A blank that ends the piece is no
        // place to cut, as it would leave an empty remainder: "4 min behind, " becomes "4 ", "min
        // ", "behind, ".
        for (size_t blank; width < WIDTH && (blank = piece.find(' ')) != std::string::npos && blank + 1 < piece.size();) {
            pieces.push_back(piece.substr(0, blank + 1));
            piece.erase(0, blank + 1);
        }
        pieces.push_back(std::move(piece));
    }
    for (const std::string& piece : pieces) {
        // A line holding no more than a two-column indent is not broken off, so an overlong first
        // piece runs past the width instead of leaving an empty line above it. The piece's
        // trailing blank counts towards the width here, though trimmed drops it later.
        if (line.size() + piece.size() > width && line.size() > 2) {
            out += trimmed(line);
            line = "    ";
        }
        line += piece;
    }
    return out + trimmed(line);
}

// The leg against its fastest yacht, in a sailor's words.
std::string difference(const Debrief& d, const LegDifference& x, size_t width) {
    const std::string leg = std::string("  ") + legName(x.leg) + ": ";
    // With yacht 1 as winner the comparison below would set the player against itself.
    if (x.winner == 1) return leg + "you were the fastest of the fleet\n";
    const LegDebrief& mine = d.yacht(1).onLeg(x.leg);
    const LegDebrief& best = d.yacht(x.winner).onLeg(x.leg);
    std::vector<std::string> parts;
    // Minutes are rounded before the wording is chosen, here and below. A gap of 0.4 min thus
    // reads "level with", and the same gap in bad air or slowed time is left out rather than
    // written as 0 min.
    const long behind = wholeMinutes(x.minutesBehind);
    parts.push_back(behind == 0 ? "level with " + yachtName(x.winner)
                                : std::to_string(behind) + " min behind " + yachtName(x.winner));
    if (x.moreTacks > 0) parts.push_back(plural(x.moreTacks, "more tack", "more tacks"));
    if (x.moreTacks < 0) parts.push_back(plural(-x.moreTacks, "tack fewer", "tacks fewer"));
    const long badAir = wholeMinutes(x.moreBadAirMinutes);
    if (badAir > 0) parts.push_back(std::to_string(badAir) + " min more in bad air");
    if (badAir < 0) parts.push_back(std::to_string(-badAir) + " min less in bad air");
    const long slowed = wholeMinutes(x.moreSlowedMinutes);
    if (slowed > 0) parts.push_back(std::to_string(slowed) + " min more slowed to keep clear");
    if (slowed < 0) parts.push_back(std::to_string(-slowed) + " min less slowed to keep clear");
    // The size counts in either direction: -0.05 is told just as 0.05 is, while 0.02 is left out.
    if (std::fabs(x.ratioDifference) >= 0.03)
        parts.push_back(format("sailed %.2f times the straight line to their %.2f", mine.ratio(), best.ratio()));
    return wrapped(leg, parts, ", ", width);
}

// A line of plain words, wrapped at blanks where it is narrower than the tables.
std::string wrappedWords(const std::string& text, size_t width) {
    if (width >= WIDTH) return text + "\n";
    std::vector<std::string> words;
    for (size_t at = 0; at < text.size();) {
        // At the last word find gives npos, which min turns into the end of the text; `at` then
        // passes the end and the loop stops. A run of blanks yields no empty words.
        const size_t blank = std::min(text.find(' ', at), text.size());
        if (blank > at) words.push_back(text.substr(at, blank - at));
        at = blank + 1;
    }
    return wrapped("", words, " ", width);
}

// A race time at a mark, "1:02"; "..." before the rounding.
std::string splitTime(double minutes) { return minutes >= 0 ? clockText(minutes) : "..."; }

// Whole minutes behind or ahead, "4 min behind", or "level".
std::string againstGhost(double behind, const char* more, const char* fewer) {
    // The sign picks the word only after rounding: -3.6 becomes -4, "4 min" with `fewer`, and 0.4
    // becomes "level".
    const long m = wholeMinutes(behind);
    if (m == 0) return "level";
    return std::to_string(std::labs(m)) + " min " + (m > 0 ? more : fewer);
}

// The splits against the ghost narrower than their table: a leg in words, wrapped.
std::string narrowSplits(const Debrief& d, size_t width) {
    // Reads d.ghost before splits tests it, so the caller must make sure there is a ghost, as
    // debriefText does. The same holds for splitsText.
    std::string out = wrappedWords(std::string("Against the ghost") + (d.ghost->cut ? ", whose recording is cut:" : ":"), width);
    for (const Split& s : splits(d)) {
        std::vector<std::string> parts{std::string(legName(s.leg)) + ": you " + splitTime(s.mine) + ", ghost " +
                                       splitTime(s.its)};
        // The mark times can be subtracted only when both exist: 95 minutes against an unset -1
        // would come out as 96 behind.
        if (s.bothRounded()) {
            parts.push_back(againstGhost(s.behind(), "behind", "ahead") + " at the mark");
            parts.push_back(againstGhost(s.lostOnLeg(), "lost", "gained") + " on the leg");
        }
        parts.push_back("tacks " + std::to_string(s.tacksMine) + " to " + std::to_string(s.tacksIts));
        out += wrapped("  ", parts, ", ", width);
    }
    return out;
}

}  // namespace

std::string splitsText(const Debrief& d) {
    std::string out = std::string("Against the ghost") + (d.ghost->cut ? ", whose recording is cut:" : ":") + "\n";
    out += format("%-7s%7s%7s  %-16s%-13s%s\n", "", "you", "ghost", "at the mark", "on the leg", "tacks");
    for (const Split& s : splits(d)) {
        // An empty text is still padded to its column below, so the tacks stay under their head on
        // a leg not rounded by both.
        const std::string atMark = s.bothRounded() ? againstGhost(s.behind(), "behind", "ahead") : "";
        const std::string onLeg = s.bothRounded() ? againstGhost(s.lostOnLeg(), "lost", "gained") : "";
        out += trimmed(format("%-7s%7s%7s  %-16s%-13s%d to %d", legName(s.leg), splitTime(s.mine).c_str(),
                              splitTime(s.its).c_str(), atMark.c_str(), onLeg.c_str(), s.tacksMine, s.tacksIts));
    }
    return out;
}

FleetTable roundingTable(const Debrief& d) { return legTable(d, MARKS, ROUNDING_HEADS, "   ", roundingCell); }

FleetTable sailingTable(const Debrief& d) { return legTable(d, LEG_NAMES, SAILING_HEADS, "  ", sailingCell); }

std::vector<std::string> tableKey(size_t width) {
    static const char* const KEY =
        "tk tacks; bad, slw minutes in bad air and slowed to keep clear; dist sailed over the straight line from "
        "mark to mark; kn average knots; ... still sailing";
    // Starts with one empty line so that back() is valid from the first word on. The lines carry
    // no newline; the caller adds it.
    std::vector<std::string> out{""};
    const std::string_view key = KEY;
    for (size_t at = 0; at < key.size();) {
        const size_t blank = std::min(key.find(' ', at), key.size());
        const std::string_view word = key.substr(at, blank - at);
        at = blank + 1;
        if (word.empty()) continue;
        // The 1 is the blank that joins the word to the line. A word longer than the width gets a
        // line to itself, as an empty line is never closed.
        if (!out.back().empty() && out.back().size() + 1 + word.size() > width) out.emplace_back();
        if (!out.back().empty()) out.back() += ' ';
        out.back() += word;
    }
    return out;
}

std::string debriefText(const Debrief& d) { return debriefText(d, WIDTH); }

std::string debriefText(const Debrief& d, size_t width) {
    const std::string title = "KELVANO day " + std::to_string(d.day) + " debrief";
    // Without a start there are no legs to tell of, so the title line is the whole text.
    if (!d.started) return wrappedWords(title + ": the race did not start", width);
    std::string out;
    if (d.finished) {
        out += wrappedWords(title + ": " + resultSummary(d), width);
    } else {
        out += wrappedWords(title + ": the race did not finish; it stopped after " + raceTimeText(d.raceMinutes()), width);
    }
    if (d.steps > 0)
        out += wrappedWords(format("Wind from %d to %d degrees at %.0f to %.0f knots; start %s; your difficulty %d",
                                   d.wind.from(), d.wind.to(), static_cast<double>(d.wind.lowKnots),
                                   static_cast<double>(d.wind.highKnots), clockText(d.startClock).c_str(), d.difficulty),
                            width);
    out += "\n";

    if (width >= WIDTH) {
        out += lines(roundingTable(d)) + "\n" + lines(sailingTable(d));
    } else {
        // Narrower than the tables: each leg under the one before, its mark and how it was sailed.
        for (int leg = 1; leg <= LEGS; ++leg) {
            if (leg > 1) out += "\n";
            // With a single leg there is no neighbour to keep apart, hence the empty gap. These
            // tables take up to 28 and 30 columns and are not wrapped, whatever the width.
            out += lines(legTable(d, MARKS, ROUNDING_HEADS, "", roundingCell, leg, leg));
            out += lines(legTable(d, LEG_NAMES, SAILING_HEADS, "", sailingCell, leg, leg));
        }
    }
    for (const std::string& line : tableKey(width)) out += line + "\n";
    out += "\n";

    std::vector<std::string> decisions;
    // Each decision is one entry for wrapped: kept whole from 80 columns, broken at its blanks
    // below that.
    for (const HelmDecision& h : d.decisions) decisions.push_back(clockText(h.clock) + " " + describe(h));
    if (decisions.empty())
        out += wrappedWords("Your helm: as set at the start, no dialog opened", width);
    else
        out += wrapped("Your helm: ", decisions, "; ", width);

    const auto differences = differencesToLegWinners(d);
    if (!differences.empty()) {
        out += "Against the fastest yacht on each leg:\n";
        // At most three legs are written, in the order differencesToLegWinners returns them.
        for (size_t k = 0; k < differences.size() && k < 3; ++k) out += difference(d, differences[k], width);
    }
    if (d.ghost) out += "\n" + (width >= WIDTH ? splitsText(d) : narrowSplits(d, width));
    return out;
}
