/*
 * Renders a day's board as an HTML page or as JSON, and single entries and errors as JSON. dayHtml
 * and dayJson take the same DayView, its rows already fetched; entryObject gives an entry the same
 * fields alone or in a list, and the path functions give both forms the same addresses. In the
 * HTML, link escapes its text but not its address, so whoever builds an address must hand it over
 * ready for a quoted attribute.
 */
#include "board/views.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "board/days.h"
#include "board/text.h"
#include "debrief/debrief.h"
#include "state/constants.h"

namespace board {

namespace {

using nlohmann::json;

// Without an indent dump writes no line breaks, and it escapes those inside strings, so the one
// added here is the only one. The replace handler puts U+FFFD for bytes that are not UTF-8, where
// the default handler would throw.
std::string oneLine(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace) + "\n"; }

// raceMinutes is rounded to a tenth, 83.27 becoming 832.7, then 833, then 83.3, while raceTime is
// worded from the unrounded value. This json type sorts its keys, so their order here is not the
// order sent.
json entryObject(const Entry& e) {
    return json{{"id", e.id},
                {"day", e.day},
                {"rank", e.rank},
                {"name", e.name},
                {"difficulty", e.difficulty},
                {"place", e.place},
                {"of", YACHTS},
                {"placeText", placeText(e.place)},
                {"score", e.score},
                {"raceMinutes", std::round(e.raceMinutes * 10) / 10},
                {"raceTime", raceTimeText(e.raceMinutes)},
                {"postedAt", isoTime(e.postedAt)},
                {"format", e.format},
                {"recordedBy", e.recordedBy},
                {"cut", e.cut},
                {"replayedBy", e.replayedBy},
                {"recording", recordingPath(e.id)},
                {"debrief", debriefPath(e.id)},
                {"watch", watchPath(e.id)}};
}

// The address of the day's board at another page or filter.
std::string dayAddress(uint32_t day, std::optional<int> difficulty, int64_t page) {
    std::string address = "/days/" + std::to_string(day);
    std::string query;
    if (difficulty) query += "difficulty=" + std::to_string(*difficulty);
    // The ampersand is written as an entity because the result goes straight into an href: day 12
    // at difficulty 3, page 2, gives /days/12?difficulty=3&amp;page=2. Page 1 is left out, so that
    // a first page has one address.
    if (page > 1) query += (query.empty() ? "" : "&amp;") + std::string("page=") + std::to_string(page);
    return query.empty() ? address : address + "?" + query;
}

// The href goes in as it is, since dayAddress has already written its ampersand as an entity and
// escaping it again would break the link.
std::string link(const std::string& href, const std::string& text) {
    return "<a href=\"" + href + "\">" + escapeHtml(text) + "</a>";
}

// A query's value: every byte but the unreserved ones as %XX.
std::string queryValue(std::string_view text) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte above 127 would be negative and index outside HEX. An é in
        // UTF-8, the bytes C3 and A9, becomes %C3%A9.
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.push_back(c);
        } else {
            out += {'%', HEX[u >> 4], HEX[u & 15]};
        }
    }
    return out;
}

}  // namespace

// On a narrow screen a row folds: the rank and name on a line, the other
// columns after them, each named, wrapping as the width allows.
const char* const DAY_STYLE =
    "body{margin:1em auto;max-width:62em;padding:0 1em;background:#000;color:#ccc;font:15px/1.5 monospace}"
    "a{color:#5ff}h1{font-size:1.3em;color:#fff}table{border-collapse:collapse;width:100%}"
    "th,td{padding:2px 8px;text-align:left;border-bottom:1px solid #333;white-space:nowrap}"
    "td.name{white-space:normal;overflow-wrap:anywhere;min-width:14em}th{color:#fff}.chosen{color:#fff;font-weight:bold}"
    "td.n{text-align:right}.sail{font-size:1.15em}.sail a{color:#ff5}"
    "@media (max-width:48em){thead{display:none}table,tbody,tr{display:block}"
    "tr{padding:4px 0;border-bottom:1px solid #333}td{display:inline-block;border:0;padding:0 1em 0 0;white-space:normal}"
    "td.n{text-align:left}td.rank{min-width:2.5em}td.name{display:inline;min-width:0;padding:0;color:#fff}"
    "td.name::after{content:'';display:block}td[data-label]::before{content:attr(data-label) ' ';color:#888}}";

std::string placeText(int place) { return ordinal(place) + " of " + std::to_string(YACHTS); }
std::string recordingPath(int64_t id) { return "/entries/" + std::to_string(id) + "/recording"; }
std::string debriefPath(int64_t id) { return "/entries/" + std::to_string(id) + "/debrief"; }
std::string watchPath(int64_t id) { return "/?watch=" + recordingPath(id); }
std::string racePath(int64_t id) { return "/?ghost=" + recordingPath(id); }
std::string watchPath(const Entry& e) {
    // The name is coded so that a & in it stays part of the value: A&B goes in as A%26B. The
    // ampersands between the parameters are bare, so the path must pass through escapeHtml before
    // it stands in an href.
    return watchPath(e.id) + "&by=" + queryValue(e.name) + "&rank=" + std::to_string(e.rank);
}

std::string dayHtml(const DayView& v) {
    const std::string day = std::to_string(v.day);
    std::string h;
    h += "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    h += "<title>KELVANO board: day " + day + "</title>\n<style>" + std::string(DAY_STYLE) + "</style>\n</head>\n<body>\n";
    h += "<h1>KELVANO: the board of day " + day + " (" + dateOfDay(v.day) + ")</h1>\n";
    if (v.watch && v.takesPosts)
        h += "<p class=\"sail\">" + link("/?day=" + day, "Sail this day") + " and post your race: this board takes "
             "posts until " + timeText(v.postsClose) + ".</p>\n";
    h += "<p>Every result here is what the board itself sailed when it replayed the recording posted, whatever "
         "anyone claimed. There are no accounts: a name is not a login, and anyone may post under any name.</p>\n";
    h += "<p>Difficulty: ";
    // Two empty optionals compare equal, so "all" is the marked choice when no difficulty is asked
    // for. The other choices lead to page 1, because a page number of this listing means nothing
    // in one filtered differently.
    const auto choice = [&](std::optional<int> d, const std::string& text) {
        if (d == v.difficulty) return "<span class=\"chosen\">" + text + "</span>";
        return link(dayAddress(v.day, d, 1), text);
    };
    h += choice(std::nullopt, "all");
    for (int d = 1; d <= 10; ++d) h += " " + choice(d, std::to_string(d));
    h += "</p>\n";
    if (v.rows.entries.empty()) {
        h += "<p>No entries" + std::string(v.difficulty ? " at this difficulty" : "") + " yet.</p>\n";
    } else {
        h += "<table>\n<thead><tr><th>Rank</th><th>Name</th><th>Difficulty</th><th>Place</th><th>Score</th>"
             "<th>Race time</th><th>Posted</th><th>Recording</th></tr></thead>\n<tbody>\n";
        for (const Entry& e : v.rows.entries) {
            // The name is the poster's own text, so it is escaped. The data-label attributes are
            // what DAY_STYLE prints before a cell on a narrow screen, where the table's head is
            // hidden; a column without one shows its bare value there.
            h += "<tr><td class=\"n rank\">" + std::to_string(e.rank) + "</td><td class=\"name\">" +
                 escapeHtml(e.name) + "</td><td class=\"n\" data-label=\"difficulty\">" + std::to_string(e.difficulty) +
                 "</td><td>" + placeText(e.place) + "</td><td class=\"n\" data-label=\"score\">" +
                 std::to_string(e.score) + "</td><td>" + raceTimeText(e.raceMinutes) +
                 "</td><td data-label=\"posted\">" + timeText(e.postedAt) + "</td><td>" +
                 link(recordingPath(e.id), "recording");
            if (e.cut) h += " (cut)";
            // Only the watch path needs escaping, for the ampersands between its parameters; the
            // race path has a single parameter and holds nothing but fixed text and a number.
            if (v.watch) h += " " + link(escapeHtml(watchPath(e)), "watch") + " " + link(racePath(e.id), "race");
            h += " " + link(debriefPath(e.id), "debrief") + "</td></tr>\n";
        }
        h += "</tbody>\n</table>\n";
    }
    // Pages count from 1. Were ENTRIES_PER_PAGE 100, page 2 with 37 rows would start at 101 and
    // end at 101 - 1 + 37 = 137; the end comes from the rows on the page, so a short last page is
    // counted right.
    const int64_t first = (v.page - 1) * ENTRIES_PER_PAGE + 1;
    if (v.rows.total > 0)
        h += "<p>Entries " + std::to_string(std::min(first, v.rows.total)) + " to " +
             std::to_string(first - 1 + static_cast<int64_t>(v.rows.entries.size())) + " of " +
             std::to_string(v.rows.total) + ".";
    else
        h += "<p>";
    // Both page links keep the difficulty, so that paging stays within the filtered listing.
    if (v.page > 1) h += " " + link(dayAddress(v.day, v.difficulty, v.page - 1), "previous page");
    if (v.page < v.pages) h += " " + link(dayAddress(v.day, v.difficulty, v.page + 1), "next page");
    h += "</p>\n<p>";
    // Day 0 gets no link to the day before and UINT32_MAX none to the day after, since unsigned
    // 32-bit arithmetic would wrap each round to the other end.
    if (v.day > 0) h += link("/days/" + std::to_string(v.day - 1), "day " + std::to_string(v.day - 1)) + " · ";
    h += link("/today", "today") + " · ";
    if (v.day < UINT32_MAX) h += link("/days/" + std::to_string(v.day + 1), "day " + std::to_string(v.day + 1)) + " · ";
    h += link("/api/days/" + day, "this board as JSON") + "</p>\n</body>\n</html>\n";
    return h;
}

std::string entryJson(const Entry& entry) { return oneLine(entryObject(entry)); }

std::string dayJson(const DayView& v) {
    // Made an array from the start, so that a day without entries is sent as [] and not as null.
    json entries = json::array();
    for (const Entry& e : v.rows.entries) entries.push_back(entryObject(e));
    // The difficulty is null, not left out, when the listing is unfiltered, so the object has the
    // same keys either way.
    return oneLine(json{{"day", v.day},
                        {"date", dateOfDay(v.day)},
                        {"difficulty", v.difficulty ? json(*v.difficulty) : json(nullptr)},
                        {"page", v.page},
                        {"pages", v.pages},
                        {"total", v.rows.total},
                        {"entries", std::move(entries)}});
}

std::string errorJson(const std::string& reason) { return oneLine(json{{"error", reason}}); }

}  // namespace board
