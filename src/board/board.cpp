/*
 * Turns one request into one response. The path and then the method choose a handler; the handlers
 * work through the store, and `handle` stands around them, turning exceptions into error statuses
 * and adding the common headers. A posted recording meets the rate limit first, then checks of its
 * size, name and day, and only then is parsed and replayed, so the costly step comes last; the
 * result stored is the replay's. Posts and wrong moderator tokens draw on the same rate limit, and
 * days are reckoned from the clock in the settings.
 */
#include "board/board.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <variant>
#include <vector>

#include "board/client_address.h"
#include "board/days.h"
#include "board/names.h"
#include "board/text.h"
#include "board/verify.h"
#include "board/views.h"
#include "script/script.h"

namespace board {

namespace {

// The policies: the board's own pages run no script and take their one
// style by its hash; what is not a page runs nothing at all.
const std::string BOARD_PAGE_POLICY = "default-src 'none'; style-src 'sha256-" + sha256Base64(DAY_STYLE) +
                                      "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
const std::string NOTHING_POLICY = "default-src 'none'; frame-ancestors 'none'";

Response json(int status, std::string body) { return {status, "application/json", {}, std::move(body)}; }
Response refuse(int status, const std::string& reason) { return json(status, errorJson(reason)); }
Response refuse(const Refusal& r) { return refuse(r.status, r.reason); }
Response text(int status, std::string body) { return {status, "text/plain; charset=utf-8", {}, std::move(body)}; }

Response tooMany(int wait) {
    Response r = refuse(429, "too many posts from one address: try again in " + std::to_string(wait) + " s");
    r.headers.emplace_back("Retry-After", std::to_string(wait));
    return r;
}

// Empty parts are kept: "/" gives one empty part, and "/days/5/" gives three, so it does not match
// the two-part route of a day. A path without a leading slash gives none. The parts are views into
// `path`, whose text must outlive them.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    if (path.empty() || path[0] != '/') return parts;
    path.remove_prefix(1);
    for (;;) {
        const size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return parts;
}

// An id has one spelling: "007", "0" and "5x" give nothing. Eighteen digits reach at most
// 999999999999999999, below int64_t's limit of about 9.2e18, so a longer text is refused before it
// is read.
std::optional<int64_t> parseId(std::string_view text) {
    int64_t id = 0;
    // Digits alone: from_chars would take a sign.
    if (text.empty() || text.size() > 18 || text[0] < '1' || text[0] > '9') return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return id;
}

// The filter and page of a day's board from the query.
struct Chosen {
    std::optional<int> difficulty;
    int64_t page = 1;
    // Empty when the query was read well; to be checked before the other two are used.
    std::string fault;
};
// An empty difficulty means no filter, but an empty page is a fault. When both are wrong, the
// page's message replaces the difficulty's.
Chosen choose(const Request& r) {
    Chosen c;
    if (const auto d = r.parameter("difficulty"); d && !d->empty()) {
        const auto n = parseId(*d);
        if (!n || *n > 10) c.fault = "the difficulty is a whole number from 1 to 10";
        else c.difficulty = static_cast<int>(*n);
    }
    if (const auto p = r.parameter("page")) {
        const auto n = parseId(*p);
        // The cap bounds the row offset that dayPage multiplies out of the page.
        if (!n || *n > 1'000'000'000) c.fault = "the page is a whole number from 1";
        else c.page = *n;
    }
    return c;
}

}  // namespace

// The limit is read from `settings_`, as the parameter has been moved from by then; this needs
// `settings_` declared before `rateLimit_` in the class. The store is held by reference and must
// outlive the board.
Board::Board(Store& store, BoardSettings settings)
    : store_(store), settings_(std::move(settings)), rateLimit_(settings_.postsPerMinute) {}

// The handlers of exceptions are tried in order, so the one for std::exception must stay last. The
// headers are added after them, so that refusals carry them too.
Response Board::handle(const Request& request) {
    Response r;
    try {
        r = route(request);
    } catch (const PosterCapped& e) {
        r = refuse(429, e.what());
    } catch (const StoreFull& e) {
        r = refuse(507, e.what());
    } catch (const StoreUnavailable& e) {
        // For a while: the database is away or busy.
        r = refuse(503, e.what());
        r.headers.emplace_back("Retry-After", "5");
    } catch (const std::exception& e) {
        r = refuse(500, std::string("the board failed: ") + e.what());
    }
    const bool html = r.contentType.starts_with("text/html");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    r.headers.emplace_back("Referrer-Policy", "no-referrer");
    // The game's page brings its own policy.
    const bool hasPolicy = std::any_of(r.headers.begin(), r.headers.end(),
                                       [](const auto& h) { return h.first == "Content-Security-Policy"; });
    // A browser enforces every policy it is sent, so a second one beside the game page's own would
    // also block what that page needs.
    if (!hasPolicy) r.headers.emplace_back("Content-Security-Policy", html ? BOARD_PAGE_POLICY : NOTHING_POLICY);
    // The boards change with every post: asked again each time. An entry's
    // files say for how long they are kept.
    const bool cached = std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Cache-Control"; });
    if (!cached) r.headers.emplace_back("Cache-Control", "no-cache");
    return r;
}

// Most routes check the path and its number before the method: a malformed day is 404 whatever the
// method, while a wrong method on a well-formed path is 405 with an Allow header. HEAD takes the
// same way as GET.
Response Board::route(const Request& request) {
    const std::vector<std::string_view> path = segments(request.path);
    const bool get = request.method == "GET" || request.method == "HEAD";
    const auto only = [&](const char* allowed) {
        Response r = refuse(405, request.method + " is not taken here: " + allowed + " is");
        r.headers.emplace_back("Allow", allowed);
        return r;
    };
    const size_t n = path.size();
    // Empty past the end, so a route may compare parts before it has checked their count.
    const auto at = [&](size_t i) { return i < n ? path[i] : std::string_view{}; };

    if (n == 1 && at(0).empty()) {
        if (!get) return only("GET, HEAD");
        if (!settings_.page)
            return text(404, "This board serves no game page: build it with scripts/web, then start the board "
                             "again, or start it with --page FILE.\n");
        Response r{200, "text/html; charset=utf-8", {}, pageAt(*settings_.page, settings_.now())};
        r.headers.emplace_back("Content-Security-Policy", settings_.page->contentSecurityPolicy);
        return r;
    }
    if (n == 1 && at(0) == "health") {
        // For a load balancer: whether this server can serve, its database answering.
        if (!get) return only("GET, HEAD");
        // An exception from here becomes an error status in `handle`, so "ok" is sent only once
        // the ping has returned.
        store_.ping();
        return json(200, "{\"status\":\"ok\"}\n");
    }
    if (n == 1 && at(0) == "today") {
        if (!get) return only("GET, HEAD");
        // One reading of the clock: at midnight two could name two days.
        const std::string today = "/days/" + std::to_string(utcDay(settings_.now()));
        // A temporary redirect, since the target changes each day; a browser may remember a
        // permanent one.
        Response r = text(302, "The board of today: " + today + "\n");
        r.headers.emplace_back("Location", today);
        return r;
    }
    if (n == 2 && at(0) == "days") {
        const auto day = parseDay(at(1));
        if (!day) return text(404, "No such day: days are whole numbers from 0.\n");
        if (!get) return only("GET, HEAD");
        return dayPage(request, *day, false);
    }
    if (at(0) == "api" && at(1) == "days" && (n == 3 || (n == 4 && at(3) == "entries"))) {
        const auto day = parseDay(at(2));
        if (!day) return refuse(404, "no such day: days are whole numbers from 0");
        if (n == 3) return get ? dayPage(request, *day, true) : only("GET, HEAD");
        return request.method == "POST" ? post(request, *day) : only("POST");
    }
    if (n == 3 && at(0) == "entries" && (at(2) == "recording" || at(2) == "debrief")) {
        const auto id = parseId(at(1));
        if (!id) return text(404, "No such entry.\n");
        if (!get) return only("GET, HEAD");
        return file(*id, at(2) == "recording");
    }
    if (n == 3 && at(0) == "api" && at(1) == "entries") {
        const auto id = parseId(at(2));
        if (!id) return refuse(404, "no such entry");
        return request.method == "DELETE" ? hide(request, *id) : only("DELETE");
    }
    return path.size() > 0 && at(0) == "api" ? refuse(404, "nothing here") : text(404, "Nothing here.\n");
}

Response Board::post(const Request& request, uint32_t day) {
    // Taken before the other checks, so a post refused for its size, name or day counts against
    // its address too.
    if (const int wait = rateLimit_.take(request.client, RateLimit::Clock::now()); wait > 0) return tooMany(wait);
    if (request.bodyTooLarge || request.body.size() > MAX_RECORDING_BYTES)
        return refuse(413, "a recording is at most 65536 bytes");
    const std::string name = trimmedName(request.parameter("name").value_or(""));
    if (const std::string fault = nameFault(name); !fault.empty()) return refuse(400, fault);
    const int64_t now = settings_.now();
    if (!isTodaySomewhere(day, now)) {
        // A date begins first at UTC+14 and ends last at UTC-12, so a board is open for 14 + 24 +
        // 12 = 50 hours. For the day that begins at midnight UTC on the 10th, that is from 10:00
        // on the 9th until 12:00 on the 11th.
        const int64_t begins = DAY_ZERO + static_cast<int64_t>(day) * SECONDS_PER_DAY;
        return refuse(403, "day " + std::to_string(day) + " is not today anywhere on Earth: its board takes posts from " +
                               isoTime(begins - 14 * 3600) + " until " + isoTime(begins + SECONDS_PER_DAY + 12 * 3600));
    }
    auto read = readRecording(request.body);
    if (const auto* r = std::get_if<Refusal>(&read)) return refuse(*r);
    const Script& script = std::get<Script>(read);
    if (*script.seed != day)
        return refuse(422, "the recording sails day " + std::to_string(*script.seed) + ", not day " + std::to_string(day));
    const auto began = std::chrono::steady_clock::now();
    auto sailed = sailRecording(script, settings_.stepCap);
    // Timed before the outcome is looked at, so replays that end in a refusal are measured as
    // well.
    if (settings_.metrics)
        settings_.metrics->replayed(std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
    if (const auto* r = std::get_if<Refusal>(&sailed)) return refuse(*r);
    const VerifiedRace& race = std::get<VerifiedRace>(sailed);

    NewEntry e;
    e.day = day;
    e.name = name;
    e.recording = request.body;
    // The race, not the bytes: a recording with a comment more, other line
    // ends or a wait that moves no key is the same entry (board/verify.h).
    e.sha256 = race.key;
    e.difficulty = race.difficulty;
    e.place = race.place;
    e.score = race.score;
    e.raceMinutes = race.raceMinutes;
    e.debrief = race.debrief;
    e.format = race.format;
    e.recordedBy = race.recordedBy;
    e.cut = race.cut;
    e.replayedBy = std::string(programVersion());
    // The same reading of the clock that the day was checked against, so an entry's time agrees
    // with its admission.
    e.postedAt = now;
    // Counted as the rate limit counts: an IPv6 client by its /64.
    e.poster = addressKey(request.client);
    // A race already on the board comes back with `created` false and is answered 200 with that
    // entry instead of 201, so a client may repeat a post whose answer it lost. One that was
    // hidden is not brought back by posting it again.
    const auto stored = store_.insertOrFind(e);
    if (std::holds_alternative<HiddenDuplicate>(stored))
        return refuse(410, "this recording's entry was taken down by the board's moderators");
    const Posted& posted = std::get<Posted>(stored);
    Response r = json(posted.created ? 201 : 200, entryJson(posted.entry));
    r.headers.emplace_back("Location", recordingPath(posted.entry.id));
    return r;
}

Response Board::dayPage(const Request& request, uint32_t day, bool asJson) {
    const Chosen c = choose(request);
    if (!c.fault.empty()) return asJson ? refuse(400, c.fault) : text(400, c.fault + ".\n");
    DayView v;
    v.day = day;
    v.difficulty = c.difficulty;
    v.page = c.page;
    v.watch = settings_.page.has_value();
    v.takesPosts = isTodaySomewhere(day, settings_.now());
    v.postsClose = postsClose(day);
    v.rows = store_.day({day, c.difficulty, (c.page - 1) * ENTRIES_PER_PAGE, ENTRIES_PER_PAGE});
    // Rounded up: with 50 entries to a page, 101 rows give (101 + 49) / 50 = 3 pages. No rows give
    // 0, raised to 1 so that an empty board still has a page.
    v.pages = std::max<int64_t>(1, (v.rows.total + ENTRIES_PER_PAGE - 1) / ENTRIES_PER_PAGE);
    if (asJson) return json(200, dayJson(v));
    return {200, "text/html; charset=utf-8", {}, dayHtml(v)};
}

Response Board::file(int64_t id, bool recording) {
    const auto files = store_.files(id);
    if (!files) return text(404, "No such entry.\n");
    // An entry's files never change; one hidden may be served from a cache for up to an hour.
    const std::pair<std::string, std::string> kept{"Cache-Control", "max-age=3600"};
    if (!recording) {
        Response r = text(200, files->debrief);
        r.headers.push_back(kept);
        return r;
    }
    Response r = text(200, files->recording);
    r.headers.push_back(kept);
    // The file's name is made of two numbers, so nothing a poster wrote gets into the header.
    r.headers.emplace_back("Content-Disposition", "attachment; filename=\"kelvano-day-" + std::to_string(files->day) +
                                                      "-entry-" + std::to_string(id) + ".txt\"");
    return r;
}

Response Board::hide(const Request& request, int64_t id) {
    // Refused before any comparison, so that an unset token cannot be matched by an empty one.
    if (settings_.adminToken.empty()) return refuse(403, "this board has no moderators: it was started without --admin-token-file");
    // A wrong token counts as a post does, so that the token cannot be guessed at speed.
    const auto now = RateLimit::Clock::now();
    // An address already over its limit waits even with the right token. Below the limit, only a
    // wrong token reaches `take`, so moderators use up none of their allowance by hiding entries.
    if (const int wait = rateLimit_.waiting(request.client, now); wait > 0) return tooMany(wait);
    const std::string_view authorization = request.header("Authorization").value_or("");
    constexpr std::string_view BEARER = "Bearer ";
    if (!authorization.starts_with(BEARER) || !sameSecret(authorization.substr(BEARER.size()), settings_.adminToken)) {
        if (const int wait = rateLimit_.take(request.client, now); wait > 0) return tooMany(wait);
        Response r = refuse(401, "hiding an entry needs the moderators' bearer token");
        r.headers.emplace_back("WWW-Authenticate", "Bearer");
        return r;
    }
    if (!store_.hide(id)) return refuse(404, "no such entry");
    return {204, "", {}, ""};
}

}  // namespace board
