// The board program over real sockets, with a real SQLite file: what a
// post stores is what the native program's replay of it gives, every
// refusal stores nothing, and the entries outlive a restart.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "board/text.h"
#include "script/script.h"
#include "board_process.h"
#include "test_database.h"
#include "support/json.h"
#include "support/run.h"

namespace {

// The board's clock stands at 10:00 UTC on 2026-12-25, day 9855.
const std::string NOW = "2026-12-25T10:00:00Z";
constexpr uint32_t DAY = 9855;

std::string postPath(uint32_t day, const std::string& encodedName) {
    return "/api/days/" + std::to_string(day) + "/entries?name=" + encodedName;
}

struct Board {
    TestFolder folder;
    TestDatabase database{folder.path};
    std::unique_ptr<BoardProcess> process;
    std::unique_ptr<httplib::Client> client;

    explicit Board(std::vector<std::string> arguments = {"--posts-per-minute", "0"}, const std::string& time = NOW) {
        arguments.insert(arguments.begin(), {"--database", database.argument});
        process = std::make_unique<BoardProcess>(folder.path, arguments, time);
        connect();
    }
    void connect() {
        client = std::make_unique<httplib::Client>("127.0.0.1", process->port());
        client->set_read_timeout(60);
    }
    void restart(const std::vector<std::string>& arguments = {"--posts-per-minute", "0"}) {
        EXPECT_EQ(process->stop(), 0);
        std::vector<std::string> all = {"--database", database.argument};
        all.insert(all.end(), arguments.begin(), arguments.end());
        process = std::make_unique<BoardProcess>(folder.path, all, NOW);
        connect();
    }
    httplib::Result post(const std::string& recording, const std::string& name = "Ann", uint32_t day = DAY) {
        return client->Post(postPath(day, name), recording, "text/plain");
    }
    Json day(uint32_t d = DAY, const std::string& query = "") {
        const auto r = client->Get("/api/days/" + std::to_string(d) + query);
        EXPECT_TRUE(r && r->status == 200);
        return r ? Json::parse(r->body) : Json();
    }
    int64_t rows() { return database.rows(); }
};

// What `kelvano --headless --play` makes of the recording: its debrief as JSON and in words.
struct NativeReplay {
    Json debrief;
    std::string text;
};
NativeReplay replayNatively(const std::string& recording) {
    const ProgramRun run = runProgram({"--headless", "--play", "script.txt", "--debrief", "d.json"}, recording);
    EXPECT_EQ(run.status, 0) << run.errors;
    const ProgramRun words = runProgram({"--headless", "--play", "script.txt", "--debrief", "d.txt"}, recording);
    return {Json::parse(slurp(run.folder / "d.json")), slurp(words.folder / "d.txt")};
}

void expectSameResult(const Json& entry, const NativeReplay& native) {
    const Json& result = native.debrief.at("result");
    EXPECT_EQ(entry.at("place"), result.at("place"));
    EXPECT_EQ(entry.at("score"), result.at("score"));
    EXPECT_EQ(entry.at("difficulty"), native.debrief.at("difficulty"));
    EXPECT_NEAR(entry.at("raceMinutes").get<double>(), native.debrief.at("raceMinutes").get<double>(), 0.05);
}

TEST(BoardServer, APostedRecordingStandsWithTheResultTheNativeReplayGives) {
    Board board;
    for (const auto& [difficulty, sails] : {std::pair{5, 1}, std::pair{9, 1}, std::pair{2, 3}}) {
        const std::string recording = recordingOf(setUpScript(difficulty, sails), DAY);
        const auto r = board.post(recording, "Ann%20" + std::to_string(difficulty));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << r->body;
        const Json entry = Json::parse(r->body);
        const NativeReplay native = replayNatively(recording);
        expectSameResult(entry, native);
        EXPECT_EQ(entry.at("name"), "Ann " + std::to_string(difficulty));
        EXPECT_EQ(entry.at("day"), DAY);
        EXPECT_EQ(entry.at("postedAt"), NOW);

        const std::string id = std::to_string(entry.at("id").get<int64_t>());
        const auto debrief = board.client->Get("/entries/" + id + "/debrief");
        ASSERT_TRUE(debrief);
        EXPECT_EQ(debrief->body, native.text);
        const auto kept = board.client->Get("/entries/" + id + "/recording");
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->body, recording);
        EXPECT_EQ(kept->get_header_value("Content-Type"), "text/plain; charset=utf-8");
        EXPECT_TRUE(kept->get_header_value("Content-Disposition").starts_with("attachment;"));
    }
    const Json day = board.day();
    EXPECT_EQ(day.at("total"), 3);
    // Ranked by score, then race time, then the earlier post.
    const Json& e = day.at("entries");
    for (size_t i = 1; i < e.size(); ++i) {
        EXPECT_EQ(e[i].at("rank"), static_cast<int64_t>(i + 1));
        const bool ordered = e[i - 1].at("score") > e[i].at("score") ||
                             (e[i - 1].at("score") == e[i].at("score") &&
                              e[i - 1].at("raceMinutes") <= e[i].at("raceMinutes"));
        EXPECT_TRUE(ordered) << day.dump();
    }
}

// A format 2 recording of another version, and a format 3 one cut after
// the race was sailed, are races like any other: the board's own version
// replays them, and the entry says so.
TEST(BoardServer, RecordingsOfFormats2And3FromOtherVersionsAreSailedByTheBoardsOwn) {
    Board board;
    const std::string whole = recordingOf(setUpScript(5), DAY);
    std::string older = recordingOf(setUpScript(6), DAY);
    older.replace(older.find("format 3"), 8, "format 2");
    older.replace(older.find("version 0"), older.find('\n', older.find("version 0")) - older.find("version 0"), "version 0.1.0");
    older.erase(older.rfind("end "));
    std::string cut = recordingOf(setUpScript(7), DAY);
    cut.erase(cut.rfind("end "));
    struct Case {
        const char* what;
        std::string recording;
        int format;
        std::string recordedBy;
        bool cut;
    } cases[] = {{"whole, format 3", whole, 3, std::string(programVersion()), false},
                 {"format 2 of 0.1.0", older, 2, "0.1.0", false},
                 {"format 3, its end line cut", cut, 3, std::string(programVersion()), true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = board.post(c.recording);
        ASSERT_EQ(r->status, 201) << r->body;
        const Json entry = Json::parse(r->body);
        EXPECT_EQ(entry.at("format"), c.format);
        EXPECT_EQ(entry.at("recordedBy"), c.recordedBy);
        EXPECT_EQ(entry.at("replayedBy"), std::string(programVersion()));
        EXPECT_EQ(entry.at("cut"), c.cut);
        const ProgramRun native = runProgram({"--headless", "--play", "script.txt", "--debrief", "d.json"}, c.recording);
        EXPECT_EQ(native.status, c.cut ? 3 : 0) << native.errors;
        const Json debrief = Json::parse(slurp(native.folder / "d.json"));
        EXPECT_EQ(entry.at("score"), debrief.at("result").at("score"));
        EXPECT_EQ(entry.at("place"), debrief.at("result").at("place"));
    }
}

// What the API writes is what docs/formats says it writes.
TEST(BoardServer, TheAnswersFollowTheirSchemas) {
    Board board;
    std::string entries;
    for (int difficulty : {1, 10}) {
        const auto r = board.post(recordingOf(setUpScript(difficulty), DAY), "%E2%9B%B5%20%3Cb%3E");
        ASSERT_EQ(r->status, 201);
        entries += r->body;
    }
    entries += board.post(recordingOf(setUpScript(1), DAY))->body;
    const Json day = board.day();
    for (const Json& e : day.at("entries")) entries += e.dump() + "\n";
    const std::string filtered = board.client->Get("/api/days/9855?difficulty=10")->body;
    const std::string empty = board.client->Get("/api/days/0?page=3")->body;
    std::ofstream(board.folder.path / "entries.jsonl") << entries;
    std::ofstream(board.folder.path / "days.jsonl") << day.dump() << "\n" << filtered << empty;
    for (const auto& [schema, file] : {std::pair{"board-entry", "entries.jsonl"}, std::pair{"board-day", "days.jsonl"}}) {
        const SchemaVerdict v = validateLines(schema, board.folder.path / file);
        EXPECT_EQ(v.status, 0) << schema << ": " << v.report;
    }
    EXPECT_EQ(Json::parse(filtered).at("total"), 1);
    EXPECT_EQ(Json::parse(empty).at("pages"), 1);
}

TEST(BoardServer, AnEditedRecordingGetsWhatItReallySails) {
    Board board;
    const std::string honest = recordingOf(setUpScript(5), DAY);
    // The difficulty typed changed to 1 and a claim written in; nothing else.
    std::string edited = honest;
    const size_t at = edited.find("key 5\n");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 6, "key 1\n");
    edited.insert(edited.find("version"), "# result: 1st of 6, score 100, race 1 h 0 min\n");
    const auto r = board.post(edited, "Cheat");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    const Json entry = Json::parse(r->body);
    expectSameResult(entry, replayNatively(edited));
    EXPECT_EQ(entry.at("difficulty"), 1);
    EXPECT_NE(entry.at("score"), 100);
}

TEST(BoardServer, EveryRefusalAnswersItsStatusAndReasonAndStoresNothing) {
    Board board;
    ASSERT_EQ(board.post(recordingOf(setUpScript(5), DAY))->status, 201);
    const std::string good = recordingOf(setUpScript(6), DAY);
    std::string truncated = good.substr(0, good.find("key B"));
    std::string laterFormat = good;
    laterFormat.replace(laterFormat.find("format 3"), 8, "format 99");
    std::string oversized = good;
    while (oversized.size() <= 64 * 1024) oversized += "# padding the recording out past the limit of the board\n";
    std::string noFormat = good;
    noFormat.erase(noFormat.find("format 3\n"), 9);
    noFormat.erase(noFormat.rfind("end "));
    std::string noSeed = good;
    noSeed.erase(noSeed.find("seed"), noSeed.find('\n', noSeed.find("seed")) - noSeed.find("seed") + 1);
    static constexpr char JUNK[] = "\x7f" "ELF\x02\x01\x01\0\0\0garbage\xff\xfe\n";
    const std::string junk(JUNK, sizeof JUNK - 1);
    struct Case {
        const char* what;
        std::string body;
        std::string name;
        uint32_t day;
        int status;
        const char* reason;
    } cases[] = {
        {"a later format", laterFormat, "Ann", DAY, 422, "a later format than this board reads"},
        {"junk bytes", junk, "Ann", DAY, 422, "not a recording"},
        {"an empty body", "", "Ann", DAY, 422, "not a recording"},
        {"a script of no format", noFormat, "Ann", DAY, 422, "not a recording: it names no format"},
        {"a recording of no seed", noSeed, "Ann", DAY, 422, "names no seed"},
        {"a truncated recording", truncated, "Ann", DAY, 422, "the recording ends before the race does"},
        {"another day's recording", recordingOf(setUpScript(5), DAY - 1), "Ann", DAY, 422,
         "the recording sails day 9854, not day 9855"},
        {"a day already over everywhere", recordingOf(setUpScript(5), DAY - 2), "Ann", DAY - 2, 403,
         "day 9853 is not today anywhere on Earth"},
        {"a day not yet begun anywhere", recordingOf(setUpScript(5), DAY + 2), "Ann", DAY + 2, 403,
         "day 9857 is not today anywhere on Earth"},
        {"a body over 64 KiB", oversized, "Ann", DAY, 413, "at most 65536 bytes"},
        {"no name", good, "", DAY, 400, "a name is needed"},
        {"a name of 25 characters", good, std::string(25, 'x'), DAY, 400, "longer than 24 characters"},
        {"a name of invalid UTF-8", good, "%C3%28", DAY, 400, "not valid UTF-8"},
        {"a name with a bell", good, "Ann%07", DAY, 400, "control character"},
        {"a name with a C1 control", good, "Ann%C2%85", DAY, 400, "control character"},
        {"a name with a NUL", good, "Ann%00x", DAY, 400, "control character"},
        {"a right-to-left override", good, "%E2%80%AEnnA", DAY, 400, "bidirectional control"},
        {"a left-to-right mark", good, "Ann%E2%80%8E", DAY, 400, "bidirectional control"},
        {"an Arabic letter mark", good, "Ann%D8%9C", DAY, 400, "bidirectional control"},
        {"a first strong isolate", good, "%E2%81%A8Ann", DAY, 400, "bidirectional control"},
        {"a zero-width space", good, "A%E2%80%8Bnn", DAY, 400, "invisible formatting"},
        {"a zero-width joiner", good, "A%E2%80%8Dnn", DAY, 400, "invisible formatting"},
        {"a byte order mark", good, "%EF%BB%BFAnn", DAY, 400, "invisible formatting"},
        {"a word joiner", good, "A%E2%81%A0nn", DAY, 400, "invisible formatting"},
        {"a line separator", good, "Ann%E2%80%A8", DAY, 400, "line or paragraph separator"},
        {"a paragraph separator", good, "Ann%E2%80%A9Bob", DAY, 400, "line or paragraph separator"},
        {"blanks alone", good, "%20%20%20", DAY, 400, "a name is needed"},
        {"no-break and ideographic spaces alone", good, "%C2%A0%E3%80%80", DAY, 400, "a name is needed"},
        {"a combining mark alone", good, "%CC%81", DAY, 400, "shows nothing"},
    };
    const Json before = board.day();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto r = board.post(c.body, c.name, c.day);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, c.status) << r->body;
        EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
        // One line of JSON giving the reason.
        EXPECT_EQ(std::count(r->body.begin(), r->body.end(), '\n'), 1);
        const Json answer = Json::parse(r->body);
        EXPECT_NE(answer.at("error").get<std::string>().find(c.reason), std::string::npos) << r->body;
        EXPECT_EQ(board.rows(), 1);
        EXPECT_EQ(board.day(), before);
    }
    // A good name of 24 characters, three bytes each, goes in.
    std::string longest;
    for (int i = 0; i < 24; ++i) longest += "%E2%9B%B5";
    EXPECT_EQ(board.post(good, longest)->status, 201);
}

TEST(BoardServer, ANameIsStoredWithoutTheBlanksAtItsEndsAndLookAlikeLettersAreTaken) {
    Board board;
    const auto trimmed = board.post(recordingOf(setUpScript(5), DAY), "%20%C2%A0Ann%20Lee%E3%80%80%20");
    ASSERT_EQ(trimmed->status, 201) << trimmed->body;
    EXPECT_EQ(Json::parse(trimmed->body).at("name"), "Ann Lee");
    // A Cyrillic a among Latin letters: no rule tells a look-alike from a name.
    const auto cyrillic = board.post(recordingOf(setUpScript(6), DAY), "%D0%B0nn");
    ASSERT_EQ(cyrillic->status, 201) << cyrillic->body;
    EXPECT_EQ(Json::parse(cyrillic->body).at("name"), "\u0430nn");
}

// The key of an entry is the race the replay sailed, not the bytes posted.
TEST(BoardServer, ARecordingOfTheSameRaceInOtherBytesIsTheSameEntryUnderItsFirstName) {
    Board board;
    const std::string recording = recordingOf(setUpScript(4), DAY);
    const auto first = board.post(recording, "First");
    ASSERT_EQ(first->status, 201) << first->body;
    const auto replaced = [&](std::string text, const std::string& from, const std::string& to) {
        for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    ASSERT_NE(recording.find("wait 1.500000\n"), std::string::npos) << recording;
    std::string commented = recording;
    commented.insert(commented.find('\n') + 1, "# my best race yet\n   # and a comment indented\n");
    const std::pair<const char*, std::string> same[] = {
        {"with comments", commented},
        {"with blank lines", replaced(recording, "\nkey", "\n\n  \nkey")},
        {"with CR LF line ends", replaced(recording, "\n", "\r\n")},
        {"with a wait at a prompt 1 microsecond longer", replaced(recording, "wait 1.500000\n", "wait 1.500001\n")},
    };
    for (const auto& [what, bytes] : same) {
        SCOPED_TRACE(what);
        ASSERT_NE(bytes, recording);
        const auto again = board.post(bytes, "Copier");
        ASSERT_TRUE(again);
        EXPECT_EQ(again->status, 200) << again->body;
        EXPECT_EQ(Json::parse(again->body), Json::parse(first->body));
    }
    EXPECT_EQ(board.rows(), 1);
    // Another race, and the same one cut, are other entries.
    std::string cut = recording;
    cut.erase(cut.rfind("end "));
    EXPECT_EQ(board.post(recordingOf(setUpScript(4, 2), DAY), "Other")->status, 201);
    const auto cutEntry = board.post(cut, "Cut");
    ASSERT_EQ(cutEntry->status, 201) << cutEntry->body;
    EXPECT_EQ(Json::parse(cutEntry->body).at("cut"), true);
    EXPECT_EQ(board.rows(), 3);
    // The board's page says which entry is cut.
    const std::string page = board.client->Get("/days/" + std::to_string(DAY))->body;
    size_t cuts = 0;
    for (size_t at = page.find("(cut)"); at != std::string::npos; at = page.find("(cut)", at + 1)) ++cuts;
    EXPECT_EQ(cuts, 1u) << page;
}

TEST(BoardServer, TheSameRecordingPostedAgainIsTheSameEntryUnderItsFirstName) {
    Board board;
    const std::string recording = recordingOf(setUpScript(4), DAY);
    const auto first = board.post(recording, "First");
    ASSERT_EQ(first->status, 201);
    const auto again = board.post(recording, "Second");
    ASSERT_EQ(again->status, 200);
    EXPECT_EQ(Json::parse(again->body), Json::parse(first->body));
    // Posted from many connections at once, it still makes no second row.
    const std::string other = recordingOf(setUpScript(7), DAY);
    std::atomic<int> created = 0, found = 0;
    std::vector<std::thread> posters;
    for (int i = 0; i < 8; ++i)
        posters.emplace_back([&, i] {
            httplib::Client c("127.0.0.1", board.process->port());
            c.set_read_timeout(60);
            const auto r = c.Post(postPath(DAY, "Racer" + std::to_string(i)), other, "text/plain");
            if (r && r->status == 201) ++created;
            if (r && r->status == 200) ++found;
        });
    for (std::thread& t : posters) t.join();
    EXPECT_EQ(created, 1);
    EXPECT_EQ(found, 7);
    EXPECT_EQ(board.rows(), 2);
}

TEST(BoardServer, ANameShowsAsTextOnEveryPage) {
    Board board;
    ASSERT_EQ(board.post(recordingOf(setUpScript(5), DAY), "%3Cimg%20src%3Dx%20onerror%3D1%3E")->status, 201);
    const auto page = board.client->Get("/days/" + std::to_string(DAY));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("&lt;img src=x onerror=1&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("<img"), std::string::npos);
    EXPECT_NE(page->body.find("a name is not a login"), std::string::npos);
    // The page runs no script and takes its one style by hash.
    const std::string policy = page->get_header_value("Content-Security-Policy");
    const size_t style = page->body.find("<style>") + 7;
    const std::string css = page->body.substr(style, page->body.find("</style>") - style);
    EXPECT_EQ(policy, "default-src 'none'; style-src 'sha256-" + board::sha256Base64(css) +
                          "'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page->get_header_value("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(board.day().at("entries").at(0).at("name"), "<img src=x onerror=1>");
}

TEST(BoardServer, ANegativePageOrDifficultyIsRefused) {
    Board board;
    for (const std::string query : {"?page=-1", "?difficulty=-3", "?page=+2", "?difficulty=%2D3", "?page=0"}) {
        SCOPED_TRACE(query);
        for (const std::string path : {"/api/days/9855", "/days/9855"}) {
            const auto r = board.client->Get(path + query);
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 400) << r->body;
        }
    }
    EXPECT_EQ(board.client->Get("/api/days/9855?page=2&difficulty=3")->status, 200);
}

// A page and its JSON are asked again each time; an entry's files are kept an hour.
TEST(BoardServer, EveryAnswerSaysHowLongItMayBeCached) {
    Board board;
    const Json entry = Json::parse(board.post(recordingOf(setUpScript(5), DAY))->body);
    const std::string id = std::to_string(entry.at("id").get<int64_t>());
    const std::pair<std::string, const char*> answers[] = {
        {"/api/days/9855", "no-cache"},         {"/days/9855", "no-cache"},
        {"/health", "no-cache"},                {"/today", "no-cache"},
        {"/no/such/page", "no-cache"},          {"/api/days/x", "no-cache"},
        {"/entries/" + id + "/recording", "max-age=3600"}, {"/entries/" + id + "/debrief", "max-age=3600"},
        {"/entries/999/recording", "no-cache"},
    };
    for (const auto& [path, cache] : answers) {
        SCOPED_TRACE(path);
        const auto r = board.client->Get(path);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_header_value("Cache-Control"), cache);
    }
    const auto post = board.post(recordingOf(setUpScript(5), DAY));
    EXPECT_EQ(post->get_header_value("Cache-Control"), "no-cache");
}

TEST(BoardServer, PostsBeyondTheRateLimitWaitTheirTurn) {
    Board board({"--posts-per-minute", "3"});
    const std::string recording = recordingOf(setUpScript(5), DAY);
    // Refused posts count too.
    EXPECT_EQ(board.post("junk")->status, 422);
    EXPECT_EQ(board.post(recording)->status, 201);
    EXPECT_EQ(board.post(recording)->status, 200);
    const auto limited = board.post(recording);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    const int wait = std::stoi(limited->get_header_value("Retry-After"));
    EXPECT_GE(wait, 1);
    EXPECT_LE(wait, 60);
    EXPECT_NE(Json::parse(limited->body).at("error").get<std::string>().find("too many posts"), std::string::npos);
    // Reading is not limited.
    EXPECT_EQ(board.day().at("total"), 1);
}

TEST(BoardServer, ARestartKeepsEveryEntry) {
    Board board;
    for (int difficulty : {3, 5, 8}) ASSERT_EQ(board.post(recordingOf(setUpScript(difficulty), DAY))->status, 201);
    const Json before = board.day();
    const std::string page = board.client->Get("/days/" + std::to_string(DAY))->body;
    board.restart();
    EXPECT_EQ(board.day(), before);
    EXPECT_EQ(board.client->Get("/days/" + std::to_string(DAY))->body, page);
    EXPECT_EQ(board.rows(), 3);
}

TEST(BoardServer, TheBoardOfTodayIsTheServersUtcDate) {
    Board board({}, "2026-12-25T23:59:59Z");
    const auto r = board.client->Get("/today");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 302);
    EXPECT_EQ(r->get_header_value("Location"), "/days/9855");
    Board next({}, "2026-12-26T00:00:00Z");
    EXPECT_EQ(next.client->Get("/today")->get_header_value("Location"), "/days/9856");
}

// The first and last second of a day's window, through the program's test clock.
TEST(BoardServer, TheTestClockPutsADaysWindowAtItsEdges) {
    const std::string recording = recordingOf(setUpScript(5), DAY);
    struct Edge {
        const char* time;
        int status;
    } edges[] = {{"2026-12-24T09:59:59Z", 403}, {"2026-12-24T10:00:00Z", 201},
                 {"2026-12-26T11:59:59Z", 201}, {"2026-12-26T12:00:00Z", 403}};
    for (const Edge& e : edges) {
        SCOPED_TRACE(e.time);
        Board board({}, e.time);
        EXPECT_EQ(board.post(recording)->status, e.status);
    }
}

// Bytes sent on a connection of its own, and all that comes back until the board closes it.
std::string exchange(int port, const std::string& bytes) {
    const int s = connectFrom("127.0.0.1", port);
    if (s < 0) return "no connection";
    if (write(s, bytes.data(), bytes.size()) < 0) return "cannot write";
    std::string answer;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{s, POLLIN, 0};
        if (poll(&p, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t n = read(s, buffer, sizeof buffer);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
        if (answer.find("\r\n\r\n") != std::string::npos && answer.find("Connection: close") == std::string::npos &&
            answer.find("Content-Length: ") != std::string::npos) {
            const size_t length = std::stoul(answer.substr(answer.find("Content-Length: ") + 16));
            if (answer.size() >= answer.find("\r\n\r\n") + 4 + length) break;
        }
    }
    close(s);
    return answer;
}

TEST(BoardServer, MalformedHttpGetsA400AndTheBoardServesOn) {
    Board board;
    const std::pair<std::string, const char*> requests[] = {
        {"GET / HTTP/1.1\r\nno colon here\r\n\r\n", "HTTP/1.1 400"},
        {"GET /today HTTP/1.1\r\nHost: x\r\nContent-Length: -5\r\n\r\n", "HTTP/1.1 400"},
        {"GET /today HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"POST /api/days/9855/entries HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999999999999999\r\n\r\n",
         "HTTP/1.1 413"},
    };
    for (const auto& [request, status] : requests) {
        SCOPED_TRACE(request);
        const std::string answer = exchange(board.process->port(), request);
        EXPECT_TRUE(answer.starts_with(status)) << answer;
    }
    // What is no request line at all is answered 400 too, and its connection closed.
    static constexpr char HELLO[] = "\x16\x03\x01\x02\0\x01\0\x01\xfc\x03\x03\r\n\r\n";  // TLS, not HTTP
    for (const std::string& junk : {std::string("GARBAGE\r\n\r\n"), std::string("GET /to day HTTP/1.1\r\nHost: x\r\n\r\n"),
                                    std::string(HELLO, sizeof HELLO - 1)}) {
        const std::string answer = exchange(board.process->port(), junk);
        EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
    }
    EXPECT_TRUE(board.process->running());
    EXPECT_EQ(board.client->Get("/today")->status, 302);
}

int connectTo(int port) {
    const int s = connectFrom("127.0.0.1", port);
    EXPECT_GE(s, 0);
    return s;
}

// Whether the board closed the connection: its end read, without waiting.
bool closedByTheBoard(int s) {
    pollfd p{s, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char c;
    return read(s, &c, 1) == 0;
}

TEST(BoardServer, IdleConnectionsAreCappedAndTimedOut) {
    Board board({"--connections", "4"});
    // Four clients that connect and send nothing hold every place: a fifth
    // is served only once the board has closed one of them for idling.
    std::vector<int> idle;
    for (int i = 0; i < 4; ++i) idle.push_back(connectTo(board.process->port()));
    EXPECT_EQ(board.client->Get("/today")->status, 302);
    EXPECT_TRUE(std::any_of(idle.begin(), idle.end(), closedByTheBoard));
    for (const int s : idle) {
        pollfd p{s, POLLIN, 0};
        EXPECT_EQ(poll(&p, 1, 60000), 1);
        char c;
        EXPECT_EQ(read(s, &c, 1), 0);
        close(s);
    }
}

TEST(BoardServer, ModeratorsHideAnEntryWithTheTokenFromTheirFile) {
    TestFolder folder;
    const std::filesystem::path token = folder.path / "token";
    std::ofstream(token) << "a-token-for-the-moderators-only\n";
    chmod(token.c_str(), 0644);
    const FailedStart open = startFails(folder.path, {"--admin-token-file", token.string(), "--database", "x.sqlite"});
    EXPECT_EQ(open.status, 1);
    EXPECT_NE(open.errors.find("open to others than its owner"), std::string::npos) << open.errors;

    chmod(token.c_str(), 0600);
    Board board({"--admin-token-file", token.string()});
    const std::string recording = recordingOf(setUpScript(5), DAY);
    const Json entry = Json::parse(board.post(recording)->body);
    const std::string path = "/api/entries/" + std::to_string(entry.at("id").get<int64_t>());
    struct Try {
        httplib::Headers headers;
        int status;
    } tries[] = {{{}, 401},
                 {{{"Authorization", "Bearer a-token-for-the-moderators"}}, 401},
                 {{{"Authorization", "Bearer a-token-for-the-moderators-only-and-more"}}, 401},
                 {{{"Authorization", "a-token-for-the-moderators-only"}}, 401},
                 {{{"Authorization", "Bearer a-token-for-the-moderators-only"}}, 204},
                 {{{"Authorization", "Bearer a-token-for-the-moderators-only"}}, 404}};
    for (const Try& t : tries) {
        const auto r = board.client->Delete(path, t.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, t.status) << r->body;
    }
    EXPECT_EQ(board.day().at("total"), 0);
    EXPECT_EQ(board.client->Get(std::string(entry.at("recording")))->status, 404);
    // Posting it again does not bring it back.
    EXPECT_EQ(board.post(recording)->status, 410);
    EXPECT_EQ(board.rows(), 1);
}

// The page scripts/web builds is looked for from the board's own folder, as
// it stands in the clone: here a copy of the board, with the page put in
// that place once the board has said how to build it.
TEST(BoardServer, ServesThePageBuiltBesideItOrSaysInOneLineHowToBuildIt) {
    TestFolder folder;
    const std::filesystem::path beside = KELVANO_PAGE_BESIDE;
    std::filesystem::path programFolder = folder.path;
    for (const auto& part : beside)
        if (part == "..") programFolder /= "up";
    std::filesystem::create_directories(programFolder);
    const std::filesystem::path program = programFolder / "kelvano-board";
    std::filesystem::copy_file(KELVANO_BOARD_BINARY, program);
    const std::vector<std::string> arguments = {"--database", "board.sqlite", "--log", "requests.log"};
    {
        BoardProcess board(folder.path, arguments, NOW, program);
        httplib::Client client("127.0.0.1", board.port());
        const auto none = client.Get("/");
        ASSERT_TRUE(none);
        EXPECT_EQ(none->status, 404);
        EXPECT_NE(none->body.find("scripts/web"), std::string::npos) << none->body;
        EXPECT_EQ(board.stop(), 0);
        const std::vector<std::string> said = linesOf(slurp(folder.path / "errors.txt"));
        ASSERT_EQ(said.size(), 1u);
        EXPECT_TRUE(said[0].starts_with("kelvano-board: no game page to serve at /: build it in the clone with "
                                        "scripts/web"))
            << said[0];
    }
    const std::filesystem::path page = (programFolder / beside).lexically_normal();
    std::filesystem::create_directories(page.parent_path());
    std::ofstream(page) << "<html><head></head><body>the game</body></html>\n";
    std::filesystem::remove(folder.path / "errors.txt");
    BoardProcess board(folder.path, arguments, NOW, program);
    httplib::Client client("127.0.0.1", board.port());
    const auto served = client.Get("/");
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_NE(served->body.find("the game"), std::string::npos) << served->body;
    EXPECT_EQ(board.stop(), 0);
    EXPECT_EQ(slurp(folder.path / "errors.txt"), "");
}

TEST(BoardServer, APortInUseIsSaidInOneLineWithStatus1) {
    Board board;
    TestFolder folder;
    const FailedStart taken =
        startFails(folder.path, {"--listen", "127.0.0.1:" + std::to_string(board.process->port()), "--database",
                                 "x.sqlite"});
    EXPECT_EQ(taken.status, 1);
    const std::vector<std::string> said = linesOf(taken.errors);
    ASSERT_EQ(said.size(), 1u) << taken.errors;
    EXPECT_EQ(said[0], "kelvano-board: cannot serve on 127.0.0.1:" + std::to_string(board.process->port()) +
                           ": Address already in use");
}

TEST(BoardServer, WrongTokensAreRateLimitedAsPostsAre) {
    TestFolder folder;
    const std::filesystem::path token = folder.path / "token";
    std::ofstream(token) << "a-token-for-the-moderators-only\n";
    chmod(token.c_str(), 0600);
    Board board({"--admin-token-file", token.string(), "--posts-per-minute", "3"});
    const httplib::Headers wrong = {{"Authorization", "Bearer a-guess-at-the-moderators-token"}};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(board.client->Delete("/api/entries/1", wrong)->status, 401);
    const auto limited = board.client->Delete("/api/entries/1", wrong);
    ASSERT_TRUE(limited);
    EXPECT_EQ(limited->status, 429);
    EXPECT_FALSE(limited->get_header_value("Retry-After").empty());
    // Reading goes on.
    EXPECT_EQ(board.day().at("total"), 0);
}

}  // namespace
