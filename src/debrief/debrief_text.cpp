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

constexpr size_t WIDTH = 80;

std::string yachtName(int i) { return i == 1 ? "you" : "yacht " + std::to_string(i); }

std::string format(const char* pattern, auto... values) {
    char buf[128];
    std::snprintf(buf, sizeof buf, pattern, values...);
    return buf;
}

long wholeMinutes(double minutes) { return std::lround(minutes); }

std::string plural(long n, const char* one, const char* many) { return std::to_string(n) + " " + (n == 1 ? one : many); }

// The rounding of a leg's mark: when, in what place, after how long on the
// leg. A leg still being sailed has no time at its mark; at the finish, the
// place of a yacht still sailing is its place in the results.
std::string roundingCell(const YachtDebrief& y, int leg) {
    const LegDebrief& l = y.onLeg(leg);
    if (l.rounded) return format("%5s %4s %3ld min", clockText(l.roundedClock).c_str(), ordinal(l.place).c_str(),
                                 wholeMinutes(l.minutes));
    const std::string place = leg == LEGS && y.place > 0 ? ordinal(y.place) : "";
    if (!l.begun) return format("%5s %4s", "", place.c_str());
    return format("%5s %4s %3ld min", "...", place.c_str(), wholeMinutes(l.minutes));
}

std::string sailingCell(const YachtDebrief& y, int leg) {
    const LegDebrief& l = y.onLeg(leg);
    if (!l.begun) return std::string(20, ' ');
    // Against the straight line only once the leg is done.
    const std::string ratio = l.rounded ? format("%4.2f", l.ratio()) : "   -";
    return format("%2d %3ld %3ld %s %4.1f", l.tacks, wholeMinutes(l.badAirMinutes), wholeMinutes(l.slowedMinutes),
                  ratio.c_str(), l.knots());
}

std::string withoutTrailingBlanks(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// A row for each yacht and a column for each leg, the columns `gap` apart:
// the leg's title over each column, `heads` the heads within it.
template <class Cell>
FleetTable legTable(const Debrief& d, const std::array<const char*, LEGS>& titles, const std::string& heads,
                    const std::string& gap, Cell cell) {
    const int width = static_cast<int>(heads.size() + gap.size());
    FleetTable t;
    t.heading = {withoutTrailingBlanks(format("%-10s%-*s%-*s%s", "", width, titles[0], width, titles[1], titles[2])),
                 format("%-10s", "") + heads + gap + heads + gap + heads};
    for (int i = 1; i <= YACHTS; ++i) {
        std::string row = format("%-10s", yachtName(i).c_str());
        for (int leg = 1; leg <= LEGS; ++leg) row += (leg > 1 ? gap : "") + cell(d.yacht(i), leg);
        t.rows[static_cast<size_t>(i - 1)] = withoutTrailingBlanks(row);
    }
    return t;
}

std::string trimmed(const std::string& s) { return withoutTrailingBlanks(s) + "\n"; }

std::string lines(const FleetTable& table) {
    std::string out;
    for (const std::string& line : table.heading) out += line + "\n";
    for (const std::string& row : table.rows) out += row + "\n";
    return out;
}

// Words joined by `separator`, wrapped at 80 columns under an indent.
std::string wrapped(const std::string& first, const std::vector<std::string>& words, const std::string& separator) {
    std::string out, line = first;
    for (size_t k = 0; k < words.size(); ++k) {
        const std::string piece = words[k] + (k + 1 < words.size() ? separator : "");
        if (line.size() + piece.size() > WIDTH && line.size() > 2) {
            out += trimmed(line);
            line = "    ";
        }
        line += piece;
    }
    return out + trimmed(line);
}

// The leg against its fastest yacht, in a sailor's words.
std::string difference(const Debrief& d, const LegDifference& x) {
    const std::string leg = std::string("  ") + legName(x.leg) + ": ";
    if (x.winner == 1) return leg + "you were the fastest of the fleet\n";
    const LegDebrief& mine = d.yacht(1).onLeg(x.leg);
    const LegDebrief& best = d.yacht(x.winner).onLeg(x.leg);
    std::vector<std::string> parts;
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
    if (std::fabs(x.ratioDifference) >= 0.03)
        parts.push_back(format("sailed %.2f times the straight line to their %.2f", mine.ratio(), best.ratio()));
    return wrapped(leg, parts, ", ");
}

// A race time at a mark, "1:02"; "..." before the rounding.
std::string splitTime(double minutes) { return minutes >= 0 ? clockText(minutes) : "..."; }

// Whole minutes behind or ahead, "4 min behind", or "level".
std::string againstGhost(double behind, const char* more, const char* fewer) {
    const long m = wholeMinutes(behind);
    if (m == 0) return "level";
    return std::to_string(std::labs(m)) + " min " + (m > 0 ? more : fewer);
}

}  // namespace

std::string splitsText(const Debrief& d) {
    std::string out = std::string("Against the ghost") + (d.ghost->cut ? ", whose recording is cut:" : ":") + "\n";
    out += format("%-7s%7s%7s  %-16s%-13s%s\n", "", "you", "ghost", "at the mark", "on the leg", "tacks");
    for (const Split& s : splits(d)) {
        const std::string atMark = s.bothRounded() ? againstGhost(s.behind(), "behind", "ahead") : "";
        const std::string onLeg = s.bothRounded() ? againstGhost(s.lostOnLeg(), "lost", "gained") : "";
        out += trimmed(format("%-7s%7s%7s  %-16s%-13s%d to %d", legName(s.leg), splitTime(s.mine).c_str(),
                              splitTime(s.its).c_str(), atMark.c_str(), onLeg.c_str(), s.tacksMine, s.tacksIts));
    }
    return out;
}

FleetTable roundingTable(const Debrief& d) {
    return legTable(d, {"windward mark", "wing mark", "finish"}, "   at place    leg", "   ", roundingCell);
}

FleetTable sailingTable(const Debrief& d) {
    return legTable(d, {"beat", "reach", "home"}, "tk bad slw dist   kn", "  ", sailingCell);
}

std::vector<std::string> tableKey(size_t width) {
    static const char* const KEY =
        "tk tacks; bad, slw minutes in bad air and slowed to keep clear; dist sailed over the straight line from "
        "mark to mark; kn average knots; ... still sailing";
    std::vector<std::string> out{""};
    const std::string_view key = KEY;
    for (size_t at = 0; at < key.size();) {
        const size_t blank = std::min(key.find(' ', at), key.size());
        const std::string_view word = key.substr(at, blank - at);
        at = blank + 1;
        if (word.empty()) continue;
        if (!out.back().empty() && out.back().size() + 1 + word.size() > width) out.emplace_back();
        if (!out.back().empty()) out.back() += ' ';
        out.back() += word;
    }
    return out;
}

std::string debriefText(const Debrief& d) {
    const std::string title = "KELVANO day " + std::to_string(d.day) + " debrief";
    if (!d.started) return title + ": the race did not start\n";
    std::string out;
    if (d.finished) {
        out += title + ": " + resultSummary(d) + "\n";
    } else {
        out += title + ": the race did not finish; it stopped after " + raceTimeText(d.raceMinutes()) + "\n";
    }
    if (d.steps > 0)
        out += format("Wind from %d to %d degrees at %.0f to %.0f knots; start %s; your difficulty %d\n", d.wind.from(),
                      d.wind.to(), static_cast<double>(d.wind.lowKnots), static_cast<double>(d.wind.highKnots),
                      clockText(d.startClock).c_str(), d.difficulty);
    out += "\n";

    out += lines(roundingTable(d)) + "\n" + lines(sailingTable(d));
    for (const std::string& line : tableKey(WIDTH)) out += line + "\n";
    out += "\n";

    std::vector<std::string> decisions;
    for (const HelmDecision& h : d.decisions) decisions.push_back(clockText(h.clock) + " " + describe(h));
    if (decisions.empty())
        out += "Your helm: as set at the start, no dialog opened\n";
    else
        out += wrapped("Your helm: ", decisions, "; ");

    const auto differences = differencesToLegWinners(d);
    if (!differences.empty()) {
        out += "Against the fastest yacht on each leg:\n";
        for (size_t k = 0; k < differences.size() && k < 3; ++k) out += difference(d, differences[k]);
    }
    if (d.ghost) out += "\n" + splitsText(d);
    return out;
}
