// The SQLite store: one row a recording and day, the ranking, the filter,
// the pages and hiding, in a real file.
#include <gtest/gtest.h>

#include "board/sqlite_store.h"
#include "board_process.h"
#include "test_database.h"

#include <algorithm>
#include <fstream>

namespace {

using namespace board;

// Exercises a board store through insertOrFind, day, hide and files, and compares its answers with
// orders worked out by hand or by a plain sort. Each BoardStore test opens its own OpenStore,
// whose kind testStore() chooses, so no rows or ranks carry over between tests; the last test
// constructs SqliteStore directly. Posts come from entry() and land on day 9855 unless a test
// changes the day. Ids are taken from the Posted alternative, so a HiddenDuplicate makes std::get
// throw and fails the test.
int64_t idOf(const std::variant<Posted, HiddenDuplicate>& r) { return std::get<Posted>(r).entry.id; }

TEST(BoardStore, RanksByScoreThenRaceTimeThenTheEarlierPost) {
    OpenStore open;
    Store& store = *open.store;
    const int64_t slow = idOf(store.insertOrFind(entry("slow", 50, 300, 100)));
    const int64_t best = idOf(store.insertOrFind(entry("best", 80, 320, 300)));
    const int64_t later = idOf(store.insertOrFind(entry("later", 50, 280, 200)));
    const int64_t tieLate = idOf(store.insertOrFind(entry("tie-late", 50, 280, 250)));
    // Posted last but ranked second: "best" leads with 80 points, and of the entries at 50 points
    // and 280 minutes, post time 150 comes before 200 and 250. "slow" also has 50 points but took
    // 300 minutes.
    const auto ranked = store.insertOrFind(entry("tie-early", 50, 280, 150));
    ASSERT_TRUE(std::get<Posted>(ranked).created);
    EXPECT_EQ(std::get<Posted>(ranked).entry.rank, 2);
    const int64_t tieEarly = idOf(ranked);
    // The query holds the day, the difficulty filter (none here), the offset and the limit.
    const DayPage page = store.day({9855, std::nullopt, 0, 100});
    ASSERT_EQ(page.total, 5);
    std::vector<int64_t> order;
    for (const Entry& e : page.entries) order.push_back(e.id);
    EXPECT_EQ(order, (std::vector<int64_t>{best, tieEarly, later, tieLate, slow}));
    for (size_t i = 0; i < page.entries.size(); ++i) EXPECT_EQ(page.entries[i].rank, static_cast<int64_t>(i + 1));
}

TEST(BoardStore, TheSameRecordingIsOneRowUnderItsFirstName) {
    OpenStore open;
    Store& store = *open.store;
    const auto first = std::get<Posted>(store.insertOrFind(entry("one", 50, 300, 100)));
    // entry() derives the hash from the recording's name, so this post carries "one-hash" again
    // and differs only in name and post time.
    NewEntry again = entry("one", 50, 300, 200);
    again.name = "someone else";
    const auto second = std::get<Posted>(store.insertOrFind(again));
    EXPECT_TRUE(first.created);
    EXPECT_FALSE(second.created);
    EXPECT_EQ(second.entry.id, first.entry.id);
    // The repeated post leaves the stored row as it was: name and post time are still those of the
    // first.
    EXPECT_EQ(second.entry.name, "sailor one");
    EXPECT_EQ(second.entry.postedAt, 100);
    // Another day holds its own.
    NewEntry otherDay = entry("one", 50, 300, 200);
    otherDay.day = 9856;
    EXPECT_TRUE(std::get<Posted>(store.insertOrFind(otherDay)).created);
    // Neither the repeat nor the row of day 9856 adds to this day's count.
    EXPECT_EQ(store.day({9855, std::nullopt, 0, 100}).total, 1);
}

TEST(BoardStore, FiltersByDifficultyKeepTheDaysRankAndPagesHoldTheirShare) {
    OpenStore open;
    Store& store = *open.store;
    // Scores fall as i grows, so entry i has rank i + 1. Odd i get difficulty 3 and thus the even
    // ranks, 125 of the 250.
    for (int i = 0; i < 250; ++i) store.insertOrFind(entry("r" + std::to_string(i), 1000 - i, 300, i, i % 2 ? 3 : 7));
    // The total counts every match of the filter while the page stops at the limit. Ranks stay
    // those of the whole day: the first match is i = 1 at rank 2, the next i = 3 at rank 4.
    const DayPage threes = store.day({9855, 3, 0, 100});
    EXPECT_EQ(threes.total, 125);
    ASSERT_EQ(threes.entries.size(), 100u);
    EXPECT_EQ(threes.entries[0].rank, 2);
    EXPECT_EQ(threes.entries[1].rank, 4);
    // Offset 200 leaves 50 of the 250 entries, so the page is shorter than its limit and starts at
    // rank 201.
    const DayPage last = store.day({9855, std::nullopt, 200, 100});
    EXPECT_EQ(last.total, 250);
    ASSERT_EQ(last.entries.size(), 50u);
    EXPECT_EQ(last.entries[0].rank, 201);
    EXPECT_TRUE(store.day({9855, 10, 0, 100}).entries.empty());
}

TEST(BoardStore, AHiddenEntryIsNeitherShownNorRankedNorPostedAgain) {
    OpenStore open;
    Store& store = *open.store;
    const int64_t top = idOf(store.insertOrFind(entry("top", 90, 300, 1)));
    const int64_t next = idOf(store.insertOrFind(entry("next", 80, 300, 2)));
    // hide answers true only when it changes something: an entry already hidden and an unknown id
    // both give false.
    EXPECT_TRUE(store.hide(top));
    EXPECT_FALSE(store.hide(top));
    EXPECT_FALSE(store.hide(12345));
    const DayPage page = store.day({9855, std::nullopt, 0, 100});
    ASSERT_EQ(page.total, 1);
    EXPECT_EQ(page.entries[0].id, next);
    // "next" moves up from rank 2, as hidden entries are not counted.
    EXPECT_EQ(page.entries[0].rank, 1);
    EXPECT_FALSE(store.files(top));
    EXPECT_EQ(store.files(next)->recording, "next");
    EXPECT_EQ(store.files(next)->debrief, "debrief of next");
    // The hidden row still claims its day and hash, so posting the recording again cannot bring it
    // back, even with another post time.
    EXPECT_TRUE(std::holds_alternative<HiddenDuplicate>(store.insertOrFind(entry("top", 90, 300, 5))));
}

// The plain ranking of the shown entries: sorted by score, race time,
// post and id, each ranked by its place.
class PlainBoard {
public:
    struct Shown {
        int64_t id;
        int score;
        double minutes;
        int64_t postedAt;
        int difficulty;
    };
    void add(const Shown& s) { shown_.push_back(s); }
    void remove(int64_t id) { std::erase_if(shown_, [&](const Shown& s) { return s.id == id; }); }

    std::vector<Shown> order() const {
        std::vector<Shown> order = shown_;
        std::sort(order.begin(), order.end(), [](const Shown& a, const Shown& b) {
            if (a.score != b.score) return a.score > b.score;
            if (a.minutes != b.minutes) return a.minutes < b.minutes;
            if (a.postedAt != b.postedAt) return a.postedAt < b.postedAt;
            return a.id < b.id;
        });
        return order;
    }
    int64_t rank(int64_t id) const {
        const auto all = order();
        const auto at = std::find_if(all.begin(), all.end(), [&](const Shown& s) { return s.id == id; });
        return static_cast<int64_t>(at - all.begin()) + 1;
    }

    // Every page the store gives, of every length given and from every
    // offset, of the whole day or of one difficulty, against this.
    void expectPages(Store& store, std::optional<int> difficulty, std::initializer_list<int64_t> limits) const {
        std::vector<std::pair<int64_t, int64_t>> expected;  // id, rank
        for (const Shown& s : order())
            if (!difficulty || s.difficulty == *difficulty) expected.emplace_back(s.id, rank(s.id));
        const auto total = static_cast<int64_t>(expected.size());
        for (const int64_t limit : limits)
            for (int64_t offset = 0; offset <= total; ++offset) {
                SCOPED_TRACE("difficulty " + (difficulty ? std::to_string(*difficulty) : std::string("any")) +
                             ", offset " + std::to_string(offset) + ", limit " + std::to_string(limit));
                const DayPage page = store.day({9855, difficulty, offset, limit});
                EXPECT_EQ(page.total, total);
                ASSERT_EQ(static_cast<int64_t>(page.entries.size()), std::min(limit, total - offset));
                for (size_t i = 0; i < page.entries.size(); ++i) {
                    EXPECT_EQ(page.entries[i].id, expected[static_cast<size_t>(offset) + i].first);
                    EXPECT_EQ(page.entries[i].rank, expected[static_cast<size_t>(offset) + i].second);
                }
            }
    }

private:
    std::vector<Shown> shown_;
};

// Every rank the store gives, on a post and on pages of any offset and
// length, against the plain one: the place among the shown entries sorted
// by score, race time, post and id. The cases tie on each key in turn, sit
// on both sides of a whole minute and include hidden entries.
TEST(BoardStore, RanksAreThePlainOrderOfTheShownEntriesWhateverTheTiesAndHiddenEntries) {
    OpenStore open;
    Store& store = *open.store;
    struct Case {
        int score;
        double minutes;
        int64_t postedAt;
        bool hidden;
    };
    const std::vector<Case> cases = {
        {50, 280.0, 100, false},   {50, 279.999, 100, false}, {50, 280.0, 100, false},  {60, 0.5, 300, false},
        {50, 280.0, 90, true},     {50, 281.0, 100, false},   {50, 280.999, 50, false}, {60, 0.0, 400, false},
        {40, 280.0, 10, false},    {50, 279.0, 500, true},    {50, 280.0, 100, true},   {60, 0.5, 300, false},
        {51, 999.75, 100, false},  {50, 279.0, 500, false},   {40, 280.0, 10, true},    {50, 280.5, 100, false},
        {60, 1.0, 1, false},       {50, 280.0, 95, false},    {40, 279.5, 10, false},   {51, 999.0, 100, false},
    };
    PlainBoard plain;
    std::vector<int64_t> toHide;
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE("case " + std::to_string(n));
        const auto posted = std::get<Posted>(store.insertOrFind(entry("c" + std::to_string(n), c.score, c.minutes, c.postedAt)));
        plain.add({posted.entry.id, c.score, c.minutes, c.postedAt, 5});
        EXPECT_EQ(posted.entry.rank, plain.rank(posted.entry.id));
        if (c.hidden) toHide.push_back(posted.entry.id);
    }
    plain.expectPages(store, std::nullopt, {1, 3, 100});
    for (const int64_t id : toHide) {
        ASSERT_TRUE(store.hide(id));
        plain.remove(id);
        plain.expectPages(store, std::nullopt, {1, 3, 100});
    }
    // The same recording again finds its entry at its rank of now.
    for (size_t n = 0; n < cases.size(); ++n) {
        if (cases[n].hidden) continue;
        const auto again = std::get<Posted>(store.insertOrFind(entry("c" + std::to_string(n), 0, 0, 0)));
        EXPECT_FALSE(again.created);
        EXPECT_EQ(again.entry.rank, plain.rank(again.entry.id)) << "case " << n;
    }
}

// Many entries tied on score, race time and post at once, on both edges of
// their buckets (the first instant of a minute, and the last), beside their
// neighbours across each edge, of three difficulties: every rank of a post,
// and every page of the day and of each difficulty, are the plain ones.
TEST(BoardStore, RanksAndFilteredPagesAreThePlainOrderWithManyTiesAtTheBucketsEdges) {
    OpenStore open;
    Store& store = *open.store;
    struct Edge {
        int score;
        double minutes;
    };
    const Edge edges[] = {{50, 280.0}, {50, 279.9990234375}, {50, 280.9990234375}, {50, 281.0}, {51, 280.0}, {49, 281.0}};
    PlainBoard plain;
    std::vector<int64_t> toHide;
    int n = 0;
    for (int round = 0; round < 4; ++round)
        for (const Edge& edge : edges)
            for (const int64_t postedAt : {100, 100, 101, 100}) {
                const int difficulty = 1 + n % 3;
                const auto posted = std::get<Posted>(store.insertOrFind(
                    entry("t" + std::to_string(n), edge.score, edge.minutes, postedAt + round % 2, difficulty)));
                ASSERT_TRUE(posted.created);
                plain.add({posted.entry.id, edge.score, edge.minutes, postedAt + round % 2, difficulty});
                EXPECT_EQ(posted.entry.rank, plain.rank(posted.entry.id)) << "post " << n;
                if (n % 7 == 3) toHide.push_back(posted.entry.id);
                ++n;
            }
    for (const int64_t id : toHide) {
        ASSERT_TRUE(store.hide(id));
        plain.remove(id);
    }
    plain.expectPages(store, std::nullopt, {1, 5, 40});
    for (const int difficulty : {1, 2, 3}) plain.expectPages(store, difficulty, {1, 5, 40});
    plain.expectPages(store, 4, {40});
}

TEST(BoardSqlite, AFileThatIsNoDatabaseIsAFault) {
    TestFolder folder;
    // The temporary stream is destroyed at the end of this statement, so the 4096 bytes are
    // written out before the store opens the file.
    std::ofstream(folder.path / "junk.sqlite") << std::string(4096, 'x');
    EXPECT_THROW(SqliteStore((folder.path / "junk.sqlite").string()), StoreFault);
    // SQLite can create a missing file but not the missing folders above it.
    EXPECT_THROW(SqliteStore((folder.path / "no/such/folder/x.sqlite").string()), StoreFault);
}

}  // namespace
